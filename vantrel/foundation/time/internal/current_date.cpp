#include "vantrel/foundation/time/internal/current_date.h"

#include <chrono>
#include <mutex>
#include <optional>

#include "vantrel/core/internal/fork_generation.h"

namespace vantrel::foundation_internal {

namespace {

struct Fixed {
  Fixed() = default;
  explicit Fixed(std::optional<Date> set) : now(set) {}

  std::mutex mutex;
  std::optional<Date> now;
};

// Per process: a forked child's first use makes its own, which keeps the
// date a scope fixed in the parent when the parent's lock was free.
Fixed& fixed() {
  static constinit PerProcess<Fixed> state;
  return state.getCarrying([](const Fixed& parents) {
    return Fixed(parents.now);
  });
}

}  // namespace

Date currentDate() {
  Fixed& f = fixed();
  std::lock_guard lock(f.mutex);
  return f.now ? *f.now : std::chrono::system_clock::now();
}

ScopedCurrentDate::ScopedCurrentDate(Date now) {
  Fixed& f = fixed();
  std::lock_guard lock(f.mutex);
  hadPrevious_ = f.now.has_value();
  previous_ = f.now.value_or(Date{});
  f.now = now;
}

ScopedCurrentDate::~ScopedCurrentDate() {
  Fixed& f = fixed();
  std::lock_guard lock(f.mutex);
  if (hadPrevious_) {
    f.now = previous_;
  } else {
    f.now.reset();
  }
}

}  // namespace vantrel::foundation_internal
