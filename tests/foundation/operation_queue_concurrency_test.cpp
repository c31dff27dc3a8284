#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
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

// An operation whose readiness and cancellation rules are the program's own
// code, on top of the base class's.
class Ruled : public Operation {
 public:
  void main() override { ++runs; }
  [[nodiscard]] bool isReady() const override { return Operation::isReady() && (!readyRule || readyRule()); }
  [[nodiscard]] bool isCancelled() const override {
    return Operation::isCancelled() || (cancelledRule && cancelledRule());
  }

  std::function<bool()> readyRule;
  std::function<bool()> cancelledRule;
  std::atomic<int> runs = 0;
};

// Runs `scenario` on a thread of its own. One still running after two
// minutes (a bound a loaded machine meets) is hung: the process ends,
// naming it, as a hung thread can be neither joined nor left behind.
void finishesOrEnds(const std::string& what, const std::function<void()>& scenario) {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  std::thread runner([&] {
    scenario();
    std::lock_guard lock(mutex);
    done = true;
    changed.notify_all();
  });
  std::unique_lock lock(mutex);
  if (!changed.wait_for(lock, 120s, [&] { return done; })) {
    std::fprintf(stderr, "%s: still running after 120 s, hung\n", what.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  lock.unlock();
  runner.join();
}

std::shared_ptr<Ruled> ruledOn(const std::shared_ptr<OperationQueue>& queue, std::function<bool()> readyRule) {
  auto operation = std::make_shared<Ruled>();
  operation->readyRule = std::move(readyRule);
  queue->addOperation(operation);
  return operation;
}

// A rule of an operation's own (`isReady()`, `isCancelled()`) may call any
// public method of its own queue, of another queue or of its own
// operation: the queue asks it outside its locks. Each case would hang a
// queue that asked under its lock.
TEST(OperationQueueConcurrencyTest, AnOperationsOwnRulesMayCallBackIntoItsQueue) {
  struct Case {
    std::string name;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"a throttle reading its own queue's count",
       [] {
         auto queue = OperationQueue::create("work");
         std::weak_ptr<OperationQueue> weakQueue = queue;
         const auto underLimit = [weakQueue](std::int64_t limit) {
           return [weakQueue, limit] {
             auto queue = weakQueue.lock();
             return !queue || queue->operationCount() <= limit;
           };
         };
         auto first = ruledOn(queue, underLimit(8));
         ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
         EXPECT_EQ(first->runs, 1);
         queue->setMaxConcurrentOperationCount(2);
         std::vector<std::shared_ptr<Ruled>> operations;
         for (int i = 0; i < 32; ++i) operations.push_back(ruledOn(queue, underLimit(64)));
         ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
         for (const auto& operation : operations) EXPECT_EQ(operation->runs, 1);
       }},
      {"a rule that logs by adding an operation to its own queue",
       [] {
         auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
         std::weak_ptr<OperationQueue> weakQueue = queue;
         auto logged = std::make_shared<std::atomic<int>>(0);
         std::vector<std::shared_ptr<Ruled>> operations;
         for (int i = 0; i < 16; ++i) {
           operations.push_back(ruledOn(queue, [weakQueue, logged] {
             if (auto queue = weakQueue.lock()) {
               auto line = std::make_shared<Ruled>();
               line->readyRule = [logged] { return ++*logged > 0; };
               queue->addOperation(line);
             }
             return true;
           }));
         }
         ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
         for (const auto& operation : operations) EXPECT_EQ(operation->runs, 1);
         EXPECT_GE(logged->load(), 16);
         EXPECT_EQ(queue->operationCount(), 0);
       }},
      {"a rule that cancels every operation of its own queue",
       [] {
         auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
         std::weak_ptr<OperationQueue> weakQueue = queue;
         std::vector<std::shared_ptr<Ruled>> operations;
         for (int i = 0; i < 16; ++i) {
           operations.push_back(ruledOn(queue, [weakQueue] {
             if (auto queue = weakQueue.lock()) queue->cancelAllOperations();
             return true;
           }));
         }
         ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
         for (const auto& operation : operations) {
           EXPECT_TRUE(operation->isFinished());
           EXPECT_LE(operation->runs, 1);
         }
       }},
      {"a rule that cancels its own operation, changes its priority and reads it",
       [] {
         auto queue = OperationQueue::fromMaxConcurrentOperationCount(2);
         std::vector<std::shared_ptr<Ruled>> operations;
         for (int i = 0; i < 16; ++i) {
           auto operation = std::make_shared<Ruled>();
           operation->readyRule = [self = std::weak_ptr<Ruled>(operation), i] {
             auto operation = self.lock();
             if (!operation) return false;
             operation->setQueuePriority(Operation::QueuePriority::high);
             (void)operation->dependencies();
             (void)operation->queuePriority();
             if (i % 2 == 0) operation->cancel();
             return i % 2 != 0;
           };
           queue->addOperation(operation);
           operations.push_back(operation);
         }
         ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
         for (int i = 0; i < 16; ++i) {
           EXPECT_TRUE(operations[i]->isFinished());
           EXPECT_EQ(operations[i]->runs, i % 2 == 0 ? 0 : 1) << i;
         }
       }},
      {"a rule that announces a change of its own readiness (a finished dependency added and removed)",
       [] {
         auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
         auto finished = std::make_shared<Operation>();
         finished->start();
         std::vector<std::shared_ptr<Ruled>> operations;
         for (int i = 0; i < 16; ++i) {
           auto operation = std::make_shared<Ruled>();
           operation->readyRule = [self = std::weak_ptr<Ruled>(operation), finished] {
             if (auto operation = self.lock()) {
               operation->addDependency(finished);
               operation->removeDependency(finished);
             }
             return true;
           };
           queue->addOperation(operation);
           operations.push_back(operation);
         }
         ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
         for (const auto& operation : operations) EXPECT_EQ(operation->runs, 1);
       }},
      {"a cancellation rule that sheds work while its own queue holds more than 50, asked while a dependency is "
       "unfinished",
       [] {
         auto queue = OperationQueue::create("shedding");
         std::weak_ptr<OperationQueue> weakQueue = queue;
         auto gate = std::make_shared<Operation>();
         std::vector<std::shared_ptr<Ruled>> operations;
         for (int i = 0; i < 60; ++i) {
           auto operation = std::make_shared<Ruled>();
           operation->cancelledRule = [weakQueue] {
             auto queue = weakQueue.lock();
             return queue && queue->operationCount() > 50;
           };
           operation->addDependency(gate);
           queue->addOperation(operation);
           operations.push_back(operation);
         }
         gate->start();
         ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
         for (const auto& operation : operations) EXPECT_TRUE(operation->isFinished());
         EXPECT_EQ(queue->operationCount(), 0);
       }},
      {"two queues whose operations' rules read each other's count",
       [] {
         auto first = OperationQueue::fromMaxConcurrentOperationCount(2);
         auto second = OperationQueue::fromMaxConcurrentOperationCount(2);
         const auto countOf = [](const std::shared_ptr<OperationQueue>& queue) {
           return [weakQueue = std::weak_ptr<OperationQueue>(queue)] {
             auto queue = weakQueue.lock();
             return !queue || queue->operationCount() >= 0;
           };
         };
         std::vector<std::shared_ptr<Ruled>> operations[2];
         std::thread adders[2];
         for (int t = 0; t < 2; ++t) {
           adders[t] = std::thread([&, t] {
             for (int i = 0; i < 300; ++i) {
               operations[t].push_back(ruledOn(t == 0 ? first : second, countOf(t == 0 ? second : first)));
             }
           });
         }
         for (auto& adder : adders) adder.join();
         ASSERT_TRUE(first->waitUntilAllOperationsAreFinished(120s));
         ASSERT_TRUE(second->waitUntilAllOperationsAreFinished(120s));
         for (const auto& each : operations) {
           for (const auto& operation : each) EXPECT_EQ(operation->runs, 1);
         }
       }},
  };
  for (const Case& c : cases) {
    const bool failedBefore = HasFailure();
    finishesOrEnds(c.name, c.run);
    if (HasFailure() && !failedBefore) ADD_FAILURE() << "in the case of " << c.name;
  }
}


// Waits until `condition` holds, polling; false when `limit` passed first.
bool becomes(const std::function<bool()>& condition, std::chrono::steady_clock::duration limit = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A held operation (its rule answers no without announcing it) is asked
// again at an addition another thread makes while the queue asks an
// operation it took to start a last time, with every place counted: the
// addition's look is not dropped for want of a place, and the held one
// starts once the taken one gives its place back.
TEST(OperationQueueConcurrencyTest, AnAdditionWhileATakenOperationIsAskedStillAsksTheHeldOnes) {
  struct Case {
    std::string name;
    // The operation added meanwhile, which does not start.
    std::function<std::shared_ptr<Operation>(const std::shared_ptr<Operation>& gate)> unready;
  };
  const Case cases[] = {
      {"an added operation whose own rule says no",
       [](const std::shared_ptr<Operation>&) {
         auto operation = std::make_shared<Ruled>();
         operation->readyRule = [] { return false; };
         return std::static_pointer_cast<Operation>(operation);
       }},
      {"an added operation waiting for a dependency",
       [](const std::shared_ptr<Operation>& gate) {
         auto operation = std::make_shared<Ruled>();
         operation->addDependency(gate);
         return std::static_pointer_cast<Operation>(operation);
       }},
  };
  for (const Case& c : cases) {
    const bool failedBefore = HasFailure();
    finishesOrEnds(c.name, [&c] {
      auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
      auto gate = std::make_shared<Operation>();  // never finished
      auto heldOpen = std::make_shared<std::atomic<bool>>(false);
      auto held = ruledOn(queue, [heldOpen] { return heldOpen->load(); });
      // Answers yes when added, then, asked a last time before it starts,
      // waits for the other thread's addition and answers no.
      auto asks = std::make_shared<std::atomic<int>>(0);
      auto askedLast = std::make_shared<std::atomic<bool>>(false);
      auto added = std::make_shared<std::atomic<bool>>(false);
      auto taken = std::make_shared<Ruled>();
      taken->readyRule = [asks, askedLast, added] {
        if (++*asks == 1) return true;
        if (!askedLast->exchange(true)) (void)becomes([&] { return added->load(); });
        return false;
      };
      std::shared_ptr<Operation> addedMeanwhile;
      std::thread other([&] {
        ASSERT_TRUE(becomes([&] { return askedLast->load(); }));
        heldOpen->store(true);
        addedMeanwhile = c.unready(gate);
        queue->addOperation(addedMeanwhile);
        added->store(true);
      });
      queue->addOperation(taken);
      other.join();
      EXPECT_TRUE(becomes([&] { return held->runs.load() == 1; })) << "the held operation never started";
      EXPECT_EQ(taken->runs, 0);
      queue->cancelAllOperations();
      EXPECT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
      EXPECT_EQ(queue->operationCount(), 0);
    });
    if (HasFailure() && !failedBefore) ADD_FAILURE() << "in the case of " << c.name;
  }
}

// What a rule of the program's own throws.
struct RuleError {};

// Answers by the number of the ask: yes at the first, then `second` (a no
// or a throw), then yes.
std::shared_ptr<Ruled> answering(bool throwsSecond) {
  auto operation = std::make_shared<Ruled>();
  auto asks = std::make_shared<std::atomic<int>>(0);
  operation->readyRule = [asks, throwsSecond] {
    const int ask = ++*asks;
    if (ask == 2 && throwsSecond) throw RuleError{};
    return ask != 2;
  };
  return operation;
}

// Runs `count` operations on `queue` that each wait until all of them run at
// once: true when they did (the queue runs as many at once as its maximum).
bool runAtOnce(const std::shared_ptr<OperationQueue>& queue, int count) {
  class Together : public Operation {
   public:
    Together(std::atomic<int>& running, std::atomic<int>& met, int count)
        : running_(running), met_(met), count_(count) {}
    void main() override {
      ++running_;
      if (becomes([&] { return running_.load() >= count_; })) ++met_;
    }

   private:
    std::atomic<int>& running_;
    std::atomic<int>& met_;
    const int count_;
  };
  std::atomic<int> running = 0;
  std::atomic<int> met = 0;
  for (int i = 0; i < count; ++i) queue->addOperation(std::make_shared<Together>(running, met, count));
  return queue->waitUntilAllOperationsAreFinished(120s) && met == count;
}

// Blocks in `main()` until let go.
class Blocker : public Operation {
 public:
  void main() override {
    running = true;
    (void)becomes([&] { return released.load(); }, 120s);
  }
  std::atomic<bool> running = false;
  std::atomic<bool> released = false;
};

// A rule that throws where the queue asks it reaches the caller whose call
// made the look, and the queue loses nothing: the operations it took in that
// turn and did not start keep their places, its count and maximum stay
// right, and an operation whose first ask throws at `addOperation` is not
// added and may be added again.
TEST(OperationQueueConcurrencyTest, ARuleThatThrowsLeavesTheQueueWhole) {
  // Two ways to take, in one look, an operation that answers no at its last
  // ask and one that throws there, while another runs: the two may start
  // once it finishes, and the queue runs as many at once as its maximum.
  const struct {
    const char* name;
    std::int64_t maximum;
    // Queues both on `queue` (whose maximum is 1 and whose one place is
    // taken) and makes the look that throws.
    std::function<void(OperationQueue& queue, const std::shared_ptr<Ruled>& saysNo,
                       const std::shared_ptr<Ruled>& throws)>
        look;
  } takenInOneLook[] = {
      {"operations taken in a look raised by a new maximum", 3,
       [](OperationQueue& queue, const std::shared_ptr<Ruled>& saysNo, const std::shared_ptr<Ruled>& throws) {
         queue.addOperation(saysNo);
         queue.addOperation(throws);
         EXPECT_THROW(queue.setMaxConcurrentOperationCount(3), RuleError);
         EXPECT_EQ(queue.operationCount(), 3);
       }},
      {"operations made ready by a cancelled dependency the program starts", 4,
       [](OperationQueue& queue, const std::shared_ptr<Ruled>& saysNo, const std::shared_ptr<Ruled>& throws) {
         queue.setMaxConcurrentOperationCount(4);
         auto dependency = std::make_shared<Operation>();
         std::atomic<int> completions = 0;
         dependency->setCompletionBlock([&completions] { ++completions; });
         for (const auto& operation : {saysNo, throws}) {
           operation->addDependency(dependency);
           queue.addOperation(operation);
         }
         dependency->cancel();
         EXPECT_THROW(dependency->start(), RuleError);
         EXPECT_TRUE(dependency->isFinished());
         EXPECT_EQ(completions, 1) << "the completion block of the finish whose look threw";
       }},
  };
  for (const auto& c : takenInOneLook) {
    finishesOrEnds(c.name, [&c] {
      auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
      auto blocker = std::make_shared<Blocker>();
      queue->addOperation(blocker);
      ASSERT_TRUE(becomes([&] { return blocker->running.load(); }));
      auto saysNo = answering(false);
      auto throws = answering(true);
      c.look(*queue, saysNo, throws);
      blocker->released = true;
      ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
      EXPECT_EQ(saysNo->runs, 1);
      EXPECT_EQ(throws->runs, 1);
      EXPECT_TRUE(runAtOnce(queue, static_cast<int>(c.maximum))) << "the queue runs fewer at once than its maximum";
    });
  }
  finishesOrEnds("a rule asked as its dependency's finish is announced", [] {
    auto queue = OperationQueue::fromMaxConcurrentOperationCount(4);
    auto dependency = std::make_shared<Operation>();
    std::atomic<int> toldFinished = 0;
    dependency->addObserver("isFinished", [&toldFinished](Operation& o, std::string_view, bool prior) {
      if (!prior && o.isFinished()) ++toldFinished;
    });
    auto before = std::make_shared<Ruled>();
    auto throwsOnce = std::make_shared<Ruled>();
    auto after = std::make_shared<Ruled>();
    auto thrown = std::make_shared<std::atomic<bool>>(false);
    throwsOnce->readyRule = [thrown] {
      if (!thrown->exchange(true)) throw RuleError{};
      return true;
    };
    for (const auto& operation : {before, throwsOnce, after}) {
      operation->addDependency(dependency);
      queue->addOperation(operation);
    }
    EXPECT_THROW(dependency->start(), RuleError);
    EXPECT_EQ(toldFinished, 1);
    EXPECT_TRUE(after->isReady()) << "a dependent after the one that threw did not count the finish";
    ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
    for (const auto& operation : {before, throwsOnce, after}) EXPECT_EQ(operation->runs, 1);
  });
  finishesOrEnds("cancelAllOperations with a rule that throws as its operation is cancelled", [] {
    auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
    auto blocker = std::make_shared<Blocker>();
    queue->addOperation(blocker);
    ASSERT_TRUE(becomes([&] { return blocker->running.load(); }));
    auto throwsOnce = std::make_shared<Ruled>();
    auto asks = std::make_shared<std::atomic<int>>(0);
    throwsOnce->readyRule = [asks] {
      if (++*asks == 2) throw RuleError{};
      return true;
    };
    auto waiting = std::make_shared<Ruled>();
    queue->addOperation(throwsOnce);
    queue->addOperation(waiting);
    EXPECT_THROW(queue->cancelAllOperations(), RuleError);
    for (const auto& operation : std::vector<std::shared_ptr<Operation>>{throwsOnce, waiting, blocker}) {
      EXPECT_TRUE(operation->isCancelled());
    }
    blocker->released = true;
    ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
    EXPECT_TRUE(throwsOnce->isFinished());
    EXPECT_TRUE(waiting->isFinished());
  });
  finishesOrEnds("an operation whose first ask throws at addOperation", [] {
    auto queue = OperationQueue::fromMaxConcurrentOperationCount(2);
    auto operation = std::make_shared<Ruled>();
    auto throwing = std::make_shared<std::atomic<bool>>(true);
    operation->readyRule = [throwing] {
      if (throwing->load()) throw RuleError{};
      return true;
    };
    EXPECT_THROW(queue->addOperation(operation), RuleError);
    EXPECT_EQ(queue->operationCount(), 0);
    throwing->store(false);
    queue->addOperation(operation);  // not "already added"
    ASSERT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
    EXPECT_EQ(operation->runs, 1);
    EXPECT_TRUE(runAtOnce(queue, 2));
  });
}

// A `Blocker` ready once allowed, which announces it.
class GatedBlocker : public Blocker {
 public:
  [[nodiscard]] bool isReady() const override { return Operation::isReady() && allowed_; }
  void allow() {
    willChangeValueForKey("isReady");
    allowed_ = true;
    didChangeValueForKey("isReady");
  }

 private:
  std::atomic<bool> allowed_ = false;
};

// The answer of a rule the queue asked outside its lock stands only if no
// event came to the queue after the ask began. Here an operation taken to
// start reads its condition at its last ask, and answers "no" only after
// the condition turned to yes (unannounced) and another thread made an
// event whose look found a place free: an addition of a ready operation,
// the finish of a running one, or another operation announcing that it is
// ready. Nothing happens afterwards (what the event started keeps running),
// yet the taken operation is asked again and starts, at every maximum.
TEST(OperationQueueConcurrencyTest, AnEventWhileATakenOperationIsAskedALastTimeHasItAskedAgain) {
  enum class Event { addition, finish, announcement };
  const struct {
    const char* name;
    Event event;
  } events[] = {
      {"an addition of a ready operation", Event::addition},
      {"the finish of a running operation", Event::finish},
      {"another operation announcing that it is ready", Event::announcement},
  };
  for (const std::int64_t maximum : {std::int64_t{2}, std::int64_t{3}, OperationQueue::defaultMaxConcurrentOperationCount}) {
    for (const auto& [eventName, event] : events) {
      const std::string name = std::string(eventName) + " at maximum " + std::to_string(maximum);
      finishesOrEnds(name, [&name, event = event, maximum] {
        SCOPED_TRACE(name);
        auto queue = OperationQueue::create("throttled");
        queue->setMaxConcurrentOperationCount(maximum);
        // Runs until the end; for the finish, finishes as the event.
        auto running = std::make_shared<Blocker>();
        auto gated = std::make_shared<GatedBlocker>();
        if (event == Event::finish) {
          queue->addOperation(running);
          ASSERT_TRUE(becomes([&] { return running->running.load(); }));
        }
        if (event == Event::announcement) queue->addOperation(gated);
        // Yes when added; at its last ask it reads "closed", waits for the
        // event, and answers that; open from then on.
        auto open = std::make_shared<std::atomic<bool>>(false);
        auto asks = std::make_shared<std::atomic<int>>(0);
        auto askedLast = std::make_shared<std::atomic<bool>>(false);
        auto eventMade = std::make_shared<std::atomic<bool>>(false);
        auto taken = std::make_shared<Ruled>();
        taken->readyRule = [open, asks, askedLast, eventMade] {
          if (++*asks == 1) return true;
          const bool answer = open->load();
          if (!askedLast->exchange(true)) (void)becomes([&] { return eventMade->load(); });
          return answer;
        };
        std::thread other([&] {
          ASSERT_TRUE(becomes([&] { return askedLast->load(); }));
          open->store(true);
          switch (event) {
            case Event::addition:
              queue->addOperation(running);  // its look is over when this returns
              break;
            case Event::finish: {
              // Its completion block runs once the finish's look is over.
              auto looked = std::make_shared<std::atomic<bool>>(false);
              running->setCompletionBlock([looked] { looked->store(true); });
              running->released = true;
              EXPECT_TRUE(becomes([&] { return looked->load(); }));
              break;
            }
            case Event::announcement:
              gated->allow();  // its look is over when this returns
              break;
          }
          eventMade->store(true);
        });
        queue->addOperation(taken);
        other.join();
        EXPECT_TRUE(becomes([&] { return taken->runs.load() == 1; }, 20s)) << "the taken operation never started";
        if (taken->runs == 0) taken->cancel();  // lets the queue end
        running->released = true;
        gated->released = true;
        gated->allow();
        EXPECT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
        EXPECT_EQ(taken->runs, 1);
        EXPECT_EQ(queue->operationCount(), 0);
      });
    }
  }
}

// Every announcement of "isReady" by an operation of the queue asks its
// held operations again, also one that leaves its own operation not
// ready, and so does `addDependency()` on a queued operation (which
// announces it): a held operation whose rule turned to yes unannounced
// starts there.
TEST(OperationQueueConcurrencyTest, AnAnnouncementThatLeavesItsOperationNotReadyStillAsksTheHeldOnes) {
  struct Announcement {
    const char* name;
    void (*announce)(const std::shared_ptr<Work>& gated, const std::shared_ptr<Operation>& waiting);
  };
  const Announcement announcements[] = {
      {"an announcement of \"isReady\" by an operation still not ready",
       [](const std::shared_ptr<Work>& gated, const std::shared_ptr<Operation>&) {
         gated->willChangeValueForKey("isReady");
         gated->didChangeValueForKey("isReady");
       }},
      {"addDependency on a queued operation",
       [](const std::shared_ptr<Work>&, const std::shared_ptr<Operation>& waiting) {
         waiting->addDependency(std::make_shared<Operation>());
       }},
  };
  for (const std::int64_t maximum : {std::int64_t{1}, OperationQueue::defaultMaxConcurrentOperationCount}) {
    for (const Announcement& announcement : announcements) {
      const std::string name = std::string(announcement.name) + " at maximum " + std::to_string(maximum);
      finishesOrEnds(name, [&name, &announcement, maximum] {
        SCOPED_TRACE(name);
        auto queue = OperationQueue::create("held");
        queue->setMaxConcurrentOperationCount(maximum);
        Watch watch;
        auto gated = std::make_shared<Work>(watch, true, true);
        queue->addOperation(gated);
        auto gate = std::make_shared<Operation>();
        auto waiting = std::make_shared<Ruled>();
        waiting->addDependency(gate);
        queue->addOperation(waiting);
        auto open = std::make_shared<std::atomic<bool>>(false);
        auto held = ruledOn(queue, [open] { return open->load(); });
        open->store(true);  // unannounced
        announcement.announce(gated, waiting);
        EXPECT_TRUE(becomes([&] { return held->runs.load() == 1; })) << "the held operation never started";
        EXPECT_EQ(gated->runs, 0);
        EXPECT_EQ(waiting->runs, 0);
        queue->cancelAllOperations();
        EXPECT_TRUE(queue->waitUntilAllOperationsAreFinished(120s));
        EXPECT_EQ(queue->operationCount(), 0);
      });
    }
  }
}

}  // namespace
}  // namespace vantrel::operation_queue_concurrency_test
