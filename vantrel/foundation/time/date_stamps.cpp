#include "vantrel/foundation/time/date_stamps.h"

#include <chrono>

#include "vantrel/core/date_text.h"
#include "vantrel/core/internal/local_time_zone.h"
#include "vantrel/foundation/time/internal/current_date.h"

namespace vantrel {

namespace {

using std::chrono::system_clock;

// The parts of a local stamp, in order; each writes its field in ASCII
// digits.
enum class Part { year, month, day, hour, minute, second, dash, underscore };

void appendTwo(std::string& out, int value) {
  out.push_back(static_cast<char>('0' + value / 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// Core's local date fields, so that a stamp reads as the logs of the same
// moment do: one reader of the zone for every local date.
std::string localStamp(Date date, std::initializer_list<Part> parts) {
  const DateFields f = dateFields(date, TimeZoneChoice::local);
  std::string out;
  out.reserve(20);
  for (const Part part : parts) {
    switch (part) {
      case Part::year: {
        // Four digits at least; the clock's dates lie within 1677 and 2262.
        const std::int64_t year = f.year;
        const std::string digits = std::to_string(year < 0 ? -year : year);
        if (year < 0) out.push_back('-');
        out.append(digits.size() < 4 ? 4 - digits.size() : 0, '0');
        out += digits;
        break;
      }
      case Part::month: appendTwo(out, f.month); break;
      case Part::day: appendTwo(out, f.day); break;
      case Part::hour: appendTwo(out, f.hour); break;
      case Part::minute: appendTwo(out, f.minute); break;
      case Part::second: appendTwo(out, f.second); break;
      case Part::dash: out.push_back('-'); break;
      case Part::underscore: out.push_back('_'); break;
    }
  }
  return out;
}

constexpr auto Y = Part::year, Mo = Part::month, D = Part::day, H = Part::hour, Mi = Part::minute, S = Part::second,
               dash = Part::dash, under = Part::underscore;

std::int64_t secondsOf(Date date) {
  return std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
}

// Local seconds (UTC seconds plus the offset) at `utcSeconds`.
std::int64_t localSeconds(std::int64_t utcSeconds) {
  return utcSeconds + core_internal::localUtcOffsetSeconds(utcSeconds);
}

}  // namespace

std::string qEasy(Date self) { return localStamp(self, {Y, dash, Mo, dash, D, under, H, Mi}); }
std::string qEasyTime(Date self) { return localStamp(self, {H, dash, Mi, dash, S}); }
std::string qYyyyMmDdHhMmSs(Date self) { return localStamp(self, {Y, dash, Mo, dash, D, under, H, dash, Mi, dash, S}); }
std::string qIso_with(Date self) { return isoDateTimeText(self, true); }
std::string qIso_without(Date self) { return isoDateTimeText(self, false); }

std::string vtNowString() { return localStamp(system_clock::now(), {Y, dash, Mo, dash, D, under, H, dash, Mi}); }
std::string vtNowStringWithSeconds() { return qYyyyMmDdHhMmSs(system_clock::now()); }
std::string vtNowStringTime() { return qEasyTime(system_clock::now()); }

std::string formatWith(Date self, const DateFormatter& formatter) { return formatter.string(self); }

bool vtIsTimeBetweenSlang(Date self, std::int64_t start, std::int64_t end) {
  const DateFields f = dateFields(self, TimeZoneChoice::local);
  const std::int64_t t = std::int64_t{f.hour} * 100 + f.minute;
  if (end >= start) return start <= t && t < end;
  return t >= start || t < end;
}

Date beginningOfDayDate() { return foundation_internal::beginningOfDay(foundation_internal::currentDate()); }

namespace foundation_internal {

Date beginningOfDay(Date date) {
  // The day's first instant: the first at which local time reaches its
  // midnight. Offsets lie within a day and two hours, so it lies within
  // (midnight - 26 h - 1 s, date].
  const std::int64_t seconds = secondsOf(date);
  const std::int64_t local = localSeconds(seconds);
  const std::int64_t midnight = local - (local % 86400 + 86400) % 86400;
  const std::int64_t before = midnight - 26 * 3600 - 1;  // local time before midnight
  const int offset = core_internal::localUtcOffsetSeconds(seconds);
  // No change of offset from before the day to the date: midnight less it.
  if (core_internal::localUtcOffsetSeconds(before) == offset &&
      core_internal::localUtcOffsetSeconds(midnight - offset) == offset) {
    return Date(std::chrono::seconds(midnight - offset));
  }
  // Otherwise the first second whose local time reaches midnight: a skipped
  // midnight gives the first instant after the gap, a repeated one its
  // first occurrence (an instant before a change back that reaches it).
  std::int64_t low = before;
  std::int64_t high = seconds;  // reaches midnight
  while (high - low > 1) {
    const std::int64_t middle = low + (high - low) / 2;
    (localSeconds(middle) >= midnight ? high : low) = middle;
  }
  for (const std::int64_t at : {before, high - 1}) {
    const int earlier = core_internal::localUtcOffsetSeconds(at);
    const std::int64_t candidate = midnight - earlier;
    if (candidate < high && candidate > before && core_internal::localUtcOffsetSeconds(candidate) == earlier) {
      high = candidate;
    }
  }
  return Date(std::chrono::seconds(high));
}

}  // namespace foundation_internal

}  // namespace vantrel
