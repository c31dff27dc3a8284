#include "vantrel/platform/foundation/process/operating_system_version.h"

#include <atomic>
#include <mutex>

#include "vantrel/core/internal/fork_generation.h"

namespace vantrel {

namespace {

struct VersionState {
  VersionState() = default;
  VersionState(std::optional<OperatingSystemVersion> injected, std::int64_t reads) : injected(injected), reads(reads) {}

  std::mutex mutex;
  std::optional<OperatingSystemVersion> injected;
  std::atomic<std::int64_t> reads{0};
};

// Per process: a forked child's first use makes its own, which keeps the
// version a scope set in the parent when the parent's lock was free.
VersionState& versionState() {
  static constinit PerProcess<VersionState> state;
  return state.get([](VersionState* parents) {
    if (parents == nullptr) return VersionState();
    const std::int64_t reads = parents->reads.load(std::memory_order_relaxed);  // whole, lock or not
    if (!parents->mutex.try_lock()) return VersionState(std::nullopt, reads);
    std::lock_guard adopted(parents->mutex, std::adopt_lock);
    return VersionState(parents->injected, reads);
  });
}

constexpr OperatingSystemVersion kDefaultVersion{10, 13, 0};

}  // namespace

OperatingSystemVersion operatingSystemVersion() {
  auto& state = versionState();
  state.reads.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard lock(state.mutex);
  return state.injected.value_or(kDefaultVersion);
}

bool isOperatingSystemAtLeast(const OperatingSystemVersion& version) {
  return operatingSystemVersion() >= version;
}

namespace foundation_internal {

ScopedOperatingSystemVersion::ScopedOperatingSystemVersion(OperatingSystemVersion version) {
  auto& state = versionState();
  std::lock_guard lock(state.mutex);
  previous_ = state.injected;
  state.injected = version;
  readsAtStart_ = state.reads.load(std::memory_order_relaxed);
}

ScopedOperatingSystemVersion::~ScopedOperatingSystemVersion() {
  auto& state = versionState();
  std::lock_guard lock(state.mutex);
  state.injected = previous_;
}

std::int64_t ScopedOperatingSystemVersion::reads() const {
  return versionState().reads.load(std::memory_order_relaxed) - readsAtStart_;
}

}  // namespace foundation_internal

}  // namespace vantrel
