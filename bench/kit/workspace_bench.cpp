// The shared workspace's questions a program asks in a loop, one call per
// iteration: the current application (the process's own, read once) and
// the frontmost one with no display to ask ($DISPLAY unset for the run),
// which answers at once. A call that reads /proc again, or starts a thread
// to ask a display there is none of, shows as tens of microseconds among
// nanoseconds.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "vantrel/platform/kit/workspace.h"

namespace {

void BM_WorkspaceCurrentApplication(benchmark::State& state) {
  const auto& workspace = vantrel::Workspace::shared();
  for (auto _ : state) benchmark::DoNotOptimize(workspace->currentApplication());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorkspaceCurrentApplication);

void BM_WorkspaceFrontmostApplicationWithoutADisplay(benchmark::State& state) {
  ::unsetenv("DISPLAY");
  const auto& workspace = vantrel::Workspace::shared();
  for (auto _ : state) benchmark::DoNotOptimize(workspace->frontmostApplication());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorkspaceFrontmostApplicationWithoutADisplay);

}  // namespace
