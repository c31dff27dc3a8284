// The system calls of the foundation calls a program makes in a loop,
// counted under strace (tests/support/system_call_count.h): an operation
// queue at its default maximum asks the kernel only for the wake-ups of its
// threads (futex), as at a maximum the program set, and a CSV logger's
// `log` makes no call per line but the writes of its lines.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/system_call_count.h"
#include "vantrel/foundation/logs/csv_logger.h"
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

// `count` trivial operations through `queue`, in the shape of `use`.
void runOperations(OperationQueue& queue, const QueueUse& use, int count) {
  std::atomic<std::int64_t> runs{0};
  std::atomic<std::int64_t> completions{0};
  std::shared_ptr<Operation> last;
  for (int i = 0; i < count; ++i) {
    auto operation = std::make_shared<Trivial>(runs);
    if (use.shape == Shape::withCompletionBlocks) {
      operation->setCompletionBlock([&completions] { completions.fetch_add(1); });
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (completions.load() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    EXPECT_EQ(completions.load(), count);
  }
}

class OperationQueueSystemCalls : public ::testing::TestWithParam<QueueUse> {};

TEST_P(OperationQueueSystemCalls, OnlyWakeUpsPerOperation) {
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  const QueueUse& use = GetParam();
  if (const int rounds = testing::systemCallRounds()) {
    auto queue = OperationQueue::create("trivial");
    if (use.maximum != OperationQueue::defaultMaxConcurrentOperationCount) {
      queue->setMaxConcurrentOperationCount(use.maximum);
    }
    // The threads a burst of operations starts, in both counted runs.
    runOperations(*queue, use, 1000);
    runOperations(*queue, use, rounds);
    return;
  }
  const auto calls = testing::systemCallsPerCall(testing::currentTestName(), 200, 2200);
  ASSERT_TRUE(calls.available) << calls.why;
  // Besides the wake-ups, only what a thread's start makes (the tracer
  // slows every call, and the pool may add a thread when work waited a
  // while), and the heap's own calls: never a look at a file.
  EXPECT_LT(calls.totalExcept({"futex", "clone", "clone3", "rseq", "set_robust_list", "rt_sigprocmask", "mmap",
                               "mprotect", "munmap", "madvise", "brk"}),
            0.01)
      << calls.describe();
  EXPECT_LT(calls.of("clone") + calls.of("clone3"), 0.01) << calls.describe();
  EXPECT_LT(calls.of("futex"), use.futexPerOperation) << calls.describe();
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

// A line logged is written with the lines beside it: no call per line opens,
// examines or locks the file, and no line takes more than one write.
TEST(CsvLoggerSystemCalls, LogMakesOnlyTheWritesOfItsLines) {
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  if (const int rounds = testing::systemCallRounds()) {
    testing::TemporaryDirectory folder;
    auto logger = CsvLogger::createWithLogFileUrl(
        "counted", URL::fileURLWithPath((folder.path() / "counted.log").string(), false));
    for (int i = 0; i < rounds; ++i) logger->log({"step", std::to_string(i), "done"});
    EXPECT_TRUE(logger->flush(std::chrono::minutes(2)));
    return;
  }
  const auto calls = testing::systemCallsPerCall(testing::currentTestName(), 1000, 6000);
  ASSERT_TRUE(calls.available) << calls.why;
  EXPECT_LE(calls.of("write") + calls.of("pwrite64") + calls.of("writev"), 1.0) << calls.describe();
  EXPECT_LT(calls.totalExcept({"futex", "write", "pwrite64", "writev"}), 0.01) << calls.describe();
}

}  // namespace
}  // namespace vantrel::foundation_system_calls_test
