#include "vantrel/core/internal/local_time_zone.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>


#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vantrel/core/date_text.h"
#include "vantrel/platform/posix/read_file.h"

namespace vantrel::core_internal {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// A zone file is a few kilobytes; anything far larger is no zone file.
constexpr off_t kLargestZoneFile = 1 << 20;
constexpr std::int64_t kLowestOffset = -89999;
constexpr std::int64_t kHighestOffset = 93599;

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
      // A rule cut short keeps fields out of range; they are held in range.
      const int month = std::clamp(rule.month, 1, 12);
      const int weekday = std::clamp(rule.day, 0, 6);
      const std::int64_t first = daysFromCivil(year, month, 1);
      const std::int64_t nextMonth = month == 12 ? daysFromCivil(year + 1, 1, 1) : daysFromCivil(year, month + 1, 1);
      const std::int64_t firstWeekday = ((first + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
      std::int64_t d = (weekday - firstWeekday + 7) % 7;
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
      start <= end ? (utcSeconds >= start && utcSeconds < end) : (utcSeconds < end || utcSeconds >= start);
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
    // As the C library: each change starts as day 0 at 00:00 and keeps what
    // was read of it before a fault; the end is read only after a whole
    // start, and what follows a whole end is ignored. A fault never loses
    // the offsets read before it.
    rule.start = ChangeRule{ChangeRule::Kind::dayOfYear, 0, 0, 0, 0};
    rule.end = rule.start;
    if (change(rule.start, true)) change(rule.end, false);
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

  // A change's "hh[:mm[:ss]]": unlike an offset, no part is held to a
  // clock's range; each is a 16-bit number, as the C library scans it.
  std::optional<std::int64_t> ruleTime() {
    std::int64_t parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
      if (i > 0) {
        if (peek() != ':' || pos_ + 1 >= text_.size() || !isDigit(text_[pos_ + 1])) break;
        ++pos_;
      }
      std::uint64_t value = 0;
      bool saturated = false;
      while (isDigit(peek())) {
        const auto digit = static_cast<std::uint64_t>(text_[pos_++] - '0');
        if (value > (UINT64_MAX - digit) / 10) saturated = true;
        if (!saturated) value = value * 10 + digit;
      }
      parts[i] = static_cast<std::int64_t>((saturated ? UINT64_MAX : value) & 0xFFFF);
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

  // One change into `rule`, as far as it reads; false at a fault.
  bool change(ChangeRule& rule, bool isStart) {
    if (peek() == ',') ++pos_;  // optional, as in early POSIX texts
    if (peek() == 'J' || isDigit(peek())) {
      rule.kind = peek() == 'J' ? ChangeRule::Kind::julianSkippingLeapDay : ChangeRule::Kind::dayOfYear;
      if (peek() == 'J') ++pos_;
      const auto day = number();
      if (!day || *day > 365 || (rule.kind == ChangeRule::Kind::julianSkippingLeapDay && *day == 0)) return false;
      rule.day = static_cast<int>(*day);
    } else if (peek() == 'M') {
      ++pos_;
      rule.kind = ChangeRule::Kind::monthWeekDay;
      // Each field is kept as soon as it is read, as the C library's scan does.
      const auto month = number();
      if (!month) return false;
      rule.month = static_cast<int>(std::min<std::int64_t>(*month, 99));
      const auto week = peek() == '.' ? (++pos_, number()) : std::nullopt;
      if (!week) return false;
      rule.week = static_cast<int>(std::min<std::int64_t>(*week, 99));
      const auto weekday = peek() == '.' ? (++pos_, number()) : std::nullopt;
      if (!weekday) return false;
      rule.day = static_cast<int>(std::min<std::int64_t>(*weekday, 99));
      if (*month < 1 || *month > 12 || *week < 1 || *week > 5 || *weekday > 6) return false;
    } else if (atEnd()) {
      rule = isStart ? ChangeRule{ChangeRule::Kind::monthWeekDay, 0, 2, 3, 2 * 3600}
                     : ChangeRule{ChangeRule::Kind::monthWeekDay, 0, 1, 11, 2 * 3600};
    } else {
      return false;
    }
    if (!atEnd() && peek() != '/' && peek() != ',') return false;
    rule.time = 2 * 3600;
    if (peek() == '/') {
      ++pos_;
      if (atEnd()) {
        rule.time = 0;
        return false;
      }
      const bool negative = peek() == '-';
      if (negative || peek() == '+') ++pos_;
      // Without digits the time stays 02:00, as in the C library.
      const auto time = isDigit(peek()) ? ruleTime() : std::optional<std::int64_t>(2 * 3600);
      rule.time = negative ? -*time : *time;
    }
    return true;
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

// Where the zone comes from: TZ, the file it names and that file's
// identity when it was looked at. Equal sources give the same rules.
struct ZoneSource {
  std::optional<std::string> tz;  // TZ as found (nullopt: unset)
  std::string path;               // the zone file looked for ("": none, UTC)
  bool isFile = false;            // `path` was a regular file of a zone's size
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified = 0;  // nanoseconds
  bool operator==(const ZoneSource&) const = default;
};

// A zone's rules, immutable once published.
struct Zone {
  ZoneSource source;
  std::string name;                      // its name under a zone folder, or ""
  std::vector<std::int64_t> transitions;  // ascending UTC seconds
  std::vector<std::uint8_t> typeAfter;    // the type in force from each transition
  std::vector<int> typeOffsets;           // seconds east of UTC
  int offsetBeforeTransitions = 0;        // or the only one without transitions
  std::optional<PosixRule> rule;          // a TZif footer, after the last transition
  bool ruleOnly = false;                  // a POSIX TZ text, no file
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
    // RFC 8536: an offset lies within -24:59:59 and +25:59:59; one beyond
    // (-100 h, INT32_MIN) is a damaged file.
    const std::int64_t offset = reader.read(4);
    if (offset < kLowestOffset || offset > kHighestOffset) return false;
    zone.typeOffsets.push_back(static_cast<int>(offset));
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

// The source TZ and TZDIR name now, as the C library finds the zone.
ZoneSource currentSource() {
  ZoneSource source;
  const char* tz = std::getenv("TZ");
  if (tz != nullptr) source.tz = tz;
  if (tz == nullptr) {
    source.path = "/etc/localtime";  // none: UTC
  } else {
    std::string_view name = tz;
    if (!name.empty() && name.front() == ':') name.remove_prefix(1);
    if (!name.empty() && name.front() == '/') {
      source.path = name;
    } else if (!name.empty()) {
      // TZDIR counts when the zone is looked for, as in the C library.
      const char* tzdir = std::getenv("TZDIR");
      source.path = tzdir != nullptr && *tzdir != '\0' ? tzdir : "/usr/share/zoneinfo";
      source.path += '/';
      source.path += name;
    }
  }
  struct stat status {};
  if (!source.path.empty() && ::stat(source.path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_size <= kLargestZoneFile) {
    source.isFile = true;
    source.device = status.st_dev;
    source.inode = status.st_ino;
    source.size = status.st_size;
    source.modified = std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec;
  }
  return source;
}

// The zone's name under a zone folder ("Europe/Paris") for a file reached
// by `path`, when one can be told: a link into a zoneinfo folder, or a copy
// of the zone /etc/timezone names.
std::string nameOfZoneFile(const ZoneSource& source, std::string_view bytes) {
  // "posix/Europe/Paris" is the same zone as "Europe/Paris".
  const auto plain = [](std::string name) {
    if (name.rfind("posix/", 0) == 0) name.erase(0, 6);
    return name;
  };
  if (source.tz && !source.tz->empty()) {
    std::string_view name = *source.tz;
    if (name.front() == ':') name.remove_prefix(1);
    if (!name.empty() && name.front() != '/') return plain(std::string(name));
  }
  if (char* real = ::realpath(source.path.c_str(), nullptr)) {
    const std::string resolved = real;
    std::free(real);
    const std::size_t at = resolved.rfind("/zoneinfo/");
    if (at != std::string::npos) return plain(resolved.substr(at + 10));
  }
  if (source.tz) return {};
  std::string named;
  if (posix::readFile("/etc/timezone", named)) return {};
  named.erase(std::min(named.find('\n'), named.size()));
  if (named.empty() || named.front() == '/' || named.find("..") != std::string::npos) return {};
  std::string copy;
  if (posix::readFile("/usr/share/zoneinfo/" + named, copy) || copy != bytes) return {};
  return named;
}

// The rules of `source` (TZ unset: /etc/localtime; a name: a TZif file, else
// a POSIX TZ rule; what is neither: UTC).
Zone* makeZone(const ZoneSource& source) {
  auto* zone = new Zone;
  zone->source = source;
  std::string bytes;
  if (source.isFile && !posix::readFile(source.path, bytes) && readZoneFile(bytes, *zone)) {
    zone->name = nameOfZoneFile(source, bytes);
    return zone;
  }
  if (!source.tz) {
    *zone = Zone{};
    zone->source = source;
    return zone;  // UTC
  }
  std::string_view name = *source.tz;
  if (!name.empty() && name.front() == ':') name.remove_prefix(1);
  *zone = Zone{};
  zone->source = source;
  if (name.empty()) return zone;  // UTC
  zone->ruleOnly = true;
  zone->rule = PosixReader(name).read();  // none: UTC
  return zone;
}

// The zones in use. A conversion takes the current slot's zone, counted in
// the slot's readers, so that a slot is only reused when no thread reads
// it. Nothing here takes a lock: a child forked at any moment converts
// without waiting (a count a parent's thread held stays up in the child,
// and that slot is simply never reused there). At most kSlots zones are
// kept; a zone is read again when it is needed after its slot was reused.
constexpr int kSlots = 8;
// Each slot's readers are counted in stripes, a thread always in the same
// one, so that threads dating at once do not share one counter's line.
constexpr int kStripes = 8;
struct alignas(64) Stripe {
  std::atomic<long> readers{0};
};
struct Slot {
  alignas(64) std::atomic<const Zone*> zone{nullptr};
  Stripe stripes[kStripes];
  [[nodiscard]] bool read() const {
    for (const Stripe& stripe : stripes) {
      if (stripe.readers.load(std::memory_order_seq_cst) != 0) return true;
    }
    return false;
  }
};
constinit Slot gSlots[kSlots];
constinit std::atomic<int> gNextStripe{0};
constinit thread_local int tStripe = -1;

int threadStripe() {
  if (tStripe < 0) tStripe = gNextStripe.fetch_add(1, std::memory_order_relaxed) % kStripes;
  return tStripe;
}
constinit std::atomic<int> gCurrent{-1};
// The one thread that looks at TZ and the file, by process: a child forked
// while its parent's thread looked takes over.
constinit std::atomic<pid_t> gLooker{0};
// When TZ and the zone file are next looked at (coarse monotonic clock); 0
// while a look is in progress, so that every date made meanwhile waits for
// its zone rather than take the one it may replace.
constinit std::atomic<std::int64_t> gNextLook{0};
constexpr std::int64_t kLookInterval = 1'000'000'000;
// How long a date waits for another thread's look (which takes micro-
// seconds) before it takes the zone in force; the first zone is always
// waited for.
constexpr std::int64_t kLookWaitBound = 1'000'000'000;
// The order in which slots were last made current, for reuse; the looker's.
constinit std::uint64_t gSlotUse[kSlots] = {};
constinit std::uint64_t gUses = 0;
// For tests: called in each look before its zone is made current, and the
// number of threads waiting for another thread's look.
constinit std::atomic<void (*)()> gLookHook{nullptr};
constinit std::atomic<int> gAwaitingLook{0};

std::int64_t coarseNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

bool becomeLooker() {
  const pid_t self = ::getpid();
  pid_t looker = 0;
  if (gLooker.compare_exchange_strong(looker, self)) return true;
  // Another thread of this process looks; one of a parent process never ends here.
  return looker != self && gLooker.compare_exchange_strong(looker, self);
}

void makeCurrent(int slot) {
  gSlotUse[slot] = ++gUses;
  gCurrent.store(slot, std::memory_order_seq_cst);
}

// Makes the zone of `source` current; false when every slot is read right
// now and it could not be.
bool makeSourceCurrent(const ZoneSource& source) {
  const int current = gCurrent.load(std::memory_order_seq_cst);
  if (current >= 0 && gSlots[current].zone.load(std::memory_order_acquire)->source == source) return true;
  for (int i = 0; i < kSlots; ++i) {
    const Zone* zone = gSlots[i].zone.load(std::memory_order_acquire);
    if (zone != nullptr && zone->source == source) {
      makeCurrent(i);
      return true;
    }
  }
  Zone* made = makeZone(source);
  // An empty slot, else the one made current longest ago that no thread reads.
  int chosen = -1;
  for (int i = 0; i < kSlots; ++i) {
    if (gSlots[i].zone.load(std::memory_order_acquire) == nullptr) {
      chosen = i;
      break;
    }
    if (i == current || gSlots[i].read()) continue;
    if (chosen < 0 || gSlotUse[i] < gSlotUse[chosen]) chosen = i;
  }
  if (chosen < 0) {
    delete made;
    return false;
  }
  const Zone* old = gSlots[chosen].zone.exchange(made, std::memory_order_seq_cst);
  makeCurrent(chosen);
  delete old;
  return true;
}

// Looks at TZ and the zone file, and makes their zone current; the looker's,
// who lets go of the look after it.
void lookAndLetGo() {
  // From here until the zone looked at is current, every date waits for it.
  gNextLook.store(0, std::memory_order_seq_cst);
  const ZoneSource source = currentSource();
  if (auto* hook = gLookHook.load(std::memory_order_acquire)) hook();
  // When every slot is read right now, the next date looks again.
  if (makeSourceCurrent(source)) gNextLook.store(coarseNow() + kLookInterval, std::memory_order_seq_cst);
  gLooker.store(0, std::memory_order_release);
}

bool lookDue() {
  return coarseNow() >= gNextLook.load(std::memory_order_seq_cst) || gCurrent.load(std::memory_order_seq_cst) < 0;
}

// Backs off while another thread looks: yields first, then sleeps a little
// longer each time, up to a millisecond.
void pause(int round) {
  if (round < 16) {
    std::this_thread::yield();
    return;
  }
  const timespec nap{0, std::min<long>(1'000'000, 20'000L << std::min(round - 16, 6))};
  ::nanosleep(&nap, nullptr);
}

// Looks when a look is due, or waits for the one another thread has begun:
// a date made while the zone is looked at takes the zone that look finds.
// The wait is bounded (see kLookWaitBound), and a child forked while its
// parent's thread looked takes the look over at once.
void lookNowIfDue() {
  if (!lookDue()) return;
  const std::int64_t giveUp = coarseNow() + kLookWaitBound;
  bool counted = false;
  for (int round = 0;; ++round) {
    if (becomeLooker()) {
      // Another thread's look may have ended just before.
      if (lookDue()) {
        lookAndLetGo();
      } else {
        gLooker.store(0, std::memory_order_release);
      }
      break;
    }
    if (!lookDue()) break;
    if (coarseNow() >= giveUp && gCurrent.load(std::memory_order_seq_cst) >= 0) break;
    if (!counted) {
      gAwaitingLook.fetch_add(1, std::memory_order_relaxed);
      counted = true;
    }
    pause(round);
  }
  if (counted) gAwaitingLook.fetch_sub(1, std::memory_order_relaxed);
}

// The current zone, held until destroyed.
class ZoneUse {
 public:
  ZoneUse() {
    const int stripe = threadStripe();
    for (;;) {
      lookNowIfDue();
      const int slot = gCurrent.load(std::memory_order_seq_cst);
      if (slot < 0) continue;  // the first zone: looked at again
      std::atomic<long>& readers = gSlots[slot].stripes[stripe].readers;
      readers.fetch_add(1, std::memory_order_seq_cst);
      if (gCurrent.load(std::memory_order_seq_cst) == slot) {
        readers_ = &readers;
        zone_ = gSlots[slot].zone.load(std::memory_order_acquire);
        return;
      }
      readers.fetch_sub(1, std::memory_order_release);
    }
  }
  ~ZoneUse() { readers_->fetch_sub(1, std::memory_order_release); }
  ZoneUse(const ZoneUse&) = delete;
  ZoneUse& operator=(const ZoneUse&) = delete;
  const Zone& operator*() const { return *zone_; }

 private:
  std::atomic<long>* readers_ = nullptr;
  const Zone* zone_ = nullptr;
};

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

int localUtcOffsetSeconds(std::int64_t utcSeconds) {
  const ZoneUse zone;
  return offsetIn(*zone, utcSeconds);
}

std::string localZoneName() {
  const ZoneUse zone;
  return (*zone).name;
}

int keptLocalZoneCount() {
  int count = 0;
  for (const Slot& slot : gSlots) count += slot.zone.load(std::memory_order_acquire) != nullptr;
  return count;
}

void lookAtLocalZoneNow() {
  // Dates made from here on wait for this look, not only for one in progress.
  gNextLook.store(0, std::memory_order_seq_cst);
  for (int round = 0; !becomeLooker(); ++round) pause(round);
  lookAndLetGo();
}

void makeLocalZoneLookDue() { gNextLook.store(0, std::memory_order_seq_cst); }

void setLocalZoneLookHook(void (*hook)()) { gLookHook.store(hook, std::memory_order_release); }

int threadsAwaitingLocalZoneLook() { return gAwaitingLook.load(std::memory_order_relaxed); }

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
