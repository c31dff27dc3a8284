#include "vantrel/core/internal/local_time_zone.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/core/date_text.h"
#include "vantrel/platform/posix/read_file.h"

namespace vantrel::core_internal {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// A zone file is a few kilobytes; anything far larger is no zone file.
constexpr off_t kLargestZoneFile = 1 << 20;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool isLeapYear(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One change of a POSIX TZ rule: "Jn" (1...365, February 29 never counted),
// "n" (0...365) or "Mm.w.d", at `time` seconds of local time that day.
struct ChangeRule {
  enum class Kind { julianSkippingLeapDay, dayOfYear, monthWeekDay };
  Kind kind = Kind::monthWeekDay;
  int day = 0;  // the day number, or the weekday (0 = Sunday) of Mm.w.d
  int week = 0;
  int month = 0;
  std::int64_t time = 2 * 3600;
};

// A POSIX TZ rule: standard time and, with daylight time, the two changes.
struct PosixRule {
  int standardOffset = 0;  // seconds east of UTC
  bool hasDaylight = false;
  int daylightOffset = 0;
  ChangeRule start;  // from standard to daylight time, in standard time
  ChangeRule end;    // back, in daylight time
};

// The instant of `rule` in `year`, for a local time `offset` east of UTC.
std::int64_t changeInstant(const ChangeRule& rule, std::int64_t year, int offset) {
  std::int64_t day = daysFromCivil(year, 1, 1);
  switch (rule.kind) {
    case ChangeRule::Kind::julianSkippingLeapDay:
      day += rule.day - 1 + (rule.day >= 60 && isLeapYear(year) ? 1 : 0);
      break;
    case ChangeRule::Kind::dayOfYear:
      day += rule.day;
      break;
    case ChangeRule::Kind::monthWeekDay: {
      const std::int64_t first = daysFromCivil(year, rule.month, 1);
      const std::int64_t nextMonth =
          rule.month == 12 ? daysFromCivil(year + 1, 1, 1) : daysFromCivil(year, rule.month + 1, 1);
      const std::int64_t firstWeekday = ((first + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
      std::int64_t d = (rule.day - firstWeekday + 7) % 7;
      for (int i = 1; i < rule.week && first + d + 7 < nextMonth; ++i) d += 7;
      day = first + d;
      break;
    }
  }
  return day * kSecondsPerDay + rule.time - offset;
}

int posixOffset(const PosixRule& rule, std::int64_t utcSeconds) {
  if (!rule.hasDaylight) return rule.standardOffset;
  // The year of the instant in UTC, as the C library takes it.
  const std::int64_t year = civilFromDays(floorDiv(utcSeconds, kSecondsPerDay)).year;
  const std::int64_t start = changeInstant(rule.start, year, rule.standardOffset);
  const std::int64_t end = changeInstant(rule.end, year, rule.daylightOffset);
  const bool daylight =
      start < end ? (utcSeconds >= start && utcSeconds < end) : !(utcSeconds >= end && utcSeconds < start);
  return daylight ? rule.daylightOffset : rule.standardOffset;
}

// Reads POSIX TZ texts as the C library does.
class PosixReader {
 public:
  explicit PosixReader(std::string_view text) : text_(text) {}

  std::optional<PosixRule> read() {
    PosixRule rule;
    if (!name()) return std::nullopt;
    const auto standard = offset(false);
    if (!standard) return std::nullopt;
    rule.standardOffset = *standard;
    if (atEnd()) return rule;
    if (!name()) return rule;  // as the C library: no daylight time
    rule.hasDaylight = true;
    rule.daylightOffset = offset(true).value_or(rule.standardOffset + 3600);
    if (atEnd() || (peek() == ',' && pos_ + 1 == text_.size())) {
      // No rules: the US rules.
      rule.start = ChangeRule{ChangeRule::Kind::monthWeekDay, 0, 2, 3, 2 * 3600};
      rule.end = ChangeRule{ChangeRule::Kind::monthWeekDay, 0, 1, 11, 2 * 3600};
      return rule;
    }
    const auto start = change();
    const auto end = start ? change() : std::nullopt;
    if (!start || !end) return std::nullopt;
    rule.start = *start;
    rule.end = *end;
    return rule;
  }

 private:
  [[nodiscard]] bool atEnd() const { return pos_ >= text_.size(); }
  [[nodiscard]] char peek() const { return atEnd() ? '\0' : text_[pos_]; }

  // "EST", or "<+0330>": at least three characters.
  bool name() {
    std::size_t count = 0;
    if (peek() == '<') {
      ++pos_;
      while (!atEnd() && (isAlpha(peek()) || isDigit(peek()) || peek() == '+' || peek() == '-')) {
        ++pos_;
        ++count;
      }
      if (peek() != '>' || count < 3) return false;
      ++pos_;
      return true;
    }
    while (!atEnd() && isAlpha(peek())) {
      ++pos_;
      ++count;
    }
    return count >= 3;
  }

  // "hh[:mm[:ss]]", each part at most as the C library takes it.
  std::optional<std::int64_t> clock(int hourLimit) {
    std::int64_t parts[3] = {0, 0, 0};
    const int limits[3] = {hourLimit, 59, 59};
    for (int i = 0; i < 3; ++i) {
      if (i > 0) {
        if (peek() != ':' || pos_ + 1 >= text_.size() || !isDigit(text_[pos_ + 1])) break;
        ++pos_;
      }
      if (!isDigit(peek())) return std::nullopt;
      std::int64_t value = 0;
      while (isDigit(peek()) && value < 100000) value = value * 10 + (text_[pos_++] - '0');
      parts[i] = std::min<std::int64_t>(value, limits[i]);
    }
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
  }

  // A TZ offset is west of UTC positive; answers seconds east.
  std::optional<int> offset(bool daylight) {
    const std::size_t begin = pos_;
    int sign = -1;
    if (peek() == '+' || peek() == '-') sign = text_[pos_++] == '-' ? 1 : -1;
    const auto value = clock(24);
    if (!value) {
      if (daylight) pos_ = begin;
      return std::nullopt;
    }
    return static_cast<int>(sign * *value);
  }

  std::optional<ChangeRule> change() {
    if (peek() != ',') return std::nullopt;
    ++pos_;
    ChangeRule rule;
    if (peek() == 'J' || isDigit(peek())) {
      rule.kind = peek() == 'J' ? ChangeRule::Kind::julianSkippingLeapDay : ChangeRule::Kind::dayOfYear;
      if (peek() == 'J') ++pos_;
      const auto day = number();
      if (!day || *day > 365 || (rule.kind == ChangeRule::Kind::julianSkippingLeapDay && *day == 0)) {
        return std::nullopt;
      }
      rule.day = static_cast<int>(*day);
    } else if (peek() == 'M') {
      ++pos_;
      const auto month = number();
      const auto week = month && peek() == '.' ? (++pos_, number()) : std::nullopt;
      const auto weekday = week && peek() == '.' ? (++pos_, number()) : std::nullopt;
      if (!weekday || *month < 1 || *month > 12 || *week < 1 || *week > 5 || *weekday > 6) return std::nullopt;
      rule.kind = ChangeRule::Kind::monthWeekDay;
      rule.month = static_cast<int>(*month);
      rule.week = static_cast<int>(*week);
      rule.day = static_cast<int>(*weekday);
    } else {
      return std::nullopt;
    }
    if (peek() == '/') {
      ++pos_;
      const bool negative = peek() == '-';
      if (negative || peek() == '+') ++pos_;
      const auto time = clock(167);
      if (!time) return std::nullopt;
      rule.time = negative ? -*time : *time;
    }
    if (!atEnd() && peek() != ',') return std::nullopt;
    return rule;
  }

  std::optional<std::int64_t> number() {
    if (!isDigit(peek())) return std::nullopt;
    std::int64_t value = 0;
    while (isDigit(peek()) && value < 100000) value = value * 10 + (text_[pos_++] - '0');
    return value;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// A zone's rules, immutable once published.
struct Zone {
  std::optional<std::string> tz;  // TZ as found (nullopt: unset)
  std::vector<std::int64_t> transitions;      // ascending UTC seconds
  std::vector<std::uint8_t> typeAfter;        // the type in force from each transition
  std::vector<int> typeOffsets;               // seconds east of UTC
  int offsetBeforeTransitions = 0;            // or the only one without transitions
  std::optional<PosixRule> rule;              // a TZif footer, after the last transition
  bool ruleOnly = false;                      // a POSIX TZ text, no file
  const Zone* next = nullptr;
};

class BigEndianReader {
 public:
  explicit BigEndianReader(std::string_view bytes) : bytes_(bytes) {}
  [[nodiscard]] bool has(std::size_t count) const { return bytes_.size() - pos_ >= count; }
  std::int64_t read(int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | static_cast<unsigned char>(bytes_[pos_++]);
    if (size == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return static_cast<std::int64_t>(value);
  }
  void skip(std::size_t count) { pos_ += count; }
  [[nodiscard]] std::size_t position() const { return pos_; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

// Reads a TZif file (RFC 8536) of any version; false when it is none.
bool readZoneFile(std::string_view bytes, Zone& zone) {
  BigEndianReader reader(bytes);
  const auto header = [&](std::int64_t (&counts)[6]) {
    if (!reader.has(44) || bytes.substr(reader.position(), 4) != "TZif") return false;
    reader.skip(20);
    for (auto& count : counts) count = reader.read(4);
    for (const auto count : counts) {
      if (count < 0 || count > 100000) return false;
    }
    return true;
  };
  enum { isUt, isStd, leap, times, types, chars };
  std::int64_t counts[6] = {};
  if (!header(counts)) return false;
  const char version = bytes[4];
  int timeSize = 4;
  const auto blockSize = [&](int size) {
    return static_cast<std::size_t>(counts[times] * (size + 1) + counts[types] * 6 + counts[chars] +
                                    counts[leap] * (size + 4) + counts[isStd] + counts[isUt]);
  };
  if (version >= '2') {
    if (!reader.has(blockSize(4))) return false;
    reader.skip(blockSize(4));
    if (!header(counts)) return false;
    timeSize = 8;
  }
  if (counts[types] < 1 || !reader.has(blockSize(timeSize))) return false;
  zone.transitions.resize(static_cast<std::size_t>(counts[times]));
  for (auto& transition : zone.transitions) transition = reader.read(timeSize);
  zone.typeAfter.resize(zone.transitions.size());
  for (auto& type : zone.typeAfter) {
    type = static_cast<std::uint8_t>(reader.read(1));
    if (type >= counts[types]) return false;
  }
  if (!std::is_sorted(zone.transitions.begin(), zone.transitions.end())) return false;
  std::vector<bool> daylight;
  for (std::int64_t i = 0; i < counts[types]; ++i) {
    zone.typeOffsets.push_back(static_cast<int>(reader.read(4)));
    daylight.push_back(reader.read(1) != 0);
    reader.skip(1);
  }
  // Before the first transition: the first standard-time type (the C
  // library's choice; zic writes it first).
  const auto standard = std::find(daylight.begin(), daylight.end(), false);
  zone.offsetBeforeTransitions = zone.typeOffsets[standard == daylight.end() ? 0 : standard - daylight.begin()];
  reader.skip(static_cast<std::size_t>(counts[chars] + counts[leap] * (timeSize + 4) + counts[isStd] + counts[isUt]));
  if (timeSize == 8 && reader.has(1) && bytes[reader.position()] == '\n') {
    const std::string_view rest = bytes.substr(reader.position() + 1);
    const std::size_t end = rest.find('\n');
    if (end != std::string_view::npos && end > 0) zone.rule = PosixReader(rest.substr(0, end)).read();
  }
  return true;
}

bool readZoneFileAt(const std::string& path, Zone& zone) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kLargestZoneFile) {
    return false;
  }
  std::string bytes;
  if (posix::readFile(path, bytes)) return false;
  return readZoneFile(bytes, zone);
}

// The zone named by `tz` (null: TZ unset), as the C library finds it.
Zone* makeZone(const char* tz, const char* tzdir) {
  auto* zone = new Zone;
  if (tz == nullptr) {
    readZoneFileAt("/etc/localtime", *zone);  // none: UTC
    return zone;
  }
  std::string_view name = tz;
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  if (name.empty()) return zone;  // UTC
  std::string path;
  if (name.front() == '/') {
    path = name;
  } else {
    path = tzdir != nullptr && *tzdir != '\0' ? tzdir : "/usr/share/zoneinfo";
    path += '/';
    path += name;
  }
  if (readZoneFileAt(path, *zone)) return zone;
  *zone = Zone{};
  zone->ruleOnly = true;
  zone->rule = PosixReader(name).read();  // none: UTC
  return zone;
}

// Every zone this process has read, newest first; never freed, so a
// conversion on any thread (or in a forked child) reads it without a lock.
constinit std::atomic<const Zone*> gZones{nullptr};

bool sameVariable(const std::optional<std::string>& kept, const char* value) {
  return kept ? value != nullptr && *kept == value : value == nullptr;
}

std::optional<std::string> variable(const char* value) {
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

const Zone& currentZone() {
  const char* tz = std::getenv("TZ");
  const auto named = [&](const Zone& zone) { return sameVariable(zone.tz, tz); };
  const Zone* head = gZones.load(std::memory_order_acquire);
  for (const Zone* zone = head; zone != nullptr; zone = zone->next) {
    if (named(*zone)) return *zone;
  }
  // TZDIR counts when the zone is read, as in the C library.
  Zone* made = makeZone(tz, std::getenv("TZDIR"));
  made->tz = variable(tz);
  for (;;) {
    made->next = head;
    if (gZones.compare_exchange_weak(head, made, std::memory_order_acq_rel, std::memory_order_acquire)) return *made;
    // Another thread published meanwhile: its zone may be this one.
    for (const Zone* zone = head; zone != made->next && zone != nullptr; zone = zone->next) {
      if (named(*zone)) {
        delete made;
        return *zone;
      }
    }
  }
}

int offsetIn(const Zone& zone, std::int64_t utcSeconds) {
  if (zone.ruleOnly || zone.transitions.empty()) {
    if (zone.ruleOnly && zone.rule) return posixOffset(*zone.rule, utcSeconds);
    return zone.offsetBeforeTransitions;
  }
  if (utcSeconds < zone.transitions.front()) return zone.offsetBeforeTransitions;
  if (utcSeconds >= zone.transitions.back() && zone.rule) return posixOffset(*zone.rule, utcSeconds);
  const auto after = std::upper_bound(zone.transitions.begin(), zone.transitions.end(), utcSeconds);
  return zone.typeOffsets[zone.typeAfter[static_cast<std::size_t>(after - zone.transitions.begin() - 1)]];
}

}  // namespace

int localUtcOffsetSeconds(std::int64_t utcSeconds) { return offsetIn(currentZone(), utcSeconds); }

std::optional<int> zoneFileUtcOffsetSeconds(std::string_view bytes, std::int64_t utcSeconds) {
  Zone zone;
  if (!readZoneFile(bytes, zone)) return std::nullopt;
  return offsetIn(zone, utcSeconds);
}

std::optional<int> posixRuleUtcOffsetSeconds(std::string_view rule, std::int64_t utcSeconds) {
  Zone zone;
  zone.ruleOnly = true;
  zone.rule = PosixReader(rule).read();
  if (!zone.rule) return std::nullopt;
  return offsetIn(zone, utcSeconds);
}

}  // namespace vantrel::core_internal
