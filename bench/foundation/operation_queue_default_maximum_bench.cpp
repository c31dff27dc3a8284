// Trivial operations through an operation queue at its default maximum
// (a program that never sets one) beside the same at a maximum of 8: the
// default costs what the maximum it stands for costs. `Arg` is the maximum,
// -1 for the default; N operations added, then waited for, on a queue
// made once. CPU time is the process's (every thread's); items/s is per
// second of it.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "vantrel/platform/foundation/operations/operation_queue.h"

namespace {

class Trivial : public vantrel::Operation {
 public:
  explicit Trivial(std::atomic<std::int64_t>& runs) : runs_(runs) {}
  void main() override { runs_.fetch_add(1, std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t>& runs_;
};

constexpr std::int64_t kOperations = 10000;

void BM_OperationQueueMaximum(benchmark::State& state) {
  auto queue = vantrel::OperationQueue::create("bench");
  if (state.range(0) != vantrel::OperationQueue::defaultMaxConcurrentOperationCount) {
    queue->setMaxConcurrentOperationCount(state.range(0));
  }
  std::atomic<std::int64_t> runs = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kOperations; ++i) queue->addOperation(std::make_shared<Trivial>(runs));
    queue->waitUntilAllOperationsAreFinished();
  }
  if (runs.load() != static_cast<std::int64_t>(state.iterations()) * kOperations) {
    state.SkipWithError("an operation did not run exactly once");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kOperations);
}
BENCHMARK(BM_OperationQueueMaximum)
    ->ArgName("maximum")
    ->Arg(vantrel::OperationQueue::defaultMaxConcurrentOperationCount)
    ->Arg(8)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
