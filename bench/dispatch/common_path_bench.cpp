// The dispatch calls a program makes in a loop, one call per iteration, on
// the benchmark's thread (the program's main thread) unless named: each is
// work in user space, so a call that asks the kernel anything (which thread
// it is on, a wake-up already owed) shows as microseconds among nanoseconds.
//
//   - `sync` onto an idle serial queue, from the main thread and from
//     another (the block runs on the caller's thread);
//   - `DispatchQueue::isCurrent(main)` and `RunLoop::current()`;
//   - blocks posted to the main queue, `Arg` of them before each drain: the
//     cost of a post, and of its share of the main thread's wake-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "vantrel/core/thread.h"
#include "vantrel/platform/dispatch/dispatch_queue.h"
#include "vantrel/platform/dispatch/run_loop.h"

namespace {

void BM_CommonSerialSync(benchmark::State& state) {
  auto queue = vantrel::DispatchQueue::create("bench");
  int value = 0;
  for (auto _ : state) queue->sync([&] { ++value; });
  benchmark::DoNotOptimize(value);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommonSerialSync);

// The same from a thread of the program's own, timed by that thread.
void BM_CommonSerialSyncOnAnotherThread(benchmark::State& state) {
  constexpr int kCalls = 200000;
  auto queue = vantrel::DispatchQueue::create("bench");
  for (auto _ : state) {
    double seconds = 0;
    std::thread([&] {
      int value = 0;
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kCalls; ++i) queue->sync([&] { ++value; });
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      benchmark::DoNotOptimize(value);
    }).join();
    state.SetIterationTime(seconds / kCalls);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommonSerialSyncOnAnotherThread)->UseManualTime()->Iterations(5);

void BM_CommonIsMainThread(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vantrel::isMainThread());
}
BENCHMARK(BM_CommonIsMainThread);

void BM_CommonIsCurrentMain(benchmark::State& state) {
  const auto main = vantrel::DispatchQueue::main();
  for (auto _ : state) benchmark::DoNotOptimize(vantrel::DispatchQueue::isCurrent(*main));
}
BENCHMARK(BM_CommonIsCurrentMain);

void BM_CommonRunLoopCurrent(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(vantrel::RunLoop::current());
}
BENCHMARK(BM_CommonRunLoopCurrent);

void BM_CommonMainQueuePosts(benchmark::State& state) {
  const auto perDrain = state.range(0);
  const auto main = vantrel::DispatchQueue::main();
  std::int64_t ran = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < perDrain; ++i) main->async([&ran] { ++ran; });
    vantrel::DispatchQueue::drainMain();
  }
  if (ran != state.iterations() * perDrain) state.SkipWithError("a block was lost or ran twice");
  state.SetItemsProcessed(state.iterations() * perDrain);
  state.SetLabel("items: blocks");
}
BENCHMARK(BM_CommonMainQueuePosts)->Arg(1)->Arg(100)->Arg(20000);

}  // namespace
