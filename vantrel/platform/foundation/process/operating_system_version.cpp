#include "vantrel/platform/foundation/process/operating_system_version.h"

#include <atomic>
#include <mutex>

#include "vantrel/core/internal/fork_generation.h"

namespace vantrel {

namespace {

struct VersionState {
  VersionState() = default;
  VersionState(const std::optional<OperatingSystemVersion>& injected, std::int64_t reads)
      : carried(injected), reads(reads) {}

  std::mutex mutex;
  Carried<std::optional<OperatingSystemVersion>> carried;  // the version a scope set
  std::atomic<std::int64_t> reads{0};
};

// Per process: a forked child's first use makes its own, which keeps the
// version a scope set in the parent, and its count of reads.
VersionState& versionState() {
  static constinit PerProcess<VersionState> state;
  return state.get([](VersionState* parents) {
    if (parents == nullptr) return VersionState();
    return VersionState(parents->carried.shown(), parents->reads.load(std::memory_order_relaxed));
  });
}

constexpr OperatingSystemVersion kDefaultVersion{10, 13, 0};

}  // namespace

OperatingSystemVersion operatingSystemVersion() {
  auto& state = versionState();
  state.reads.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard lock(state.mutex);
  return state.carried->value_or(kDefaultVersion);
}

bool isOperatingSystemAtLeast(const OperatingSystemVersion& version) {
  return operatingSystemVersion() >= version;
}

namespace foundation_internal {

ScopedOperatingSystemVersion::ScopedOperatingSystemVersion(OperatingSystemVersion version) {
  auto& state = versionState();
  std::lock_guard lock(state.mutex);
  previous_ = *state.carried;
  state.carried.set(version);
  readsAtStart_ = state.reads.load(std::memory_order_relaxed);
}

ScopedOperatingSystemVersion::~ScopedOperatingSystemVersion() {
  auto& state = versionState();
  std::lock_guard lock(state.mutex);
  state.carried.set(previous_);
}

std::int64_t ScopedOperatingSystemVersion::reads() const {
  return versionState().reads.load(std::memory_order_relaxed) - readsAtStart_;
}

}  // namespace foundation_internal

}  // namespace vantrel
