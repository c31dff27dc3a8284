#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vantrel/platform/foundation/operations/operation_queue.h"

namespace vantrel::operation_queue_concurrency_test {
namespace {

using namespace std::chrono_literals;

// What the queues did, as seen from the operations.
struct Watch {
  std::atomic<int> running = 0;
  std::atomic<int> peak = 0;
  std::atomic<int> ranBeforeItsDependencies = 0;
  std::atomic<int> notReadyWhenRun = 0;
};

// Ready once allowed, on top of its dependencies; announces it or not.
class Work : public Operation {
 public:
  Work(Watch& watch, bool gated, bool announces) : watch_(watch), gated_(gated), announces_(announces) {}

  void main() override {
    const int now = ++watch_.running;
    int peak = watch_.peak.load();
    while (now > peak && !watch_.peak.compare_exchange_weak(peak, now)) {
    }
    for (const auto& dependency : dependencies()) {
      if (!dependency->isFinished()) ++watch_.ranBeforeItsDependencies;
    }
    if (gated_ && !allowed_) ++watch_.notReadyWhenRun;
    ++runs;
    std::this_thread::yield();
    --watch_.running;
  }
  [[nodiscard]] bool isReady() const override { return Operation::isReady() && (!gated_ || allowed_); }
  void allow() {
    if (announces_) willChangeValueForKey("isReady");
    allowed_ = true;
    if (announces_) didChangeValueForKey("isReady");
  }

  std::atomic<int> runs = 0;

 private:
  Watch& watch_;
  const bool gated_;
  const bool announces_;
  std::atomic<bool> allowed_ = false;
};

// Threads add to two queues at once, with dependencies within and across
// the queues, priorities changed and operations cancelled while queued, and
// operations whose own rule holds them back let go by another thread. Each
// queue keeps to its maximum, no operation runs before its dependencies
// nor twice, and both queues end empty.
TEST(OperationQueueConcurrencyTest, ThreadsAddingChangingAndCancellingKeepEveryRule) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 150;
  Watch watchA;
  Watch watchB;
  auto queueA = OperationQueue::fromMaxConcurrentOperationCount(3);
  auto queueB = OperationQueue::fromMaxConcurrentOperationCount(1);
  std::mutex listMutex;
  std::vector<std::shared_ptr<Work>> all;
  std::vector<std::shared_ptr<Work>> gated;
  std::atomic<bool> adding = true;
  std::thread allower([&] {
    std::mt19937 rng(7);
    for (;;) {
      const bool last = !adding;
      std::shared_ptr<Work> next;
      {
        std::lock_guard lock(listMutex);
        if (gated.empty() && last) break;
        if (!gated.empty()) {
          const std::size_t at = rng() % gated.size();
          next = gated[at];
          gated.erase(gated.begin() + static_cast<std::ptrdiff_t>(at));
        }
      }
      if (next) {
        next->allow();
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 rng(static_cast<unsigned>(100 + t));
      const Operation::QueuePriority priorities[] = {Operation::QueuePriority::low, Operation::QueuePriority::normal,
                                                     Operation::QueuePriority::high};
      for (int i = 0; i < kPerThread; ++i) {
        const bool toB = rng() % 4 == 0;
        const bool isGated = rng() % 8 == 0;
        auto op = std::make_shared<Work>(toB ? watchB : watchA, isGated, rng() % 2 == 0);
        op->setQueuePriority(priorities[rng() % 3]);
        std::shared_ptr<Work> dependency;
        std::shared_ptr<Work> changed;
        {
          std::lock_guard lock(listMutex);
          if (!all.empty() && rng() % 3 == 0) dependency = all[rng() % all.size()];
          if (!all.empty() && rng() % 5 == 0) changed = all[rng() % all.size()];
          all.push_back(op);
          if (isGated) gated.push_back(op);
        }
        if (dependency) op->addDependency(dependency);
        (toB ? queueB : queueA)->addOperation(op);
        if (changed) changed->setQueuePriority(priorities[rng() % 3]);
        if (rng() % 10 == 0) op->cancel();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  adding = false;
  allower.join();
  // One that never announced is asked again at its queue's next turn.
  for (auto* watch : {&watchA, &watchB}) {
    auto last = std::make_shared<Work>(*watch, false, false);
    all.push_back(last);
    (watch == &watchA ? queueA : queueB)->addOperation(last);
  }
  ASSERT_TRUE(queueA->waitUntilAllOperationsAreFinished(120s));
  ASSERT_TRUE(queueB->waitUntilAllOperationsAreFinished(120s));
  for (const auto& op : all) {
    EXPECT_TRUE(op->isFinished());
    EXPECT_LE(op->runs, 1);  // cancelled while it ran, or before
    if (!op->isCancelled()) {
      EXPECT_EQ(op->runs, 1);
    }
  }
  EXPECT_LE(watchA.peak, 3);
  EXPECT_LE(watchB.peak, 1);
  EXPECT_EQ(watchA.ranBeforeItsDependencies + watchB.ranBeforeItsDependencies, 0);
  EXPECT_EQ(watchA.notReadyWhenRun + watchB.notReadyWhenRun, 0);
  EXPECT_EQ(queueA->operationCount(), 0);
  EXPECT_EQ(queueB->operationCount(), 0);
}

// Dependencies added, removed and finishing on three threads at once: the
// count of unfinished ones ends right, so the queued dependent starts once
// the last one finished, and not before.
TEST(OperationQueueConcurrencyTest, DependenciesAddedRemovedAndFinishingAtOnceKeepTheReadinessRight) {
  constexpr int kRounds = 40;
  constexpr std::size_t kDependencies = 64;
  for (int round = 0; round < kRounds; ++round) {
    class Flagged : public Operation {
     public:
      void main() override { ran = true; }
      std::atomic<bool> ran = false;
    };
    auto queue = OperationQueue::create("readiness");
    auto dependent = std::make_shared<Flagged>();
    auto held = std::make_shared<Operation>();  // finished last, by this thread
    dependent->addDependency(held);
    queue->addOperation(dependent);
    std::vector<std::shared_ptr<Operation>> dependencies;
    for (std::size_t i = 0; i < kDependencies; ++i) dependencies.push_back(std::make_shared<Operation>());
    std::thread finisher([&] {
      for (const auto& d : dependencies) d->start();
    });
    std::thread adder([&] {
      for (const auto& d : dependencies) dependent->addDependency(d);
    });
    std::thread remover([&] {
      for (std::size_t i = 0; i < kDependencies; i += 3) dependent->removeDependency(dependencies[i]);
    });
    finisher.join();
    adder.join();
    remover.join();
    EXPECT_FALSE(dependent->isReady()) << "round " << round;
    EXPECT_FALSE(dependent->ran.load()) << "round " << round;
    held->start();
    ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(std::chrono::seconds(120))) << "round " << round;
    EXPECT_TRUE(dependent->isReady());
    EXPECT_TRUE(dependent->ran.load());
  }
}

}  // namespace
}  // namespace vantrel::operation_queue_concurrency_test
