// Serial `async` of small blocks from one thread: the program's own blocks,
// and blocks a plugin queues (their code is the plugin's, which the runtime
// keeps loaded while it holds them). One iteration queues kBlocks blocks and
// waits for the last one. Linked with the shared libraries, as installed
// programs are; scripts/bench-side-by-side.sh runs it side by side with a
// build of an earlier commit.
#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "vantrel/platform/dispatch/dispatch_queue.h"

namespace {

constexpr int kBlocks = 10000;

using PluginAsync = void (*)(vantrel::DispatchQueue&, std::uint64_t&, int);

void BM_SerialAsyncOwnBlocks(benchmark::State& state) {
  auto queue = vantrel::DispatchQueue::create("bench");
  std::uint64_t counter = 0;  // touched by the queue's blocks only
  for (auto _ : state) {
    for (int i = 0; i < kBlocks; ++i) queue->async([&counter] { ++counter; });
    queue->sync([] {});
  }
  if (counter != static_cast<std::uint64_t>(state.iterations()) * kBlocks) state.SkipWithError("a block was lost");
  state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_SerialAsyncOwnBlocks)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_SerialAsyncPluginBlocks(benchmark::State& state) {
  void* plugin = ::dlopen(VANTREL_BENCH_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  auto async = plugin != nullptr ? reinterpret_cast<PluginAsync>(::dlsym(plugin, "benchPluginAsync")) : nullptr;
  if (async == nullptr) {
    state.SkipWithError("cannot load the benchmark's plugin");
    return;
  }
  auto queue = vantrel::DispatchQueue::create("bench");
  std::uint64_t counter = 0;
  for (auto _ : state) {
    async(*queue, counter, kBlocks);
    queue->sync([] {});
  }
  if (counter != static_cast<std::uint64_t>(state.iterations()) * kBlocks) state.SkipWithError("a block was lost");
  state.SetItemsProcessed(state.iterations() * kBlocks);
  ::dlclose(plugin);
}
BENCHMARK(BM_SerialAsyncPluginBlocks)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
