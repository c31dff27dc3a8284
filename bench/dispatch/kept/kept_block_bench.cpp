// Serial `async` of small blocks from one thread: the program's own blocks,
// and blocks a plugin queues (their code is the plugin's, which the runtime
// keeps loaded while it holds them), also with forty plugins loaded at once,
// each holding a block (the first plugin's blocks, and the fortieth's). One
// iteration queues kBlocks blocks and waits for the last one. Linked with the shared libraries, as installed
// programs are; scripts/bench-side-by-side.sh runs it side by side with a
// build of an earlier commit.
#include <dlfcn.h>

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "vantrel/platform/dispatch/dispatch_queue.h"
#include "vantrel/platform/dispatch/dispatch_semaphore.h"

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

// Copies of the benchmark's plugin, each a shared object of its own, loaded
// from a temporary folder; closed and removed when this goes.
class LoadedCopies {
 public:
  explicit LoadedCopies(int count) {
    char folder[] = "/tmp/vantrel-kept-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return;
    folder_ = folder;
    for (int i = 0; i < count; ++i) {
      const auto path = folder_ / ("bench_plugin_" + std::to_string(i + 1) + ".so");
      std::error_code error;
      if (!std::filesystem::copy_file(VANTREL_BENCH_PLUGIN, path, error)) return;
      void* plugin = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (plugin == nullptr) return;
      plugins_.push_back(plugin);
      auto async = reinterpret_cast<PluginAsync>(::dlsym(plugin, "benchPluginAsync"));
      if (async == nullptr) return;
      asyncs_.push_back(async);
    }
  }
  ~LoadedCopies() {
    for (void* plugin : plugins_) ::dlclose(plugin);
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
  }
  LoadedCopies(const LoadedCopies&) = delete;
  LoadedCopies& operator=(const LoadedCopies&) = delete;

  [[nodiscard]] const std::vector<PluginAsync>& asyncs() const { return asyncs_; }

 private:
  std::filesystem::path folder_;
  std::vector<void*> plugins_;
  std::vector<PluginAsync> asyncs_;
};

// Forty plugins loaded, each holding a block (queued behind a closed gate)
// while the blocks of the plugin numbered by the argument run as above: the
// same cost for the first and the fortieth.
void BM_SerialAsyncPluginBlocksFortyLoaded(benchmark::State& state) {
  constexpr int kPlugins = 40;
  std::uint64_t held = 0;
  std::uint64_t counter = 0;
  auto gate = vantrel::DispatchQueue::create("gate");
  auto queue = vantrel::DispatchQueue::create("bench");
  {
    LoadedCopies copies(kPlugins);
    if (copies.asyncs().size() != static_cast<std::size_t>(kPlugins)) {
      state.SkipWithError("cannot load forty copies of the benchmark's plugin");
      return;
    }
    auto open = std::make_shared<vantrel::DispatchSemaphore>(0);
    gate->async([open] { open->wait(); });
    for (const auto& async : copies.asyncs()) async(*gate, held, 1);
    const PluginAsync measured = copies.asyncs()[static_cast<std::size_t>(state.range(0)) - 1];
    for (auto _ : state) {
      measured(*queue, counter, kBlocks);
      queue->sync([] {});
    }
    open->signal();
    gate->sync([] {});
  }
  if (held != kPlugins || counter != static_cast<std::uint64_t>(state.iterations()) * kBlocks) {
    state.SkipWithError("a block was lost");
  }
  state.SetItemsProcessed(state.iterations() * kBlocks);
}
BENCHMARK(BM_SerialAsyncPluginBlocksFortyLoaded)
    ->ArgName("plugin")
    ->Arg(1)
    ->Arg(40)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
