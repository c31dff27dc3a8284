#include "vantrel/platform/foundation/bundles/internal/loaded_bundles.h"

#include <algorithm>
#include <mutex>

#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/platform/foundation/bundles/bundle.h"

namespace vantrel {
namespace foundation_internal {
namespace {

struct LoadedPaths {
  LoadedPaths() = default;
  explicit LoadedPaths(const std::vector<std::string>& loaded) : carried(loaded) {}

  std::mutex mutex;
  Carried<std::vector<std::string>> carried;  // the paths, in the order loaded
};

// Per process: a forked child's first use makes its own, which keeps the
// parent's list.
LoadedPaths& loaded() {
  // Never destroyed: bundles may be looked up during exit.
  static constinit PerProcess<LoadedPaths> instance;
  return instance.getCarrying();
}

}  // namespace

void noteLoadedBundlePath(const std::string& path) {
  auto& state = loaded();
  std::lock_guard lock(state.mutex);
  const std::vector<std::string>& paths = *state.carried;
  if (std::find(paths.begin(), paths.end(), path) != paths.end()) return;
  state.carried.change([&path](std::vector<std::string>& list) { list.push_back(path); });
}

std::vector<std::string> loadedBundlePaths() {
  auto& state = loaded();
  std::lock_guard lock(state.mutex);
  return *state.carried;
}

}  // namespace foundation_internal

std::vector<std::shared_ptr<Bundle>> Bundle::allBundles() {
  std::vector<std::shared_ptr<Bundle>> bundles{main()};
  for (const auto& path : foundation_internal::loadedBundlePaths()) {
    if (path == bundles.front()->bundlePath()) continue;
    // A folder removed since it was loaded is passed over.
    if (auto bundle = bundleWithPath(path)) bundles.push_back(std::move(bundle));
  }
  return bundles;
}

std::shared_ptr<Bundle> Bundle::bundleWithIdentifier(std::string_view identifier) {
  for (auto& bundle : allBundles()) {
    if (bundle->bundleIdentifier() == identifier) return bundle;
  }
  return nullptr;
}

}  // namespace vantrel
