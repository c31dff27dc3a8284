// A forked child runs the blocks it queues itself, on a pool, a timer
// thread and a main loop of its own, and none of those its parent had
// queued, scheduled or was running at the fork.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/spawn_self.h"
#include "vantrel/platform/dispatch/dispatch_queue.h"
#include "vantrel/platform/dispatch/dispatch_semaphore.h"
#include "vantrel/platform/dispatch/run_loop.h"

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kAloneVariable = "VANTREL_DISPATCH_FORK_ALONE";

// Where the blocks of both processes say that they ran: one short line per
// write, so lines never interleave.
class Lines {
 public:
  Lines() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) == 0) {
      read_ = ends[0];
      write_ = ends[1];
    }
  }
  ~Lines() {
    ::close(read_);
    ::close(write_);
  }
  Lines(const Lines&) = delete;
  Lines& operator=(const Lines&) = delete;

  [[nodiscard]] bool ok() const { return read_ >= 0; }

  // `what` followed by the process it ran in.
  void say(const std::string& what, pid_t parent) const {
    const std::string line = what + (::getpid() == parent ? " in the parent\n" : " in the child\n");
    (void)!::write(write_, line.data(), line.size());
  }

  // The lines said until one equals `last` (included), or `limit` passed.
  [[nodiscard]] std::vector<std::string> until(const std::string& last, Clock::duration limit) const {
    std::vector<std::string> lines;
    std::string pending;
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      pollfd ready{read_, POLLIN, 0};
      if (::poll(&ready, 1, 10) != 1) continue;
      char buffer[512];
      const ssize_t got = ::read(read_, buffer, sizeof buffer);
      if (got <= 0) break;
      pending.append(buffer, static_cast<std::size_t>(got));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        lines.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
        if (lines.back() == last) return lines;
      }
    }
    return lines;
  }

 private:
  int read_ = -1;
  int write_ = -1;
};

// Lines said in the child, sorted (queues run side by side).
std::vector<std::string> saidInTheChild(std::vector<std::string> lines) {
  std::erase_if(lines, [](const std::string& line) { return !line.ends_with(" in the child"); });
  std::sort(lines.begin(), lines.end());
  return lines;
}

// How long a process waits for what the other one does (a line, a block
// run, a thread started): a bound for a broken run, which a loaded machine's
// scheduling does not reach. Waits for a child's lines are longer than the
// child's own.
constexpr auto kForkStepLimit = std::chrono::seconds(60);
constexpr auto kForkChildLinesLimit = std::chrono::seconds(90);

// The child serves its main loop for `span` (and until its four blocks ran,
// within `kForkStepLimit`), says "done" and ends without exit hooks.
[[noreturn]] void childRunsItsLoop(const Lines& lines, pid_t parent, std::atomic<int>& ran, Clock::duration span) {
  const auto start = Clock::now();
  while ((ran.load() < 4 || Clock::now() - start < span) && Clock::now() - start < kForkStepLimit) {
    RunLoop::current()->run(Clock::now() + milliseconds(5));
  }
  lines.say("done", parent);
  ::_exit(0);
}

TEST(DispatchFork, AChildRunsItsOwnBlocksAndNoneOfItsParents) {
  if (std::getenv(kAloneVariable) == nullptr) {
    testing::expectPassesAlone("DispatchFork.AChildRunsItsOwnBlocksAndNoneOfItsParents", kAloneVariable);
    return;
  }
  Lines lines;
  ASSERT_TRUE(lines.ok());
  const pid_t parent = ::getpid();
  // A serial queue busy with a block at the fork, another queued behind it;
  // pool threads idle; a delayed block, a main-queue block and a main-loop
  // timer waiting.
  const auto serial = DispatchQueue::create("busy at the fork");
  DispatchSemaphore started(0);
  DispatchSemaphore release(0);
  serial->async([&] {
    started.signal();
    (void)release.waitFor(std::chrono::seconds(30));
  });
  serial->async([&] { lines.say("parent's serial block", parent); });
  ASSERT_TRUE(started.waitFor(kForkStepLimit));
  // Every thread of the parent is started, and idle, before the fork: a
  // thread still starting holds locks the child would need to start its own.
  DispatchSemaphore idle(0);
  for (int i = 0; i < 4; ++i) DispatchQueue::global()->async([&] { idle.signal(); });
  DispatchQueue::global()->asyncAfter(milliseconds(1), [&] { idle.signal(); });
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(idle.waitFor(kForkStepLimit));
  std::this_thread::sleep_for(milliseconds(20));
  DispatchQueue::global()->asyncAfter(milliseconds(200), [&] { lines.say("parent's delayed block", parent); });
  DispatchQueue::main()->async([&] { lines.say("parent's main-queue block", parent); });
  RunLoop::current()->addTimer(
      RunLoopTimer::create(Clock::now(), {}, [&](const auto&) { lines.say("parent's timer", parent); }));

  std::atomic<int> ran{0};
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const auto said = [&](const char* what) {
      return [&lines, &ran, parent, what] {
        lines.say(what, parent);
        ++ran;
      };
    };
    serial->async(said("child's serial block"));
    DispatchQueue::global()->async(said("child's global block"));
    DispatchQueue::global()->asyncAfter(milliseconds(10), said("child's delayed block"));
    DispatchQueue::main()->async(said("child's main-queue block"));
    childRunsItsLoop(lines, parent, ran, milliseconds(400));
  }
  const std::vector<std::string> all = lines.until("done in the child", kForkChildLinesLimit);
  EXPECT_EQ(testing::waitForChild(child), 0);
  EXPECT_EQ(saidInTheChild(all), (std::vector<std::string>{
                                     "child's delayed block in the child",
                                     "child's global block in the child",
                                     "child's main-queue block in the child",
                                     "child's serial block in the child",
                                     "done in the child",
                                 }));

  // The parent's work is still the parent's.
  release.signal();
  EXPECT_EQ(lines.until("parent's serial block in the parent", kForkStepLimit).back(),
            "parent's serial block in the parent");
  const auto deadline = Clock::now() + kForkStepLimit;
  while (DispatchQueue::drainMain() == 0 && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(5));
  EXPECT_EQ(lines.until("parent's main-queue block in the parent", kForkStepLimit).back(),
            "parent's main-queue block in the parent");
}

// A timer's handler forks; in the child the handler returns into the loop,
// which goes on as the child's own: it serves the child's main queue, and
// the parent's other timer never fires there.
TEST(DispatchFork, AChildForkedInALoopHandlerGoesOnWithALoopOfItsOwn) {
  if (std::getenv(kAloneVariable) == nullptr) {
    testing::expectPassesAlone("DispatchFork.AChildForkedInALoopHandlerGoesOnWithALoopOfItsOwn", kAloneVariable);
    return;
  }
  Lines lines;
  ASSERT_TRUE(lines.ok());
  const pid_t parent = ::getpid();
  const auto loop = RunLoop::current();
  loop->addTimer(RunLoopTimer::create(Clock::now() + milliseconds(100), {},
                                      [&](const auto&) { lines.say("parent's later timer", parent); }));
  pid_t child = -1;
  bool childBlockRan = false;  // the child's main thread only
  loop->addTimer(RunLoopTimer::create(Clock::now(), {}, [&](const auto&) {
    child = ::fork();
    if (child == 0) {
      DispatchQueue::main()->async([&] {
        lines.say("child's main-queue block", parent);
        childBlockRan = true;
      });
    }
  }));
  // Both processes run the loop they held at the fork. On a loaded machine
  // the child may get its turn only after that run's end: it serves its
  // loop on until its block has run.
  (void)loop->run(Clock::now() + milliseconds(400));
  if (child == 0) {
    const auto until = Clock::now() + kForkStepLimit;
    while (!childBlockRan && Clock::now() < until) (void)loop->run(Clock::now() + milliseconds(5));
    lines.say("done", parent);
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  const std::vector<std::string> all = lines.until("done in the child", kForkChildLinesLimit);
  EXPECT_EQ(testing::waitForChild(child), 0);
  EXPECT_EQ(saidInTheChild(all),
            (std::vector<std::string>{"child's main-queue block in the child", "done in the child"}));
  EXPECT_NE(std::find(all.begin(), all.end(), "parent's later timer in the parent"), all.end());
}

pid_t gProgram = 0;
const Lines* gLines = nullptr;

// A block on a serial queue forks; the block queued behind it is the
// parent's. In the child the block returns to a pool thread of the parent's
// pool: the child runs nothing more of the parent's and ends as a program
// whose `main` returns, its exit hooks run.
TEST(DispatchFork, AChildForkedInABlockEndsWhenTheBlockReturns) {
  if (std::getenv(kAloneVariable) == nullptr) {
    testing::expectPassesAlone("DispatchFork.AChildForkedInABlockEndsWhenTheBlockReturns", kAloneVariable);
    return;
  }
  Lines lines;
  ASSERT_TRUE(lines.ok());
  gProgram = ::getpid();
  gLines = &lines;
  std::atexit([] {
    if (::getpid() == gProgram) return;
    gLines->say("exit hook", gProgram);
    ::_exit(0);  // before LeakSanitizer, which does not see the parent's threads
  });
  const auto serial = DispatchQueue::create("forks");
  DispatchSemaphore queued(0);
  DispatchSemaphore forked(0);
  pid_t child = -1;
  serial->async([&] {
    (void)queued.waitFor(kForkStepLimit);
    std::this_thread::sleep_for(milliseconds(20));  // the test's thread waits, holding nothing
    const pid_t made = ::fork();
    if (made == 0) return;
    child = made;
    forked.signal();
  });
  serial->async([&] { lines.say("parent's next block", gProgram); });
  queued.signal();
  ASSERT_TRUE(forked.waitFor(kForkStepLimit));
  ASSERT_GT(child, 0);
  const std::vector<std::string> all = lines.until("exit hook in the child", kForkChildLinesLimit);
  EXPECT_EQ(testing::waitForChild(child), 0);
  EXPECT_EQ(saidInTheChild(all), (std::vector<std::string>{"exit hook in the child"}));
  serial->sync([] {});
}

}  // namespace
}  // namespace vantrel
