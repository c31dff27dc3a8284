#include "vantrel/platform/foundation/time/date_formatter.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "vantrel/core/internal/local_time_zone.h"
#include "vantrel/platform/foundation/time/internal/local_icu_zone.h"

namespace vantrel {

namespace {

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string zoneIdentifier(const icu::TimeZone& zone) {
  icu::UnicodeString id;
  zone.getID(id);
  return utf8(id);
}

// ICU counts milliseconds as a double; the clock's finer part is cut toward
// the past, like core's date texts, so -0.5 s is 23:59:59.500.
UDate udateOf(Date date) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(date.time_since_epoch()).count();
  auto ms = ns / 1'000'000;
  if (ns % 1'000'000 < 0) --ms;
  return static_cast<UDate>(ms);
}

}  // namespace

// ---- The local zone, from core's reader ----

namespace foundation_internal {

std::string fixedZoneIdentifier(int secondsEastOfUtc) {
  const int minutes = (secondsEastOfUtc < 0 ? -secondsEastOfUtc : secondsEastOfUtc) / 60;
  if (minutes == 0) return "GMT";
  std::string id = secondsEastOfUtc < 0 ? "GMT-" : "GMT+";
  const int hours = minutes / 60;
  const int rest = minutes % 60;
  id += static_cast<char>('0' + hours / 10);
  id += static_cast<char>('0' + hours % 10);
  id += ':';
  id += static_cast<char>('0' + rest / 10);
  id += static_cast<char>('0' + rest % 10);
  return id;
}

int localOffsetAt(UDate utcMillis) {
  // Whole seconds toward the past, as core's dates take them.
  const auto millis = static_cast<std::int64_t>(utcMillis);
  const std::int64_t seconds = millis / 1000 - (millis % 1000 < 0 ? 1 : 0);
  return core_internal::localUtcOffsetSeconds(seconds);
}

namespace {

bool givesOffset(const icu::TimeZone& zone, UDate utcMillis, int seconds) {
  UErrorCode status = U_ZERO_ERROR;
  std::int32_t raw = 0;
  std::int32_t daylight = 0;
  zone.getOffset(utcMillis, false, raw, daylight, status);
  return U_SUCCESS(status) && std::int64_t{raw} + daylight == std::int64_t{seconds} * 1000;
}

std::unique_ptr<icu::TimeZone> knownZone(const std::string& name) {
  if (name.empty()) return nullptr;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
  if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
  return zone;
}

}  // namespace

std::unique_ptr<icu::TimeZone> LocalIcuZone::changeFor(UDate utcMillis) {
  const int offset = localOffsetAt(utcMillis);
  std::string name = core_internal::localZoneName();
  if (name != name_) {
    name_ = std::move(name);
    named_ = knownZone(name_);
  }
  if (named_ && givesOffset(*named_, utcMillis, offset)) {
    if (answered_ && answeredNamed_ && answeredName_ == name_) return nullptr;
    answered_ = true;
    answeredNamed_ = true;
    answeredName_ = name_;
    return std::unique_ptr<icu::TimeZone>(named_->clone());
  }
  if (answered_ && !answeredNamed_ && answeredOffset_ == offset) return nullptr;
  answered_ = true;
  answeredNamed_ = false;
  answeredOffset_ = offset;
  return std::make_unique<icu::SimpleTimeZone>(offset * 1000, icu::UnicodeString::fromUTF8(fixedZoneIdentifier(offset)));
}

std::unique_ptr<icu::TimeZone> LocalIcuZone::zoneFor(UDate utcMillis) {
  answered_ = false;
  return changeFor(utcMillis);
}

bool isLocalZone(const TimeZone& zone) { return zone.local_; }

}  // namespace foundation_internal

// ---- TimeZone ----

TimeZone TimeZone::current() {
  // Core's reader of the zone: its name when ICU knows it and agrees with
  // it now, else the fixed zone of its offset now.
  const auto now = static_cast<UDate>(
      std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  const int offset = foundation_internal::localOffsetAt(now);
  TimeZone zone(foundation_internal::fixedZoneIdentifier(offset));
  if (const auto named = foundation_internal::knownZone(core_internal::localZoneName());
      named && foundation_internal::givesOffset(*named, now, offset)) {
    zone.identifier_ = zoneIdentifier(*named);
  }
  zone.local_ = true;
  return zone;
}

std::optional<TimeZone> TimeZone::forSecondsFromGMT(int seconds) {
  // ICU's custom zones reach 23:59; the platform stops at 18 hours.
  if (seconds < -18 * 3600 || seconds > 18 * 3600) return std::nullopt;
  return TimeZone(foundation_internal::fixedZoneIdentifier(seconds));
}

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
      icu::UnicodeString::fromUTF8(icu::StringPiece(identifier.data(), static_cast<std::int32_t>(identifier.size())))));
  if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
  return TimeZone(zoneIdentifier(*zone));
}

// ---- Locale ----

Locale Locale::current() { return Locale(icu::Locale::getDefault().getName()); }

// ---- DateFormatter ----

struct DateFormatter::Icu {
  // Null when ICU refused the settings (an unterminated quote in the pattern).
  std::unique_ptr<icu::SimpleDateFormat> format;
  // The local zone's ICU zone, adopted for each instant.
  foundation_internal::LocalIcuZone localZone;
};

DateFormatter::DateFormatter() {
  settings_.locale = Locale::current().identifier();
  const TimeZone zone = TimeZone::current();
  settings_.timeZone = zone.identifier();
  settings_.localZone = true;
}

DateFormatter::DateFormatter(const DateFormatter& other) : settings_(other.settingsCopy()) {}

DateFormatter& DateFormatter::operator=(const DateFormatter& other) {
  if (this == &other) return *this;
  Settings copy = other.settingsCopy();
  std::lock_guard lock(mutex_);
  settings_ = std::move(copy);
  icu_.reset();
  return *this;
}

DateFormatter::~DateFormatter() = default;

DateFormatter::Settings DateFormatter::settingsCopy() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

namespace {

DateFormatter fixedUtcFormatter(std::string_view pattern) {
  DateFormatter formatter;
  formatter.setDateFormat(pattern);
  formatter.setLocale(Locale("en_US_POSIX"));
  formatter.setTimeZone(*TimeZone::forSecondsFromGMT(0));
  return formatter;
}

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
  switch (style) {
    case DateFormatter::Style::none: return icu::DateFormat::kNone;
    case DateFormatter::Style::short_: return icu::DateFormat::kShort;
    case DateFormatter::Style::medium: return icu::DateFormat::kMedium;
    case DateFormatter::Style::long_: return icu::DateFormat::kLong;
    case DateFormatter::Style::full: return icu::DateFormat::kFull;
  }
  return icu::DateFormat::kNone;
}

// ICU's milliseconds as an instant, when the clock's nanoseconds reach it.
std::optional<Date> dateOfUDate(UDate udate) {
  // INT64_MAX nanoseconds is 9223372036854.775807 ms; whole milliseconds
  // within +-9223372036854 convert exactly.
  if (!(udate >= -9223372036854.0 && udate <= 9223372036854.0)) return std::nullopt;
  const auto ms = static_cast<std::int64_t>(udate);
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::nanoseconds(ms * 1'000'000)));
}

}  // namespace

DateFormatter::DateFormatter(Style timeStyle, Style dateStyle, std::optional<TimeZone> timeZone) : DateFormatter() {
  setTimeStyle(timeStyle);
  setDateStyle(dateStyle);
  if (timeZone) setTimeZone(*timeZone);
}

DateFormatter::DateFormatter(std::string_view formatString) : DateFormatter() { setDateFormat(formatString); }

DateFormatter DateFormatter::naiveISODateFormatter_withFractionalSeconds() {
  return fixedUtcFormatter("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
}

DateFormatter DateFormatter::naiveISODateFormatter_withoutFractionalSeconds() {
  return fixedUtcFormatter("yyyy-MM-dd'T'HH:mm:ss'Z'");
}

DateFormatter DateFormatter::vtJsonIsoDateFormatter() { return fixedUtcFormatter("yyyy-MM-dd'T'HH:mm:ss.SSS'Z'"); }

DateFormatter DateFormatter::sqliteDateFormatter() { return fixedUtcFormatter("yyyy-MM-dd' 'HH:mm:ss.SSS"); }

DateFormatter DateFormatter::utcDateFormatter() { return fixedUtcFormatter("yyyy-MM-dd HH:mm:ss 'UTC'"); }

void DateFormatter::setDateFormat(std::string_view pattern) {
  std::lock_guard lock(mutex_);
  settings_.pattern = std::string(pattern);
  // Only the pattern changes: the ICU object in use takes it as it is, which
  // costs a fraction of building a new one (callers that try several
  // patterns in turn, like the RFC 822 parser, rely on that).
  if (icu_ && icu_->format && !settings_.styled) {
    icu_->format->applyPattern(icu::UnicodeString::fromUTF8(settings_.pattern));
    return;
  }
  settings_.styled = false;
  icu_.reset();
}

std::string DateFormatter::dateFormat() const {
  std::lock_guard lock(mutex_);
  if (!settings_.styled) return settings_.pattern;
  Icu& icu = icuLocked();
  if (!icu.format) return {};
  icu::UnicodeString pattern;
  icu.format->toPattern(pattern);
  return utf8(pattern);
}

DateFormatter& DateFormatter::vtSetFormatString(std::string_view pattern) {
  setDateFormat(pattern);
  return *this;
}

void DateFormatter::setDateStyle(Style style) {
  std::lock_guard lock(mutex_);
  settings_.dateStyle = style;
  settings_.styled = true;
  icu_.reset();
}

DateFormatter::Style DateFormatter::dateStyle() const { return settingsCopy().dateStyle; }

void DateFormatter::setTimeStyle(Style style) {
  std::lock_guard lock(mutex_);
  settings_.timeStyle = style;
  settings_.styled = true;
  icu_.reset();
}

DateFormatter::Style DateFormatter::timeStyle() const { return settingsCopy().timeStyle; }

void DateFormatter::setLocale(const Locale& locale) {
  std::lock_guard lock(mutex_);
  settings_.locale = locale.identifier();
  icu_.reset();
}

Locale DateFormatter::locale() const { return Locale(settingsCopy().locale); }

void DateFormatter::setTimeZone(const TimeZone& zone) {
  std::lock_guard lock(mutex_);
  settings_.timeZone = zone.identifier();
  settings_.localZone = foundation_internal::isLocalZone(zone);
  icu_.reset();
}

TimeZone DateFormatter::timeZone() const {
  const Settings settings = settingsCopy();
  if (settings.localZone) return TimeZone::current();
  // Identifiers held here were all produced by TimeZone's makers.
  auto zone = TimeZone::named(settings.timeZone);
  return zone ? *zone : *TimeZone::forSecondsFromGMT(0);
}

void DateFormatter::setCalendar(CalendarIdentifier calendar) {
  std::lock_guard lock(mutex_);
  settings_.calendar = calendar;
  icu_.reset();
}

CalendarIdentifier DateFormatter::calendar() const { return settingsCopy().calendar; }

DateFormatter::Icu& DateFormatter::icuLocked() const {
  if (icu_) return *icu_;
  auto built = std::make_unique<Icu>();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale(settings_.locale.c_str());
  if (settings_.calendar == CalendarIdentifier::gregorian) locale.setKeywordValue("calendar", "gregorian", status);
  std::unique_ptr<icu::SimpleDateFormat> format;
  if (settings_.styled) {
    // Both styles none write the empty text; ICU would fall back to a
    // pattern of its own.
    if (settings_.dateStyle == Style::none && settings_.timeStyle == Style::none) {
      icu_ = std::move(built);
      return *icu_;
    }
    std::unique_ptr<icu::DateFormat> styled(icu::DateFormat::createDateTimeInstance(
        icuStyle(settings_.dateStyle), icuStyle(settings_.timeStyle), locale));
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(styled.get())) {
      styled.release();
      format.reset(simple);
    }
  } else {
    format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(settings_.pattern), locale, status);
  }
  if (format && U_SUCCESS(status)) {
    // The local zone is adopted at each use, for its instant.
    if (!settings_.localZone) {
      format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(settings_.timeZone)));
    }
    format->setLenient(false);
    built->format = std::move(format);
  }
  icu_ = std::move(built);
  return *icu_;
}

std::string DateFormatter::string(Date date) const {
  std::lock_guard lock(mutex_);
  Icu& icu = icuLocked();
  if (!icu.format) return {};
  const UDate udate = udateOf(date);
  if (settings_.localZone) {
    if (auto zone = icu.localZone.changeFor(udate)) icu.format->adoptTimeZone(zone.release());
  }
  icu::UnicodeString out;
  icu.format->format(udate, out);
  return utf8(out);
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;  // beyond ICU's lengths
  const icu::UnicodeString input =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  std::lock_guard lock(mutex_);
  Icu& icu = icuLocked();
  if (!icu.format) return std::nullopt;
  const auto parse = [&]() -> std::optional<UDate> {
    icu::ParsePosition position(0);
    const UDate parsed = icu.format->parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    return parsed;
  };
  if (!settings_.localZone) {
    const auto parsed = parse();
    return parsed ? dateOfUDate(*parsed) : std::nullopt;
  }
  // In the local zone: read in the zone of now (or of the last instant),
  // then again in the zone of the instant read, until the zone stays.
  if (auto zone = icu.localZone.changeFor(udateOf(std::chrono::system_clock::now()))) {
    icu.format->adoptTimeZone(zone.release());
  }
  auto parsed = parse();
  for (int i = 0; parsed && i < 2; ++i) {
    auto zone = icu.localZone.changeFor(*parsed);
    if (!zone) break;
    icu.format->adoptTimeZone(zone.release());
    parsed = parse();
  }
  return parsed ? dateOfUDate(*parsed) : std::nullopt;
}

}  // namespace vantrel
