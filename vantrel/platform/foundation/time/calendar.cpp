#include "vantrel/platform/foundation/time/calendar.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "vantrel/core/checked.h"
#include "vantrel/platform/foundation/time/internal/local_icu_zone.h"

namespace vantrel {

namespace {

constexpr std::size_t slot(CalendarComponent unit) { return static_cast<std::size_t>(unit); }

// A calendar in `zone`; the local zone is taken for the instant `at`.
std::unique_ptr<icu::Calendar> icuCalendar(CalendarIdentifier identifier, const TimeZone& zone, UDate at) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::getDefault();
  if (identifier == CalendarIdentifier::gregorian) locale.setKeywordValue("calendar", "gregorian", status);
  icu::TimeZone* icuZone = foundation_internal::isLocalZone(zone)
                               ? foundation_internal::LocalIcuZone().zoneFor(at).release()
                               : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.identifier()));
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icuZone, locale, status));
  if (U_FAILURE(status)) return nullptr;
  return calendar;
}

// The ICU field a unit moves, with the factor of its amount.
struct FieldStep {
  CalendarComponent unit;
  UCalendarDateFields field;
  std::int64_t factor;
};

// Largest unit first; nanoseconds are added outside ICU.
constexpr FieldStep kSteps[] = {
    {CalendarComponent::era, UCAL_ERA, 1},
    {CalendarComponent::year, UCAL_YEAR, 1},
    {CalendarComponent::yearForWeekOfYear, UCAL_YEAR_WOY, 1},
    {CalendarComponent::quarter, UCAL_MONTH, 3},
    {CalendarComponent::month, UCAL_MONTH, 1},
    {CalendarComponent::weekOfYear, UCAL_WEEK_OF_YEAR, 1},
    {CalendarComponent::weekOfMonth, UCAL_WEEK_OF_MONTH, 1},
    {CalendarComponent::weekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH, 1},
    {CalendarComponent::weekday, UCAL_DAY_OF_WEEK, 1},
    {CalendarComponent::day, UCAL_DAY_OF_MONTH, 1},
    {CalendarComponent::hour, UCAL_HOUR_OF_DAY, 1},
    {CalendarComponent::minute, UCAL_MINUTE, 1},
    {CalendarComponent::second, UCAL_SECOND, 1},
};

// In the local zone the calendar's ICU zone gives core's offset at the
// starting instant; where it does not at the result (a POSIX TZ rule's
// change of offset on the way, taken as a fixed zone), the wall-clock time
// a calendar unit (a day or more) reached is kept at core's offset there,
// as a zone with those rules would keep it. Hours and smaller units move
// the instant itself.
UDate keepLocalWallClock(const icu::Calendar& calendar, const DateComponents& components, UDate moved) {
  UErrorCode status = U_ZERO_ERROR;
  const std::int32_t used = calendar.get(UCAL_ZONE_OFFSET, status) + calendar.get(UCAL_DST_OFFSET, status);
  const std::int64_t core = std::int64_t{foundation_internal::localOffsetAt(moved)} * 1000;
  if (U_FAILURE(status) || core == used) return moved;
  bool calendarUnit = false;
  for (const FieldStep& step : kSteps) {
    const auto value = components.value(step.unit);
    const bool clockUnit = step.unit == CalendarComponent::hour || step.unit == CalendarComponent::minute ||
                           step.unit == CalendarComponent::second;
    if (value && *value != 0 && !clockUnit) calendarUnit = true;
  }
  if (!calendarUnit) return moved;
  const UDate wall = moved + used;
  UDate resolved = wall - static_cast<UDate>(core);
  // Across a change the offset at the new instant may differ again: take it.
  const std::int64_t there = std::int64_t{foundation_internal::localOffsetAt(resolved)} * 1000;
  if (there != core) resolved = wall - static_cast<UDate>(there);
  return resolved;
}

std::int64_t nanosecondsOf(Date date) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(date.time_since_epoch()).count();
}

}  // namespace

DateComponents::DateComponents(std::int64_t value, CalendarComponent unit) { setValue(value, unit); }

DateComponents::DateComponents(const std::vector<std::int64_t>& values, const std::vector<CalendarComponent>& units) {
  const std::size_t n = std::min(values.size(), units.size());
  for (std::size_t i = 0; i < n; ++i) setValue(values[i], units[i]);
}

std::optional<std::int64_t> DateComponents::value(CalendarComponent unit) const {
  if (slot(unit) >= values_.size()) return std::nullopt;
  return values_[slot(unit)];
}

void DateComponents::setValue(std::optional<std::int64_t> value, CalendarComponent unit) {
  if (slot(unit) >= values_.size()) return;
  values_[slot(unit)] = value;
}

Calendar::Calendar(CalendarIdentifier identifier) : identifier_(identifier), timeZone_(TimeZone::current()) {}

std::optional<Date> Calendar::dateByAdding(const DateComponents& components, Date date,
                                           bool wrappingComponents) const {
  // ICU counts whole milliseconds; the finer part rides along unchanged.
  const std::int64_t ns = nanosecondsOf(date);
  std::int64_t ms = ns / 1'000'000;
  if (ns % 1'000'000 < 0) --ms;
  const std::int64_t finer = ns - ms * 1'000'000;
  auto calendar = icuCalendar(identifier_, timeZone_, static_cast<UDate>(ms));
  if (!calendar) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(static_cast<UDate>(ms), status);
  for (const FieldStep& step : kSteps) {
    const auto value = components.value(step.unit);
    if (!value || *value == 0) continue;
    const auto amount = overflowingMul<std::int64_t>(*value, step.factor);
    if (!amount || *amount < INT32_MIN || *amount > INT32_MAX) return std::nullopt;
    if (wrappingComponents) {
      calendar->roll(step.field, static_cast<std::int32_t>(*amount), status);
    } else {
      calendar->add(step.field, static_cast<std::int32_t>(*amount), status);
    }
    if (U_FAILURE(status)) return std::nullopt;
  }
  UDate moved = calendar->getTime(status);
  if (U_FAILURE(status) || !(moved >= -9223372036854.0 && moved <= 9223372036854.0)) return std::nullopt;
  if (foundation_internal::isLocalZone(timeZone_)) moved = keepLocalWallClock(*calendar, components, moved);
  auto total = overflowingMul<std::int64_t>(static_cast<std::int64_t>(moved), 1'000'000);
  if (total) total = overflowingAdd<std::int64_t>(*total, finer);
  if (const auto extra = components.value(CalendarComponent::nanosecond); total && extra) {
    total = overflowingAdd<std::int64_t>(*total, *extra);
  }
  if (!total) return std::nullopt;
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::nanoseconds(*total)));
}

std::optional<std::int64_t> Calendar::component(CalendarComponent unit, Date date) const {
  const std::int64_t ns = nanosecondsOf(date);
  std::int64_t ms = ns / 1'000'000;
  if (ns % 1'000'000 < 0) --ms;
  auto calendar = icuCalendar(identifier_, timeZone_, static_cast<UDate>(ms));
  if (!calendar) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(static_cast<UDate>(ms), status);
  auto field = [&](UCalendarDateFields f) -> std::optional<std::int64_t> {
    const std::int32_t v = calendar->get(f, status);
    if (U_FAILURE(status)) return std::nullopt;
    return v;
  };
  switch (unit) {
    case CalendarComponent::era: return field(UCAL_ERA);
    case CalendarComponent::year: return field(UCAL_YEAR);
    case CalendarComponent::month: {
      const auto m = field(UCAL_MONTH);
      return m ? std::optional<std::int64_t>(*m + 1) : std::nullopt;
    }
    case CalendarComponent::day: return field(UCAL_DAY_OF_MONTH);
    case CalendarComponent::hour: return field(UCAL_HOUR_OF_DAY);
    case CalendarComponent::minute: return field(UCAL_MINUTE);
    case CalendarComponent::second: return field(UCAL_SECOND);
    case CalendarComponent::weekday: return field(UCAL_DAY_OF_WEEK);
    case CalendarComponent::weekdayOrdinal: return field(UCAL_DAY_OF_WEEK_IN_MONTH);
    case CalendarComponent::quarter: {
      const auto m = field(UCAL_MONTH);
      return m ? std::optional<std::int64_t>(*m / 3 + 1) : std::nullopt;
    }
    case CalendarComponent::weekOfMonth: return field(UCAL_WEEK_OF_MONTH);
    case CalendarComponent::weekOfYear: return field(UCAL_WEEK_OF_YEAR);
    case CalendarComponent::yearForWeekOfYear: return field(UCAL_YEAR_WOY);
    case CalendarComponent::nanosecond: {
      const auto milliseconds = field(UCAL_MILLISECOND);
      return milliseconds ? std::optional<std::int64_t>(*milliseconds * 1'000'000 + (ns - ms * 1'000'000))
                          : std::nullopt;
    }
    case CalendarComponent::calendar:
    case CalendarComponent::timeZone: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vantrel
