// Objects the library builds on first use, raced against a fork: in a fresh
// process a thread makes the first call while the process forks, and the
// child's own first call must return. A child that inherited the object
// half-built by that thread (a function-local static's guard marked "being
// built") used to wait for it for ever.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/spawn_self.h"
#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/platform/foundation/defaults/user_defaults.h"
#include "vantrel/platform/foundation/pasteboard/pasteboard.h"
#include "vantrel/platform/kit/workspace.h"

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kHostVariable = "VANTREL_FIRST_USE_FORK_HOST";

// A child that works returns in milliseconds; the bound is for a heavily
// loaded machine.
constexpr std::chrono::seconds kChildLimit{30};

// Forks per kind, their moments sweeping the first call's build: where a
// child waited on its parent's build, about 10 to 20 children of a hundred
// hung, so a hundred forks all but surely catch it.
constexpr int kTries = 100;

struct Kind {
  const char* name;
  void (*use)();
};

const Kind kKinds[] = {
    {"Pasteboard::general()", [] { (void)Pasteboard::general(); }},
    {"UserDefaults::standard()", [] { (void)UserDefaults::standard(); }},
    {"Workspace::shared()", [] { (void)Workspace::shared(); }},
    {"forkGeneration()", [] { (void)forkGeneration(); }},
};

void spinFor(std::chrono::nanoseconds delay) {
  const auto until = Clock::now() + delay;
  while (Clock::now() < until) {
  }
}

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
};

// One try whose child is still to be heard from: it writes one byte once
// its first call returned, and the pipe ends with it.
struct Pending {
  pid_t child = -1;
  int done = -1;  // read end
  Clock::time_point started;
};

// Forks a scene from this process (which never makes the first call, so
// every scene is fresh): a thread makes the first call, the scene waits
// `delay` after the thread's start of it and forks the child, whose own
// first call is the check. Answers how long the thread's call took
// (`delay` < 0: no child, only that measure) or the child to wait for.
struct SceneResult {
  Pending pending;
  std::chrono::nanoseconds took{0};
  bool ok = false;
};

SceneResult runScene(const Kind& kind, std::chrono::nanoseconds delay) {
  SceneResult result;
  Pipe report;  // the scene's: the child's pid, or how long the call took
  Pipe done;    // the child's: one byte once its call returned
  if (report.read < 0 || done.read < 0) return result;
  const auto started = Clock::now();
  const pid_t scene = ::fork();
  if (scene == 0) {
    ::alarm(static_cast<unsigned>(kChildLimit.count()) + 30);  // a scene whose own call hangs ends, failed
    std::atomic<bool> calling{false};
    std::atomic<long long> took{-1};
    std::thread first([&] {
      calling = true;
      const auto from = Clock::now();
      kind.use();
      took = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count();
    });
    while (!calling.load()) {
    }
    if (delay.count() < 0) {
      long long value = -1;
      while ((value = took.load()) < 0) {
      }
      (void)!::write(report.write, &value, sizeof value);
      ::_exit(0);
    }
    spinFor(delay);
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(static_cast<unsigned>(kChildLimit.count()) + 30);  // ends it should the test be gone
      kind.use();
      (void)!::write(done.write, "k", 1);
      ::_exit(0);
    }
    (void)!::write(report.write, &child, sizeof child);
    ::_exit(0);  // the thread goes with the scene, done or not
  }
  ::close(report.write);
  ::close(done.write);
  if (scene < 0) {
    ::close(report.read);
    ::close(done.read);
    return result;
  }
  int status = 0;
  ::waitpid(scene, &status, 0);
  long long value = 0;
  const bool reported = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                        ::read(report.read, &value, sizeof value) >= static_cast<ssize_t>(sizeof(pid_t));
  ::close(report.read);
  if (!reported) {
    ::close(done.read);
    return result;
  }
  result.ok = true;
  if (delay.count() < 0) {
    ::close(done.read);
    result.took = std::chrono::nanoseconds(value);
    return result;
  }
  pid_t child = -1;
  static_assert(sizeof(pid_t) <= sizeof value);
  std::memcpy(&child, &value, sizeof child);
  result.pending = Pending{child, done.read, started};
  return result;
}

struct Figures {
  std::chrono::nanoseconds span{0};  // the first call's time, which the forks sweep
  int tries = 0;
  int hung = 0;    // not returned within the bound
  int failed = 0;  // ended without returning (a crash), or the scene failed
};

// Waits for every child, each until its own start plus the bound; kills and
// reaps those that did not return by then. `figures[i]` counts `kinds[i]`'s.
void collect(std::vector<Pending>& pending, const std::vector<std::size_t>& kinds, std::vector<Figures>& figures) {
  for (;;) {
    std::vector<pollfd> fds;
    auto nearest = Clock::time_point::max();
    for (const Pending& p : pending) {
      if (p.done < 0) continue;
      fds.push_back({p.done, POLLIN, 0});
      nearest = std::min(nearest, p.started + kChildLimit);
    }
    if (fds.empty()) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - Clock::now()).count();
    ::poll(fds.data(), fds.size(), static_cast<int>(std::clamp<long long>(left, 0, 1000)));
    const auto now = Clock::now();
    for (std::size_t i = 0; i < pending.size(); ++i) {
      Pending& p = pending[i];
      if (p.done < 0) continue;
      Figures& counted = figures[kinds[i]];
      pollfd fd{p.done, POLLIN, 0};
      if (::poll(&fd, 1, 0) > 0) {
        char byte = 0;
        if (::read(p.done, &byte, 1) != 1 || byte != 'k') ++counted.failed;
      } else if (now < p.started + kChildLimit) {
        continue;
      } else {
        ++counted.hung;
        ::kill(p.child, SIGKILL);
      }
      ::close(p.done);
      p.done = -1;
      ::waitpid(p.child, nullptr, 0);  // ours to reap: this process is the children's subreaper
    }
  }
}

// Starts kTries forks of `kind` (their children to `pending`, tagged `index`).
void raceAgainstFork(const Kind& kind, std::size_t index, Figures& figures, std::vector<Pending>& pending,
                     std::vector<std::size_t>& kinds) {
  // How long the first call takes in a fresh process: the forks sweep that
  // span, from the call's start to a little after its end.
  std::vector<std::chrono::nanoseconds> took;
  for (int i = 0; i < 5; ++i) {
    const SceneResult measured = runScene(kind, std::chrono::nanoseconds(-1));
    if (measured.ok) took.push_back(measured.took);
  }
  std::sort(took.begin(), took.end());
  figures.span = took.empty() ? std::chrono::microseconds(200) : took[took.size() / 2];
  for (int i = 0; i < kTries; ++i) {
    const auto delay = figures.span * (i % 25) / 20;  // 0 to 1.2 times the call
    SceneResult scene = runScene(kind, delay);
    ++figures.tries;
    if (!scene.ok) {
      ++figures.failed;
      continue;
    }
    pending.push_back(scene.pending);
    kinds.push_back(index);
  }
}

TEST(FirstUseFork, AChildsFirstCallReturnsWhateverAParentThreadWasBuilding) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's allocator keeps its locks across a fork: a child
  // forked while a parent thread allocates may wait in malloc for good. The
  // optimised build runs this.
  GTEST_SKIP() << "AddressSanitizer's allocator is not fork-safe";
#endif
  if (std::getenv(kHostVariable) == nullptr) {
    // A program of its own: nothing in it has made any of the objects.
    testing::expectPassesAlone("FirstUseFork.AChildsFirstCallReturnsWhateverAParentThreadWasBuilding",
                               kHostVariable);
    return;
  }
  // The children's stores go to a folder of the test's, never the user's.
  std::string folder = (std::filesystem::temp_directory_path() / "vantrel-first-use-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  // The scenes end before their children: those come to this process.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // Every kind's forks first, then one wait for all the children: a run
  // whose children hang waits the bound once.
  constexpr std::size_t kKindCount = std::size(kKinds);
  std::vector<Figures> figures(kKindCount);
  std::vector<Pending> pending;
  std::vector<std::size_t> kinds;
  for (std::size_t i = 0; i < kKindCount; ++i) raceAgainstFork(kKinds[i], i, figures[i], pending, kinds);
  collect(pending, kinds, figures);
  for (std::size_t i = 0; i < kKindCount; ++i) {
    const Figures& f = figures[i];
    std::cout << kKinds[i].name << ": " << f.tries << " forks over " << f.span.count() / 1000 << " us, " << f.hung
              << " children did not return within " << kChildLimit.count() << " s, " << f.failed << " failed"
              << std::endl;
    EXPECT_EQ(f.hung, 0) << kKinds[i].name << ": " << f.hung << " of " << f.tries
                         << " children waited for an object a thread of their parent was building";
    EXPECT_EQ(f.failed, 0) << kKinds[i].name;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantrel
