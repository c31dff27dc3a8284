// File: vantrel/platform/foundation/time/internal/local_icu_zone.h
//
// Internal to foundation: ICU zones that follow core's reader of the local
// zone (core/internal/local_time_zone.h), so that a formatter or calendar
// given `TimeZone::current()` writes what core's local dates write. At an
// instant the zone is ICU's zone of the same name when ICU knows the name
// and gives core's offset there (its names and rules then serve), else a
// fixed zone of core's offset at that instant ("GMT+05:30").
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include <unicode/timezone.h>

namespace vantrel::foundation_internal {

// "GMT" for 0, else "GMT+hh:mm" / "GMT-hh:mm" (whole minutes).
[[nodiscard]] std::string fixedZoneIdentifier(int secondsEastOfUtc);

// Core's local offset, in seconds east of UTC, at ICU's milliseconds.
[[nodiscard]] int localOffsetAt(UDate utcMillis);

// The local zone for one instant after another; one owner at a time.
class LocalIcuZone {
 public:
  // A new zone to adopt for `utcMillis`, or null when the one answered last
  // still gives core's offset there.
  [[nodiscard]] std::unique_ptr<icu::TimeZone> changeFor(UDate utcMillis);
  // The zone for `utcMillis`, always a new one.
  [[nodiscard]] std::unique_ptr<icu::TimeZone> zoneFor(UDate utcMillis);

 private:
  std::string name_;                      // core's zone name at the last call
  std::unique_ptr<icu::TimeZone> named_;  // ICU's zone of that name, if it knows it
  bool answeredNamed_ = false;
  int answeredOffset_ = INT_MIN;
  std::string answeredName_;
  bool answered_ = false;
};

}  // namespace vantrel::foundation_internal
