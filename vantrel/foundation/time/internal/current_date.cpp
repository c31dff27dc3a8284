#include "vantrel/foundation/time/internal/current_date.h"

#include <chrono>
#include <mutex>
#include <optional>

#include "vantrel/core/internal/fork_generation.h"

namespace vantrel::foundation_internal {

namespace {

struct Fixed {
  Fixed() = default;
  explicit Fixed(const std::optional<Date>& set) : carried(set) {}

  std::mutex mutex;
  Carried<std::optional<Date>> carried;  // the date a scope fixed
};

// Per process: a forked child's first use makes its own, which keeps the
// date a scope fixed in the parent.
Fixed& fixed() {
  static constinit PerProcess<Fixed> state;
  return state.getCarrying();
}

}  // namespace

Date currentDate() {
  Fixed& f = fixed();
  std::lock_guard lock(f.mutex);
  const std::optional<Date>& now = *f.carried;
  return now ? *now : std::chrono::system_clock::now();
}

ScopedCurrentDate::ScopedCurrentDate(Date now) {
  Fixed& f = fixed();
  std::lock_guard lock(f.mutex);
  hadPrevious_ = f.carried->has_value();
  previous_ = f.carried->value_or(Date{});
  f.carried.set(now);
}

ScopedCurrentDate::~ScopedCurrentDate() {
  Fixed& f = fixed();
  std::lock_guard lock(f.mutex);
  f.carried.set(hadPrevious_ ? std::optional<Date>(previous_) : std::nullopt);
}

}  // namespace vantrel::foundation_internal
