// The main queue's wake-ups: a block posted while one is already owed adds
// none, so none may be lost between a poster that finds one owed and the
// main thread's drain. Many threads post in bursts while the main thread's
// run loop sleeps, wakes and drains; a lost wake-up leaves a block queued
// while the loop sleeps to its deadline.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vantrel/core/thread.h"
#include "vantrel/platform/dispatch/dispatch_queue.h"
#include "vantrel/platform/dispatch/run_loop.h"

namespace vantrel::main_queue_wake_test {
namespace {

using Clock = RunLoop::Clock;

// A lost wake-up leaves the loop asleep until the deadline of its run,
// where its last pass still drains what was stranded: the loop is to be
// stopped by the last block long before. Both bounds are far beyond what a
// loaded machine takes for a round.
constexpr auto kDeadline = std::chrono::seconds(30);
constexpr auto kWokenWithin = std::chrono::seconds(15);

// Runs the main loop until a block stops it; answers how long it took.
Clock::duration runUntilStopped(RunLoop& loop) {
  const auto start = Clock::now();
  const auto result = loop.run(start + kDeadline);
  const auto took = Clock::now() - start;
  return result == RunLoop::RunResult::stopped ? took : Clock::duration::max();
}

TEST(MainQueueWakeUps, EveryBlockPostedFromManyThreadsRuns) {
  ASSERT_TRUE(isMainThread());
  const auto loop = RunLoop::current();
  constexpr int kRounds = 150;
  constexpr int kThreads = 4;
  constexpr int kBlocksPerThread = 40;
  constexpr int kTotal = kThreads * kBlocksPerThread;
  for (int round = 0; round < kRounds; ++round) {
    int ran = 0;  // on the main thread only
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
      posters.emplace_back([&, t] {
        const auto main = DispatchQueue::main();
        for (int i = 0; i < kBlocksPerThread; ++i) {
          main->async([&] {
            if (++ran == kTotal) loop->stop();
          });
          // Bursts of different lengths, so posts meet the drain at every point.
          if ((i + t + round) % 7 == 0) std::this_thread::yield();
        }
      });
    }
    const auto took = runUntilStopped(*loop);
    for (auto& poster : posters) poster.join();
    ASSERT_LT(took, kWokenWithin) << "round " << round << ": the loop slept to its deadline with blocks queued";
    ASSERT_EQ(ran, kTotal) << "round " << round;
  }
}

// The main thread draining by itself while threads post: every block runs,
// and what the drains left behind (a wake-up still owed, or one written
// after its blocks were taken) neither strands a later block nor keeps the
// run loop from sleeping and waking for it.
TEST(MainQueueWakeUps, DrainsRacingPostersLeaveTheNextWakeUpWorking) {
  ASSERT_TRUE(isMainThread());
  constexpr int kThreads = 4;
  constexpr int kBlocksPerThread = 5000;
  int ran = 0;  // on the main thread only
  std::atomic<int> finished{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&] {
      const auto main = DispatchQueue::main();
      for (int i = 0; i < kBlocksPerThread; ++i) main->async([&ran] { ++ran; });
      finished.fetch_add(1);
    });
  }
  while (finished.load() < kThreads) {
    if (DispatchQueue::drainMain() == 0) std::this_thread::yield();
  }
  for (auto& poster : posters) poster.join();
  while (DispatchQueue::drainMain() > 0) {
  }
  EXPECT_EQ(ran, kThreads * kBlocksPerThread);
  for (int round = 0; round < 20; ++round) {
    bool late = false;
    std::thread([&late] {
      DispatchQueue::main()->async([&late] {
        late = true;
        RunLoop::current()->stop();
      });
    }).join();
    ASSERT_LT(runUntilStopped(*RunLoop::current()), kWokenWithin) << "round " << round;
    EXPECT_TRUE(late) << "round " << round;
  }
}

}  // namespace
}  // namespace vantrel::main_queue_wake_test
