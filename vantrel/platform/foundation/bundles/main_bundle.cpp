#include "vantrel/platform/foundation/bundles/main_bundle.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <string_view>
#include <vector>

#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/json/json.h"
#include "vantrel/platform/foundation/bundles/internal/info_json.h"
#include "vantrel/platform/foundation/bundles/internal/main_bundle_registrations.h"
#include "vantrel/platform/posix/read_file.h"

namespace vantrel {
namespace foundation_internal {

std::optional<std::string> infoJsonText(std::string_view json, std::string_view key) {
  try {
    return Json::fromData(json, JsonReadingOptions{})[key].string();
  } catch (const JsonReadError&) {
    return std::nullopt;
  }
}

}  // namespace foundation_internal

namespace {

struct Registration {
  Registration() = default;
  explicit Registration(const std::optional<std::string>& registered) : carried(registered) {}

  std::mutex mutex;
  Carried<std::optional<std::string>> carried;  // the identifier registered
};

// Per process: a forked child's first use makes its own, which keeps the
// identifier registered in the parent.
Registration& registration() {
  static constinit PerProcess<Registration> state;  // never destroyed: read by exit-time logging
  return state.getCarrying();
}

// Counted after each registration has taken effect.
constinit std::atomic<std::uint64_t> gRegistrations{0};

}  // namespace

std::uint64_t foundation_internal::mainBundleRegistrations() noexcept {
  return gRegistrations.load(std::memory_order_acquire);
}

std::string mainBundlePath() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return ".";
    if (static_cast<std::size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<std::size_t>(n));
      const auto slash = path.rfind('/');
      if (slash == std::string::npos) return ".";
      return slash == 0 ? "/" : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> mainBundleIdentifier() {
  {
    Registration& state = registration();
    std::lock_guard lock(state.mutex);
    if (const std::optional<std::string>& identifier = *state.carried) return identifier;
  }
  std::string contents;
  if (posix::readFile(mainBundlePath() + "/Info.json", contents)) return std::nullopt;
  auto identifier = foundation_internal::infoJsonText(contents, "CFBundleIdentifier");
  if (identifier && identifier->empty()) return std::nullopt;
  return identifier;
}

void registerMainBundleIdentifier(std::optional<std::string> identifier) {
  Registration& state = registration();
  {
    std::lock_guard lock(state.mutex);
    state.carried.set(identifier);
  }
  gRegistrations.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace vantrel
