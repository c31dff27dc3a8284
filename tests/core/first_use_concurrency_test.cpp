// FirstUse: one build per process, shared by its threads; a build that
// throws is tried again; a child forked while a thread of its parent was
// building the object builds its own at once, and one forked after the build
// uses the parent's.
#include "vantrel/core/first_use.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;

// The bound on a forked child, which returns in milliseconds when it works:
// generous for a heavily loaded machine.
constexpr std::chrono::seconds kChildLimit{30};

struct Probe {
  explicit Probe(int value) : value(value) {}
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  int value;
};

// Waits (yielding) until `flag` is set or `limit` has passed; answers whether it was set.
bool waitFor(const std::atomic<bool>& flag, std::chrono::seconds limit = kChildLimit) {
  const auto deadline = Clock::now() + limit;
  while (!flag.load()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Forks a child that runs `use` (answering its exit status) and answers the
// child's status, or -1 when it did not exit normally within kChildLimit
// (then it is killed). The child ends with _exit: its copy of the process's
// exit work is not its own.
template <class Use>
int statusOfChildRunning(Use use) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(static_cast<unsigned>(kChildLimit.count()) + 10);  // ends it should the parent be gone
    ::_exit(use());
  }
  if (pid < 0) return -2;
  const auto deadline = Clock::now() + kChildLimit;
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FirstUse, ThreadsOfOneProcessShareOneBuild) {
  static constinit FirstUse<Probe> probe;
  std::atomic<int> builds{0};
  std::atomic<bool> go{false};
  std::vector<const Probe*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      seen[i] = &probe.get([&] {
        builds.fetch_add(1);
        // Long enough that the other threads arrive while it is under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return Probe(7);
      });
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(builds.load(), 1);
  for (const Probe* p : seen) EXPECT_EQ(p, seen[0]);
  EXPECT_EQ(seen[0]->value, 7);
  EXPECT_EQ(&probe.get([] { return Probe(8); }), seen[0]);
}

TEST(FirstUse, AThrowingBuildLeavesItUnbuiltForTheNextCall) {
  static constinit FirstUse<const Probe> probe;
  std::atomic<bool> building{false};
  std::atomic<bool> waiterStarted{false};
  std::atomic<bool> release{false};
  int threw = 0;
  std::thread first([&] {
    try {
      (void)probe.get([&]() -> Probe {
        building = true;
        waitFor(release);
        throw std::runtime_error("no probe");
      });
    } catch (const std::runtime_error&) {
      ++threw;
    }
  });
  ASSERT_TRUE(waitFor(building));
  // A thread that waits for the failing build builds the object itself.
  const Probe* waited = nullptr;
  std::thread waiter([&] {
    waiterStarted = true;
    waited = &probe.get([] { return Probe(2); });
  });
  ASSERT_TRUE(waitFor(waiterStarted));
  std::this_thread::sleep_for(std::chrono::milliseconds(10));  // most likely waiting by now; either way it builds
  release = true;
  first.join();
  waiter.join();
  EXPECT_EQ(threw, 1);
  ASSERT_NE(waited, nullptr);
  EXPECT_EQ(waited->value, 2);
  EXPECT_EQ(&probe.get([] { return Probe(3); }), waited);

  // On one thread: the throw reaches the caller, the next call builds.
  static constinit FirstUse<const Probe> another;
  EXPECT_THROW((void)another.get([]() -> Probe { throw std::runtime_error("no probe"); }), std::runtime_error);
  EXPECT_EQ(another.get([] { return Probe(4); }).value, 4);
}

// The parent's thread is held inside the build while the process forks:
// the child's first use builds the child's own object at once; the parent
// then finishes its own build, which the child never sees.
TEST(FirstUse, AChildBuildsItsOwnWhileAParentThreadIsBuilding) {
  static constinit FirstUse<Probe> probe;
  std::atomic<bool> building{false};
  std::atomic<bool> release{false};
  const Probe* parents = nullptr;
  std::thread builder([&] {
    parents = &probe.get([&] {
      building = true;
      waitFor(release);
      return Probe(1);
    });
  });
  ASSERT_TRUE(waitFor(building));
  const int status = statusOfChildRunning([] {
    const Probe& own = probe.get([] { return Probe(2); });
    if (own.value != 2) return 1;
    // Built once in the child: later calls answer the same object.
    return &probe.get([] { return Probe(3); }) == &own ? 0 : 2;
  });
  release = true;
  builder.join();
  EXPECT_EQ(status, 0) << "1: the child got another object than its own; 2: it built twice; "
                          "-1: it did not return within the bound (waiting on the parent's build)";
  ASSERT_NE(parents, nullptr);
  EXPECT_EQ(parents->value, 1);
  EXPECT_EQ(&probe.get([] { return Probe(4); }), parents);
}

TEST(FirstUse, AChildForkedAfterTheBuildUsesTheParents) {
  static constinit FirstUse<Probe> probe;
  const Probe* parents = &probe.get([] { return Probe(5); });
  const int status = statusOfChildRunning([parents] {
    bool built = false;
    const Probe& seen = probe.get([&] {
      built = true;
      return Probe(6);
    });
    return &seen == parents && !built ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST(FirstUseDeathTest, ABuildAskingForItsOwnObjectStops) {
  static constinit FirstUse<Probe> probe;
  EXPECT_DEATH((void)probe.get([] { return Probe(probe.get([] { return Probe(0); }).value + 1); }),
               "asked for itself while being built");
}

}  // namespace
}  // namespace vantrel
