// A parent whose threads keep adding timers to the main thread's run loop
// and posting blocks to the main queue forks many times at random moments
// (the first forks while those threads make their first calls). Each child
// that works adds a timer to its own main loop, gets a block posted to its
// main queue from a thread of its own, and serves both, none waiting on a
// lock or a wake-up of its parent's.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/busy_forks.h"
#include "tests/support/spawn_self.h"
#include "vantrel/core/thread.h"
#include "vantrel/platform/dispatch/dispatch_queue.h"
#include "vantrel/platform/dispatch/run_loop.h"

namespace vantrel::main_loop_fork_test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kAloneVariable = "VANTREL_MAIN_LOOP_FORK_ALONE";
constexpr int kForks = 40;  // half end at once, half work

// The child's work: a timer on its main loop and a block posted to its main
// queue from another thread, both served within a bound a loaded machine
// meets. Answers 0 when both ran on the child's main thread.
int childServesItsMainLoop() {
  if (!isMainThread()) return 1;
  const auto loop = RunLoop::current();
  bool fired = false;
  bool ran = false;
  loop->addTimer(RunLoopTimer::create(RunLoopTimer::Clock::now(), {},
                                      [&fired](const std::shared_ptr<RunLoopTimer>&) { fired = true; }));
  std::thread([&ran] {
    DispatchQueue::main()->async([&ran] {
      ran = isMainThread();
      RunLoop::current()->stop();
    });
  }).join();
  const auto deadline = RunLoop::Clock::now() + seconds(30);
  while (!(fired && ran) && RunLoop::Clock::now() < deadline) loop->run(deadline);
  if (!fired) return 2;
  if (!ran) return 3;
  return 0;
}

TEST(MainLoopFork, ForkingProgram) {
  if (std::getenv(kAloneVariable) == nullptr) GTEST_SKIP() << "runs as a program of its own only";
  testing::BusyForks forks;
  ASSERT_TRUE(isMainThread());
  const auto mainLoop = RunLoop::current();
  std::atomic<bool> stop{false};
  std::atomic<long> posted{0};
  std::atomic<long> ran{0};
  std::vector<std::thread> threads;
  threads.emplace_back([&] {
    while (!stop.load()) {
      auto timer = RunLoopTimer::create(RunLoopTimer::Clock::now() + seconds(3600), {},
                                        [](const std::shared_ptr<RunLoopTimer>&) {});
      mainLoop->addTimer(timer);
      timer->invalidate();
    }
  });
  threads.emplace_back([&] {
    while (!stop.load()) {
      DispatchQueue::main()->async([&ran] { ran.fetch_add(1); });
      posted.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  // The parent serves its own loop between forks: the timers it dropped go,
  // and its blocks run.
  const auto serve = [&](int, bool) { mainLoop->run(RunLoop::Clock::now()); };
  const auto figures = forks.run(
      kForks, [](int, bool) { return childServesItsMainLoop(); }, seconds(60), {}, serve);
  stop = true;
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(figures.failures.empty()) << figures.describe() << "\n" << ::testing::PrintToString(figures.failures);
  EXPECT_EQ(figures.forks, kForks) << figures.describe();
  // Every block the parent posted runs in the parent.
  const auto deadline = RunLoop::Clock::now() + seconds(60);
  while (ran.load() < posted.load() && RunLoop::Clock::now() < deadline) {
    mainLoop->run(RunLoop::Clock::now() + milliseconds(10));
  }
  EXPECT_EQ(ran.load(), posted.load());
  std::cout << figures.describe() << std::endl;
}

TEST(MainLoopFork, ChildrenOfAParentUsingTheMainLoopServeTheirOwn) {
  if (std::getenv(kAloneVariable) != nullptr) GTEST_SKIP() << "not inside the forking program";
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's allocator keeps its locks across a fork: a child
  // forked while a parent thread allocates may wait in malloc for good.
  GTEST_SKIP() << "AddressSanitizer's allocator is not fork-safe";
#endif
#if defined(__SANITIZE_THREAD__)
  // A working child starts a thread, which ThreadSanitizer ends the child
  // for in a child of a parent with threads. The optimised build runs this.
  GTEST_SKIP() << "ThreadSanitizer stops a child of a threaded parent that starts a thread";
#endif
  testing::expectPassesAlone("MainLoopFork.ForkingProgram", kAloneVariable);
}

}  // namespace
}  // namespace vantrel::main_loop_fork_test
