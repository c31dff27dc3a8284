// The system calls of the foundation calls a program makes in a loop,
// counted under strace (tests/support/system_call_count.h): an operation
// queue at its default maximum asks the kernel only for the wake-ups of its
// threads (futex), as at a maximum the program set, and the lines a CSV
// logger's `log` is given share the writer's writes, with no call per line.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/system_call_count.h"
#include "vantrel/core/internal/processor_count.h"
#include "vantrel/foundation/logs/csv_logger.h"
#include "vantrel/foundation/logs/internal/log_file_writer.h"
#include "vantrel/platform/foundation/operations/operation_queue.h"

namespace vantrel::foundation_system_calls_test {
namespace {

class Trivial : public Operation {
 public:
  explicit Trivial(std::atomic<std::int64_t>& runs) : runs_(runs) {}
  void main() override { runs_.fetch_add(1, std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t>& runs_;
};

enum class Shape { addAllThenWait, withCompletionBlocks, chain, waitForEach };

struct QueueUse {
  const char* name;
  std::int64_t maximum;  // OperationQueue::defaultMaxConcurrentOperationCount: never set
  Shape shape;
  // The wake-ups the work needs: a queue's threads waking one another and
  // meeting on its lock (some 3 to 5 a trivial operation, more on a loaded
  // machine), and for an operation waited for alone, a round trip to a
  // worker and back (the waits and wakes of both sides, some 7 to 8).
  double futexPerOperation;
};
void PrintTo(const QueueUse& use, std::ostream* out) { *out << use.name; }

// The completion blocks of a run, counted; the last one wakes the run,
// which waits for it asleep: a loop giving up its turn until they are done
// would make a call each time round, as many as the blocks kept it waiting.
struct Completions {
  explicit Completions(std::int64_t expected) : expected(expected) {}
  const std::int64_t expected;
  std::atomic<std::int64_t> count{0};
  std::mutex mutex;
  std::condition_variable allDone;
};

// `count` trivial operations through `queue`, in the shape of `use`.
void runOperations(OperationQueue& queue, const QueueUse& use, int count) {
  std::atomic<std::int64_t> runs{0};
  // Held by the blocks too: the last one may still be waking the run as it returns.
  const auto completions = std::make_shared<Completions>(count);
  std::shared_ptr<Operation> last;
  for (int i = 0; i < count; ++i) {
    auto operation = std::make_shared<Trivial>(runs);
    if (use.shape == Shape::withCompletionBlocks) {
      operation->setCompletionBlock([completions] {
        if (completions->count.fetch_add(1) + 1 < completions->expected) return;
        std::lock_guard lock(completions->mutex);
        completions->allDone.notify_all();
      });
    }
    if (use.shape == Shape::chain && last) operation->addDependency(last);
    queue.addOperation(operation);
    if (use.shape == Shape::waitForEach) queue.waitUntilAllOperationsAreFinished();
    if (use.shape == Shape::chain) last = std::move(operation);
  }
  queue.waitUntilAllOperationsAreFinished();
  last.reset();
  EXPECT_EQ(runs.load(), count);
  if (use.shape == Shape::withCompletionBlocks) {
    // A completion block runs after its operation's finish is counted.
    std::unique_lock lock(completions->mutex);
    completions->allDone.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::seconds(60),
                                    [&] { return completions->count.load() >= count; });
    EXPECT_EQ(completions->count.load(), count);
  }
}

class OperationQueueSystemCalls : public ::testing::TestWithParam<QueueUse> {};

// A counted run adds a burst of operations before its rounds, so that the
// threads a burst starts are there in both runs.
constexpr int kBurst = 1000;
constexpr int kFewer = 200;
constexpr int kMore = 2200;

TEST_P(OperationQueueSystemCalls, OnlyWakeUpsPerOperation) {
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  const QueueUse& use = GetParam();
  if (const int rounds = testing::systemCallRounds()) {
    auto queue = OperationQueue::create("trivial");
    if (use.maximum != OperationQueue::defaultMaxConcurrentOperationCount) {
      queue->setMaxConcurrentOperationCount(use.maximum);
    }
    runOperations(*queue, use, kBurst);
    runOperations(*queue, use, rounds);
    return;
  }
  const auto calls = testing::systemCallsPerCall(testing::currentTestName(), kFewer, kMore);
  ASSERT_TRUE(calls.available) << calls.why;
  // Besides the wake-ups, only what a thread's start makes, and the heap's
  // own calls: never a look at a file.
  EXPECT_LT(calls.totalExcept({"futex", "clone", "clone3", "rseq", "set_robust_list", "rt_sigprocmask", "mmap",
                               "mprotect", "munmap", "madvise", "brk"}),
            0.01)
      << calls.describe();
  // The pool starts a thread when work finds none free, up to twice the
  // processors (at least 8) and its supervisor, then one more each time
  // work waited 10 ms with every thread busy (a loaded machine, the tracer
  // slowing every call). How many of those the burst already started
  // depends on the timing, so they are bounded as what a run may start
  // whatever the timing: a thread per operation is thousands.
  const double threads = std::max(8u, 2 * processorCount()) + 1 + calls.seconds / 0.010;
  EXPECT_LE(static_cast<double>(calls.added({"clone", "clone3"})), threads) << calls.describe();
  // How often the threads meet on a lock or wait for one another depends on
  // the scheduler, and two runs differ: the wake-ups are counted over the
  // longer run's operations, not as the difference of two such counts.
  EXPECT_LT(static_cast<double>(calls.inLongerRun({"futex"})) / (kBurst + kMore), use.futexPerOperation)
      << calls.describe();
}

constexpr std::int64_t kDefault = OperationQueue::defaultMaxConcurrentOperationCount;

INSTANTIATE_TEST_SUITE_P(
    Uses, OperationQueueSystemCalls,
    ::testing::Values(QueueUse{"DefaultMaximumAddAllThenWait", kDefault, Shape::addAllThenWait, 8},
                      QueueUse{"DefaultMaximumCompletionBlocks", kDefault, Shape::withCompletionBlocks, 8},
                      QueueUse{"DefaultMaximumChain", kDefault, Shape::chain, 8},
                      QueueUse{"DefaultMaximumWaitForEach", kDefault, Shape::waitForEach, 16},
                      QueueUse{"MaximumOfEightAddAllThenWait", 8, Shape::addAllThenWait, 8},
                      QueueUse{"MaximumOfEightWaitForEach", 8, Shape::waitForEach, 16}),
    [](const ::testing::TestParamInfo<QueueUse>& info) { return std::string(info.param.name); });

// The writer's first batch on a file it has not written to reads the
// file's tail, and the test hook runs on the writing thread just before
// that read (the batch already taken): the counted run holds the batch
// there, with its one line, until all the other lines are logged, so they
// all wait for the writer's next batch.
struct FirstBatchHold {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  bool released = false;
};

// Never destroyed: the writer's thread may still be in the hook at exit.
FirstBatchHold& firstBatchHold() {
  static auto* const hold = new FirstBatchHold;
  return *hold;
}

void holdTheFirstBatch(int, std::int64_t) {
  FirstBatchHold& hold = firstBatchHold();
  std::unique_lock lock(hold.mutex);
  if (hold.held) return;  // a read after the first
  hold.held = true;
  hold.changed.notify_all();
  hold.changed.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::seconds(60),
                          [&] { return hold.released; });
}

// A line logged is written with the lines beside it: no call per line opens,
// examines or locks the file, and the lines logged while the writer is busy
// share its next write.
//
// How many batches the lines make depends on when the writer's thread comes
// round, which no scheduler promises (each batch takes the file's lock and
// gives it back, looks at the file's size and its last bytes, and asks
// where its write ended: five calls besides its write). So the counted run
// fixes the batches: the first holds the first line alone, and every other
// line is logged while the writer is held in it, so they make the second.
// Both runs make those two batches, and only the lines differ: a call per
// line, or a line that needs a batch or a write of its own, shows whatever
// the timing.
TEST(CsvLoggerSystemCalls, LogMakesOnlyTheWritesOfItsLines) {
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  if (const int rounds = testing::systemCallRounds()) {
    testing::TemporaryDirectory folder;
    const auto path = folder.path() / "counted.log";
    std::ofstream(path) << "begun\n";  // not the writer's: its first batch reads the tail
    auto logger = CsvLogger::createWithLogFileUrl("counted", URL::fileURLWithPath(path.string(), false));
    FirstBatchHold& hold = firstBatchHold();
    foundation_internal::LogFileWriter::setLookReadHookForTesting(holdTheFirstBatch);
    logger->log({"step", "0", "done"});
    {
      std::unique_lock lock(hold.mutex);
      ASSERT_TRUE(hold.changed.wait_until(lock, std::chrono::steady_clock::now() + std::chrono::seconds(60),
                                          [&] { return hold.held; }));
    }
    for (int i = 1; i < rounds; ++i) logger->log({"step", std::to_string(i), "done"});
    {
      std::lock_guard lock(hold.mutex);
      hold.released = true;
    }
    hold.changed.notify_all();
    EXPECT_TRUE(logger->flush(std::chrono::minutes(2)));
    foundation_internal::LogFileWriter::setLookReadHookForTesting(nullptr);
    return;
  }
  const auto calls = testing::systemCallsPerCall(testing::currentTestName(), 1000, 6000);
  ASSERT_TRUE(calls.available) << calls.why;
  // Besides the wake-ups of the writer's thread and the logging one
  // (futex), only what the program does on a clock (its dates' time zone
  // looked at once a second) and at exit (the writer's thread may close
  // the file after the last line, or the process ends first).
  EXPECT_LT(calls.of("write") + calls.of("pwrite64") + calls.of("writev"), 0.01) << calls.describe();
  EXPECT_LT(calls.totalExcept({"futex"}) - calls.timeZoneLooksPerRound(), 0.01) << calls.describe();
}

}  // namespace
}  // namespace vantrel::foundation_system_calls_test
