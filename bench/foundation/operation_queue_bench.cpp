// Operations per second through one operation queue: N small operations
// (each bumps a counter) added at once to a queue that runs at most 4 at a
// time, then waited for. The cost of adding, starting and finishing one
// operation should not depend on how many wait beside it, so items/s stays
// about the same from 1,000 to 16,000.
//
// The shapes most programs have: 2,000 operations queued 10 at a time (10
// added, then waited for, again and again), and a chain of 1,000 in which
// each depends on the one before, all queued, waited for and let go of.
//
// Two shapes of dependencies, whose items/s should stay about the same from
// 1,000 to 20,000 as well:
//   - one operation that depends on N others, all queued and waited for
//     (each finish tells the one dependent; its readiness is a count);
//   - N operations that each depend on one shared operation, all queued
//     and waited for, then let go of (each takes its observer off the
//     shared one); with `kept` 0 the program keeps none, so each goes as it
//     finishes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "vantrel/platform/foundation/operations/operation_queue.h"

namespace {

class Small : public vantrel::Operation {
 public:
  explicit Small(std::atomic<std::int64_t>& runs) : runs_(runs) {}
  void main() override { runs_.fetch_add(1, std::memory_order_relaxed); }

 private:
  std::atomic<std::int64_t>& runs_;
};

void BM_OperationQueueAddAllThenWait(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::atomic<std::int64_t> runs = 0;
  for (auto _ : state) {
    auto queue = vantrel::OperationQueue::fromMaxConcurrentOperationCount(4);
    std::vector<std::shared_ptr<vantrel::Operation>> operations;
    operations.reserve(count);
    for (std::size_t i = 0; i < count; ++i) operations.push_back(std::make_shared<Small>(runs));
    for (const auto& operation : operations) queue->addOperation(operation);
    queue->waitUntilAllOperationsAreFinished();
  }
  if (runs.load() != static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count)) {
    state.SkipWithError("an operation did not run exactly once");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_OperationQueueAddAllThenWait)->Arg(1000)->Arg(4000)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OperationQueueTenAtATime(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kBatch = 10;
  std::atomic<std::int64_t> runs = 0;
  for (auto _ : state) {
    auto queue = vantrel::OperationQueue::fromMaxConcurrentOperationCount(4);
    for (std::size_t done = 0; done < count; done += kBatch) {
      for (std::size_t i = 0; i < kBatch; ++i) queue->addOperation(std::make_shared<Small>(runs));
      queue->waitUntilAllOperationsAreFinished();
    }
  }
  if (runs.load() != static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count)) {
    state.SkipWithError("an operation did not run exactly once");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_OperationQueueTenAtATime)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OperationQueueChain(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::atomic<std::int64_t> runs = 0;
  for (auto _ : state) {
    auto queue = vantrel::OperationQueue::fromMaxConcurrentOperationCount(4);
    std::shared_ptr<vantrel::Operation> last;
    for (std::size_t i = 0; i < count; ++i) {
      auto operation = std::make_shared<Small>(runs);
      if (last) operation->addDependency(last);
      queue->addOperation(operation);
      last = std::move(operation);
    }
    queue->waitUntilAllOperationsAreFinished();
    last.reset();
  }
  if (runs.load() != static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count)) {
    state.SkipWithError("an operation did not run exactly once");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count));
}
BENCHMARK(BM_OperationQueueChain)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OperationQueueOneDependsOnMany(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::atomic<std::int64_t> runs = 0;
  for (auto _ : state) {
    auto queue = vantrel::OperationQueue::fromMaxConcurrentOperationCount(4);
    auto last = std::make_shared<Small>(runs);
    std::vector<std::shared_ptr<vantrel::Operation>> operations;
    operations.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      operations.push_back(std::make_shared<Small>(runs));
      last->addDependency(operations.back());
    }
    queue->addOperation(last);
    for (const auto& operation : operations) queue->addOperation(operation);
    queue->waitUntilAllOperationsAreFinished();
  }
  if (runs.load() != static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count + 1)) {
    state.SkipWithError("an operation did not run exactly once");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count));
  state.SetLabel("items: dependencies");
}
BENCHMARK(BM_OperationQueueOneDependsOnMany)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OperationQueueManyDependOnOne(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const bool kept = state.range(1) != 0;
  std::atomic<std::int64_t> runs = 0;
  for (auto _ : state) {
    auto queue = vantrel::OperationQueue::fromMaxConcurrentOperationCount(4);
    auto shared = std::make_shared<Small>(runs);
    std::vector<std::shared_ptr<vantrel::Operation>> operations;
    if (kept) operations.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      auto operation = std::make_shared<Small>(runs);
      operation->addDependency(shared);
      queue->addOperation(operation);
      if (kept) operations.push_back(std::move(operation));
    }
    queue->addOperation(shared);
    shared.reset();
    queue->waitUntilAllOperationsAreFinished();
    operations.clear();
  }
  if (runs.load() != static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count + 1)) {
    state.SkipWithError("an operation did not run exactly once");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(count));
  state.SetLabel("items: dependents");
}
BENCHMARK(BM_OperationQueueManyDependOnOne)
    ->ArgNames({"count", "kept"})
    ->Args({1000, 1})
    ->Args({20000, 1})
    ->Args({1000, 0})
    ->Args({20000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
