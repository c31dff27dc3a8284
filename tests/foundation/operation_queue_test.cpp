#include "vantrel/platform/foundation/operations/operation_queue.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vantrel/core/console.h"
#include "vantrel/foundation/operations/block_operation.h"
#include "vantrel/platform/dispatch/dispatch_semaphore.h"

namespace vantrel::operation_queue_test {
namespace {

using namespace std::chrono_literals;
using Errors = VtOperation::Errors;

class Counting : public Operation {
 public:
  std::atomic<int> runs = 0;
  void main() override { ++runs; }
};

// Names operations as they start, in order.
class StartLog {
 public:
  void add(const std::string& name) {
    std::lock_guard lock(mutex_);
    order_.push_back(name);
  }
  [[nodiscard]] std::vector<std::string> order() const {
    std::lock_guard lock(mutex_);
    return order_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> order_;
};

class Recorded : public Operation {
 public:
  Recorded(StartLog& log, std::string name, QueuePriority priority = QueuePriority::normal)
      : log_(log), name_(std::move(name)) {
    setQueuePriority(priority);
  }
  void main() override { log_.add(name_); }

 private:
  StartLog& log_;
  std::string name_;
};

// Waits until `count` operations have started (or the deadline passed).
bool waitForStarts(const StartLog& log, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (log.order().size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Holds its queue until opened: what is added meanwhile waits in the queue.
class Gate : public Operation {
 public:
  void main() override {
    started->signal();
    (void)opened->waitFor(120s);
  }
  std::shared_ptr<DispatchSemaphore> started = std::make_shared<DispatchSemaphore>(0);
  std::shared_ptr<DispatchSemaphore> opened = std::make_shared<DispatchSemaphore>(0);
};

// Ready only once allowed, on top of its dependencies; says so or not.
class Allowed : public Recorded {
 public:
  using Recorded::Recorded;
  [[nodiscard]] bool isReady() const override { return Operation::isReady() && allowed_; }
  void allow(bool announce) {
    if (announce) willChangeValueForKey("isReady");
    allowed_ = true;
    if (announce) didChangeValueForKey("isReady");
  }

 private:
  std::atomic<bool> allowed_ = false;
};

TEST(OperationQueueTest, RunsAPlainOperationAndItsCompletionBlock) {
  auto queue = OperationQueue::create("plain");
  auto op = std::make_shared<Counting>();
  auto done = std::make_shared<DispatchSemaphore>(0);
  op->setCompletionBlock([done] { done->signal(); });
  queue->addOperation(op);
  ASSERT_TRUE(done->waitFor(120s));
  ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
  EXPECT_EQ(op->runs, 1);
  EXPECT_TRUE(op->isFinished());
  EXPECT_EQ(queue->operationCount(), 0);
}

// The plain `start()` announces "isExecuting" before "isFinished": the
// completion block runs first, before the observers of the finish and
// while the queue still counts the operation, and a wait for the queue
// returns after it ran.
TEST(OperationQueueTest, ThePlainStartsCompletionBlockRunsWhileTheQueueStillCountsItsOperation) {
  for (int round = 0; round < 50; ++round) {
    auto queue = OperationQueue::create("order");
    std::weak_ptr<OperationQueue> weakQueue = queue;
    auto op = std::make_shared<Counting>();
    auto countInBlock = std::make_shared<std::atomic<std::int64_t>>(-1);
    auto blockRan = std::make_shared<std::atomic<bool>>(false);
    auto blockRanBeforeObserver = std::make_shared<std::atomic<bool>>(false);
    op->setCompletionBlock([weakQueue, countInBlock, blockRan] {
      if (auto queue = weakQueue.lock()) *countInBlock = queue->operationCount();
      *blockRan = true;
    });
    op->addObserver("isFinished", [blockRan, blockRanBeforeObserver](Operation& o, std::string_view, bool prior) {
      if (!prior && o.isFinished()) *blockRanBeforeObserver = blockRan->load();
    });
    queue->addOperation(op);
    ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
    EXPECT_TRUE(blockRan->load()) << round;
    EXPECT_EQ(countInBlock->load(), 1) << round;
    EXPECT_TRUE(blockRanBeforeObserver->load()) << round;
  }
}

TEST(OperationQueueTest, ASlotStaysTakenUntilTheOperationAnnouncesItFinished) {
  auto queue = OperationQueue::create("serial");
  queue->setMaxConcurrentOperationCount(1);
  VtBlockOperation::FinishCallback kept;
  std::mutex keptMutex;
  auto started = std::make_shared<DispatchSemaphore>(0);
  auto first = VtBlockOperation::create([&](VtBlockOperation::FinishCallback finish) {
    std::lock_guard lock(keptMutex);
    kept = std::move(finish);
    started->signal();
  });
  std::atomic<bool> secondRan = false;
  auto second = VtBlockOperation::create([&](VtBlockOperation::FinishCallback finish) {
    secondRan = true;
    finish();
  });
  ConsoleCapture capture;
  queue->addOperation(first);
  queue->addOperation(second);
  ASSERT_TRUE(started->waitFor(120s));
  EXPECT_FALSE(queue->waitUntilAllOperationsAreFinished(50ms));
  EXPECT_FALSE(secondRan);  // start() returned, but the first has not finished
  EXPECT_EQ(queue->operationCount(), 2);
  {
    std::lock_guard lock(keptMutex);
    kept();
  }
  ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
  EXPECT_TRUE(secondRan);
}

TEST(OperationQueueTest, HigherPriorityStartsFirstThenOrderAdded) {
  auto queue = OperationQueue::create("ordered");
  queue->setMaxConcurrentOperationCount(1);
  auto gate = std::make_shared<DispatchSemaphore>(0);
  std::mutex mutex;
  std::vector<std::string> order;
  const auto record = [&](std::string name) {
    return VtBlockOperation::create([&, name](VtBlockOperation::FinishCallback finish) {
      {
        std::lock_guard lock(mutex);
        order.push_back(name);
      }
      finish();
    });
  };
  ConsoleCapture capture;
  auto blocker = VtBlockOperation::create([gate](VtBlockOperation::FinishCallback finish) {
    (void)gate->waitFor(120s);
    finish();
  });
  queue->addOperation(blocker);
  auto low = record("low");
  low->setQueuePriority(Operation::QueuePriority::low);
  auto normal1 = record("normal1");
  auto high = record("high");
  high->setQueuePriority(Operation::QueuePriority::high);
  auto normal2 = record("normal2");
  for (const auto& op : {low, normal1, high, normal2}) queue->addOperation(op);
  gate->signal();
  ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
  EXPECT_EQ(order, (std::vector<std::string>{"high", "normal1", "normal2", "low"}));
}

TEST(OperationQueueTest, CancelAllFinishesWaitingOperationsWithoutTheirWork) {
  auto queue = OperationQueue::create("cancel");
  queue->setMaxConcurrentOperationCount(1);
  auto gate = std::make_shared<DispatchSemaphore>(0);
  ConsoleCapture capture;
  queue->addOperation(VtBlockOperation::create([gate](VtBlockOperation::FinishCallback finish) {
    (void)gate->waitFor(120s);
    finish();
  }));
  std::atomic<int> ran = 0;
  std::atomic<int> handled = 0;
  std::vector<std::shared_ptr<VtBlockOperation>> waiting;
  for (int i = 0; i < 3; ++i) {
    auto op = VtBlockOperation::create([&ran](VtBlockOperation::FinishCallback finish) {
      ++ran;
      finish();
    });
    op->addOnFinishedBlock([&handled](VtOperation&, const Errors&) { ++handled; });
    waiting.push_back(op);
    queue->addOperation(op);
  }
  queue->cancelAllOperations();
  gate->signal();
  ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(handled, 3);
  for (const auto& op : waiting) EXPECT_TRUE(op->isFinished());
}

TEST(OperationQueueTest, OperationsOfADroppedQueueStillRun) {
  auto queue = OperationQueue::create("dropped");
  queue->setMaxConcurrentOperationCount(1);
  auto gate = std::make_shared<DispatchSemaphore>(0);
  auto done = std::make_shared<DispatchSemaphore>(0);
  ConsoleCapture capture;
  queue->addOperation(VtBlockOperation::create([gate](VtBlockOperation::FinishCallback finish) {
    (void)gate->waitFor(120s);
    finish();
  }));
  auto last = VtBlockOperation::create([done](VtBlockOperation::FinishCallback finish) {
    done->signal();
    finish();
  });
  queue->addOperation(last);
  queue.reset();
  gate->signal();
  EXPECT_TRUE(done->waitFor(120s));
}

// The dependency was queued before the dependent named it, so the queue
// hears of the finish before the dependent announces it is ready: the
// dependent still takes the slot ahead of a lower priority.
TEST(OperationQueueTest, ADependentMadeReadyByAFinishCompetesForTheSlotItFreed) {
  auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
  StartLog log;
  auto gate = std::make_shared<Gate>();
  queue->addOperation(gate);
  auto first = std::make_shared<Recorded>(log, "first");
  queue->addOperation(first);
  queue->addOperation(std::make_shared<Recorded>(log, "low", Operation::QueuePriority::low));
  auto dependent = std::make_shared<Recorded>(log, "dependent", Operation::QueuePriority::high);
  dependent->addDependency(first);
  queue->addOperation(dependent);
  gate->opened->signal();
  ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
  EXPECT_EQ(log.order(), (std::vector<std::string>{"first", "dependent", "low"}));
}

TEST(OperationQueueTest, APriorityChangedWhileQueuedReordersTheOperation) {
  auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
  StartLog log;
  auto gate = std::make_shared<Gate>();
  queue->addOperation(gate);
  std::vector<std::shared_ptr<Recorded>> ops;
  for (const char* name : {"a", "b", "c", "d"}) {
    ops.push_back(std::make_shared<Recorded>(log, name));
    queue->addOperation(ops.back());
  }
  ASSERT_TRUE(gate->started->waitFor(120s));
  ops[2]->setQueuePriority(Operation::QueuePriority::veryHigh);
  ops[0]->setQueuePriority(Operation::QueuePriority::low);
  ops[3]->setQueuePriority(Operation::QueuePriority::high);
  ops[3]->setQueuePriority(Operation::QueuePriority::normal);  // back among equals, in the order added
  gate->opened->signal();
  ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
  EXPECT_EQ(log.order(), (std::vector<std::string>{"c", "b", "d", "a"}));
}

// Nothing else happens in the queue: the cancellation alone starts it, and
// it finishes without its work.
TEST(OperationQueueTest, ACancelledOperationStartsWithoutWaitingForItsDependencies) {
  auto queue = OperationQueue::create("cancelled");
  StartLog log;
  auto neverRuns = std::make_shared<Operation>();
  auto dependent = std::make_shared<Recorded>(log, "dependent");
  dependent->addDependency(neverRuns);
  queue->addOperation(dependent);
  EXPECT_FALSE(queue->waitUntilAllOperationsAreFinished(100ms));
  dependent->cancel();
  ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
  EXPECT_TRUE(dependent->isFinished());
  EXPECT_TRUE(log.order().empty());
  EXPECT_EQ(queue->operationCount(), 0);
}

TEST(OperationQueueTest, AnOperationWaitsForItsDependencyInAnotherQueue) {
  auto first = OperationQueue::fromMaxConcurrentOperationCount(1);
  auto second = OperationQueue::create("second");
  StartLog log;
  auto gate = std::make_shared<Gate>();
  first->addOperation(gate);
  auto dependency = std::make_shared<Recorded>(log, "dependency");
  auto dependent = std::make_shared<Recorded>(log, "dependent", Operation::QueuePriority::veryHigh);
  dependent->addDependency(dependency);
  second->addOperation(dependent);
  first->addOperation(dependency);
  second->addOperation(std::make_shared<Recorded>(log, "free"));
  ASSERT_TRUE(gate->started->waitFor(120s));
  ASSERT_TRUE(waitForStarts(log, 1));
  EXPECT_FALSE(second->waitUntilAllOperationsAreFinished(100ms));
  EXPECT_EQ(log.order(), std::vector<std::string>{"free"});
  gate->opened->signal();
  ASSERT_TRUE(first->waitUntilAllOperationsAreFinished(120s));
  ASSERT_TRUE(second->waitUntilAllOperationsAreFinished(120s));
  EXPECT_EQ(log.order(), (std::vector<std::string>{"free", "dependency", "dependent"}));
}

// A subclass whose own rule holds it back is started once that rule lets
// it go: at once when it announces the change, else at the queue's next
// turn (here another operation's finish), and in its priority's place.
TEST(OperationQueueTest, ASubclassReadyByItsOwnRuleStartsInItsPlace) {
  for (const bool announce : {true, false}) {
    SCOPED_TRACE(announce ? "announced" : "unannounced");
    StartLog log;
    {
      auto idle = OperationQueue::fromMaxConcurrentOperationCount(1);
      auto held = std::make_shared<Allowed>(log, "alone");
      idle->addOperation(held);
      EXPECT_FALSE(idle->waitUntilAllOperationsAreFinished(50ms));
      held->allow(announce);
      if (!announce) idle->addOperation(std::make_shared<Recorded>(log, "next"));
      ASSERT_TRUE(idle->waitUntilAllOperationsAreFinished(120s));
    }
    auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
    auto gate = std::make_shared<Gate>();
    queue->addOperation(gate);
    queue->addOperation(std::make_shared<Recorded>(log, "normal"));
    auto held = std::make_shared<Allowed>(log, "held", Operation::QueuePriority::high);
    auto dependency = std::make_shared<Recorded>(log, "dependency", Operation::QueuePriority::low);
    held->addDependency(dependency);
    queue->addOperation(held);
    queue->addOperation(dependency);
    auto late = std::make_shared<Allowed>(log, "late", Operation::QueuePriority::veryHigh);
    queue->addOperation(late);
    ASSERT_TRUE(gate->started->waitFor(120s));
    held->allow(announce);  // its dependency is still to run
    gate->opened->signal();
    ASSERT_TRUE(waitForStarts(log, announce ? 4 : 5));
    EXPECT_FALSE(queue->waitUntilAllOperationsAreFinished(100ms));  // "late" is still held
    late->allow(announce);
    if (!announce) queue->addOperation(std::make_shared<Recorded>(log, "last", Operation::QueuePriority::veryLow));
    ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
    std::vector<std::string> expected{"alone", "normal", "dependency", "held", "late"};
    if (!announce) expected = {"alone", "next", "normal", "dependency", "held", "late", "last"};
    EXPECT_EQ(log.order(), expected);
  }
}

TEST(OperationQueueTest, RaisingTheMaximumStartsMoreAtOnce) {
  auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
  auto first = std::make_shared<Gate>();
  auto second = std::make_shared<Gate>();
  queue->addOperation(first);
  queue->addOperation(second);
  ASSERT_TRUE(first->started->waitFor(120s));
  EXPECT_FALSE(second->started->waitFor(100ms));
  queue->setMaxConcurrentOperationCount(2);
  EXPECT_TRUE(second->started->waitFor(120s));
  first->opened->signal();
  second->opened->signal();
  ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
}

// Counts how often the queue asks whether it is ready.
class CountingReadiness : public Recorded {
 public:
  CountingReadiness(StartLog& log, std::atomic<std::int64_t>& asked, QueuePriority priority)
      : Recorded(log, "", priority), asked_(asked) {}
  [[nodiscard]] bool isReady() const override {
    ++asked_;
    return Operation::isReady();
  }

 private:
  std::atomic<std::int64_t>& asked_;
};

// Starting one operation does not ask every other queued one again.
TEST(OperationQueueTest, TheQueueAsksEachOperationItsReadinessAFewTimesWhateverIsQueued) {
  auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
  StartLog log;
  auto gate = std::make_shared<Gate>();
  queue->addOperation(gate);
  std::atomic<std::int64_t> asked = 0;
  constexpr int kCount = 600;
  std::vector<std::shared_ptr<Operation>> ops;
  for (int i = 0; i < kCount; ++i) {
    auto op = std::make_shared<CountingReadiness>(
        log, asked, i % 3 == 0 ? Operation::QueuePriority::high : Operation::QueuePriority::normal);
    if (i % 5 == 4) op->addDependency(ops[static_cast<std::size_t>(i - 1)]);
    ops.push_back(op);
    queue->addOperation(op);
  }
  gate->opened->signal();
  ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
  EXPECT_EQ(log.order().size(), static_cast<std::size_t>(kCount));
  EXPECT_LE(asked.load(), 10 * kCount);
}

// A chain in which each operation depends on the one before, of which the
// program keeps only the last: letting go of it frees the whole chain
// without nesting a destructor per link (which overflowed the stack).
TEST(OperationQueueTest, LettingGoOfTheLastOperationOfALongChainFreesItInALoop) {
  // Nested destructors overflowed the stack from about 20,000 links under
  // AddressSanitizer and 200,000 in an optimised build.
  for (const auto& [run, length] : {std::pair{true, 50'000}, std::pair{false, 200'000}}) {
    SCOPED_TRACE(run ? "run, then let go" : "let go unrun");
    auto queue = OperationQueue::create("chain");
    std::atomic<std::int64_t> destroyed = 0;
    class Link : public Operation {
     public:
      explicit Link(std::atomic<std::int64_t>& destroyed) : destroyed_(destroyed) {}
      ~Link() override { ++destroyed_; }

     private:
      std::atomic<std::int64_t>& destroyed_;
    };
    std::shared_ptr<Operation> last;
    for (int i = 0; i < length; ++i) {
      auto op = std::make_shared<Link>(destroyed);
      if (last) op->addDependency(last);
      if (run) queue->addOperation(op);
      last = op;
    }
    if (run) {
      ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(300s));
      EXPECT_TRUE(last->isFinished());
    }
    EXPECT_EQ(last->dependencies().size(), 1U);
    last.reset();
    // A worker that started the last link may let go of it just after the
    // wait returned: it then frees the chain.
    const auto deadline = std::chrono::steady_clock::now() + 300s;
    while (destroyed.load() < length && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(destroyed.load(), length);
  }
}

// Counts how often it is asked whether it finished.
class CountingFinish : public Operation {
 public:
  explicit CountingFinish(std::atomic<std::int64_t>& asked) : asked_(asked) {}
  [[nodiscard]] bool isFinished() const override {
    ++asked_;
    return Operation::isFinished();
  }

 private:
  std::atomic<std::int64_t>& asked_;
};

// One operation that depends on many: each dependency's finish asks a few
// questions, not one per dependency (the readiness of the dependent is a
// count of those unfinished, kept as they finish, are added and removed).
TEST(OperationQueueTest, EachFinishOfManyDependenciesCostsTheSameWhateverTheirNumber) {
  constexpr int kCount = 3'000;
  auto queue = OperationQueue::create("many dependencies");
  std::atomic<std::int64_t> asked = 0;
  auto last = std::make_shared<Counting>();
  std::vector<std::shared_ptr<Operation>> dependencies;
  for (int i = 0; i < kCount; ++i) {
    auto dependency = std::make_shared<CountingFinish>(asked);
    last->addDependency(dependency);
    dependencies.push_back(dependency);
  }
  // Removing one that has not finished and one that has leaves the count right.
  const auto removed = dependencies.back();
  last->removeDependency(removed);
  EXPECT_EQ(last->dependencies().size(), static_cast<std::size_t>(kCount - 1));
  auto queueOfLast = OperationQueue::fromMaxConcurrentOperationCount(1);
  queueOfLast->addOperation(last);
  for (int i = 0; i + 1 < kCount; ++i) queue->addOperation(dependencies[static_cast<std::size_t>(i)]);
  ASSERT_TRUE(queueOfLast->waitUntilAllOperationsAreFinished(300s));
  ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(300s));
  EXPECT_EQ(last->runs, 1);
  EXPECT_LE(asked.load(), 10 * kCount);
  // A finished dependency added afterwards leaves the operation ready.
  removed->start();
  auto after = std::make_shared<Counting>();
  after->addDependency(removed);
  after->addDependency(dependencies.front());
  EXPECT_TRUE(after->isReady());
  after->addDependency(std::make_shared<Counting>());
  EXPECT_FALSE(after->isReady());
}

// CPU time of this thread.
std::chrono::nanoseconds threadCpuTime() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Many operations that depend on one: letting go of each costs the same
// however many depend on it (each takes its observer off the shared one).
// Measured in this thread's processor time, per dependent, the best of a
// few rounds, so that a busy machine's scheduling does not count.
TEST(OperationQueueTest, LettingGoOfManyDependentsOfOneCostsTheSameEachWhateverTheirNumber) {
  const auto perDependent = [](int count) {
    auto best = std::chrono::nanoseconds::max();
    for (int round = 0; round < 3; ++round) {
      auto shared = std::make_shared<Counting>();
      std::vector<std::shared_ptr<Operation>> dependents;
      dependents.reserve(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) {
        auto op = std::make_shared<Counting>();
        op->addDependency(shared);
        dependents.push_back(op);
      }
      const auto start = threadCpuTime();
      dependents.clear();
      best = std::min(best, (threadCpuTime() - start) / count);
    }
    return best;
  };
  const auto few = perDependent(500);
  const auto many = perDependent(16'000);
  EXPECT_LT(many.count(), 4 * few.count()) << few.count() << " ns each of 500, " << many.count()
                                           << " ns each of 16,000";
}

TEST(OperationQueueDeathTest, AnOperationGoesIntoOneQueueOnce) {
  auto queue = OperationQueue::create("once");
  auto op = std::make_shared<Counting>();
  queue->addOperation(op);
  ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
  EXPECT_DEATH(queue->addOperation(op), "the operation was already added to a queue");
  EXPECT_DEATH(queue->setMaxConcurrentOperationCount(0), "neither positive nor the default");
}

}  // namespace
}  // namespace vantrel::operation_queue_test
