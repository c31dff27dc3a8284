// Local dates come from the library's own reading of the zone's rules: the
// same offsets as the C library's for zone files, POSIX TZ rules and every
// way of naming them, and no lock a forked child could find held.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/spawn_self.h"
#include "vantrel/core/date_text.h"
#include "vantrel/core/internal/local_time_zone.h"
#include "vantrel/platform/posix/read_file.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// Sets TZ (unset for nullopt) and TZDIR for the C library and the library
// alike, and puts both back.
class ScopedZone {
 public:
  ScopedZone(std::optional<std::string> tz, std::optional<std::string> tzdir = std::nullopt) {
    save("TZ", savedTz_);
    save("TZDIR", savedTzdir_);
    set("TZ", tz);
    set("TZDIR", tzdir);
    ::tzset();
    core_internal::lookAtLocalZoneNow();
  }
  ~ScopedZone() {
    set("TZ", savedTz_);
    set("TZDIR", savedTzdir_);
    ::tzset();
    core_internal::lookAtLocalZoneNow();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  static void save(const char* name, std::optional<std::string>& into) {
    if (const char* value = std::getenv(name)) into = value;
  }
  static void set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::optional<std::string> savedTz_;
  std::optional<std::string> savedTzdir_;
};

long cLibraryOffset(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  return ::localtime_r(&t, &local) != nullptr ? local.tm_gmtoff : -1;
}

int libraryOffset(std::int64_t seconds) {
  return dateFields(system_clock::time_point(std::chrono::seconds(seconds)), TimeZoneChoice::local).utcOffsetSeconds;
}

// Compares the offsets at instants ~3 days apart from `from` to `to`, and
// around each change the C library shows between two of them (the exact
// second found by halving), so every transition is checked to the second.
void expectSameOffsetsAsTheCLibrary(std::int64_t from, std::int64_t to) {
  constexpr std::int64_t kStep = 3 * 86400 + 3601;
  int wrong = 0;
  const auto compare = [&](std::int64_t t) {
    const long want = cLibraryOffset(t);
    const int got = libraryOffset(t);
    if (got != want && ++wrong <= 5) ADD_FAILURE() << "at " << t << " s: " << got << " instead of " << want;
  };
  long before = cLibraryOffset(from);
  for (std::int64_t t = from; t < to; t += kStep) {
    compare(t);
    const long after = cLibraryOffset(t + kStep);
    if (after == before) continue;
    std::int64_t low = t;  // the change lies in (low, high]
    std::int64_t high = t + kStep;
    while (high - low > 1) {
      const std::int64_t middle = low + (high - low) / 2;
      (cLibraryOffset(middle) == before ? low : high) = middle;
    }
    for (const std::int64_t around : {high - 1, high, high + 1}) compare(around);
    before = after;
  }
  EXPECT_EQ(wrong, 0);
}

constexpr std::int64_t k1900 = -2208988800;
constexpr std::int64_t k1971 = 31536000;
constexpr std::int64_t k2100 = 4102444800;

TEST(LocalTimeZone, ZoneFilesGiveTheCLibrarysOffsets) {
  // Northern and southern daylight time, half and quarter hours, negative
  // and two-hour daylight time, zones that dropped or changed their rules,
  // and each way of naming a file.
  for (const char* zone :
       {"Europe/Paris", "America/New_York", "Australia/Sydney", "Australia/Lord_Howe", "Asia/Kolkata",
        "Pacific/Chatham", "America/Sao_Paulo", "Europe/Dublin", "Africa/Casablanca", "America/Nuuk",
        "Antarctica/Troll", "Pacific/Kiritimati", "America/St_Johns", "Asia/Tehran", "Europe/Moscow", "UTC",
        "EST5EDT", ":Europe/London", "/usr/share/zoneinfo/Asia/Tokyo"}) {
    SCOPED_TRACE(zone);
    ScopedZone scope(zone);
    expectSameOffsetsAsTheCLibrary(k1900, k2100);
  }
}

TEST(LocalTimeZone, PosixRulesGiveTheCLibrarysOffsets) {
  // Rules by month, week and day, by day of the year (February 29 counted
  // or not), with change times past midnight and negative; fixed offsets
  // with minutes and seconds; quoted names. The C library computes the
  // changes of years up to 1970 from 1970's start, so the comparison
  // starts after it.
  for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "NZST-12NZDT,M9.5.0,M4.1.0/3", "<+0330>-3:30",
                           "IST-2IDT,M3.4.4/26,M10.5.0", "<-03>3<-02>,M3.5.0/-2,M10.5.0/-1", "XXX3YYY,J60/2,J300/2",
                           "XXX3YYY,59/2,299/2", "AAA-10:30BBB-11,M10.1.0,M4.1.0", "ABC+2:15:30", "JST-9",
                           "WET0WEST,M3.5.0/1,M10.5.0", "<+00>0<+02>-2,M3.5.0/1,M10.5.0/3"}) {
    SCOPED_TRACE(zone);
    ScopedZone scope(zone);
    expectSameOffsetsAsTheCLibrary(k1971, k2100);
  }
}

TEST(LocalTimeZone, UnsetEmptyAndUnknownZones) {
  const auto offsetAt = [](std::int64_t seconds) { return libraryOffset(seconds); };
  {
    ScopedZone unset(std::nullopt);  // /etc/localtime
    expectSameOffsetsAsTheCLibrary(k1900, k2100);
  }
  {
    ScopedZone empty("");
    EXPECT_EQ(offsetAt(1700000000), 0);
  }
  {
    ScopedZone unknown("Nowhere/Atlantis");
    EXPECT_EQ(offsetAt(1700000000), cLibraryOffset(1700000000));
    EXPECT_EQ(offsetAt(1700000000), 0);
  }
  {
    // Daylight time without rules follows the US rules.
    ScopedZone noRules("XXX3YYY");
    EXPECT_EQ(offsetAt(1700000000), -3 * 3600);  // 2023-11-14
    EXPECT_EQ(offsetAt(1689000000), -2 * 3600);  // 2023-07-10
    EXPECT_EQ(offsetAt(1678597200 - 1), -3 * 3600);  // 2023-03-12 02:00 at -3
    EXPECT_EQ(offsetAt(1678597200), -2 * 3600);
  }
}

TEST(LocalTimeZone, FollowsTzAtEachCallAndTzdirWhenAZoneIsRead) {
  const fs::path folder = fs::temp_directory_path() / ("vantrel-zones-" + std::to_string(::getpid()));
  fs::create_directories(folder / "Test");
  fs::copy_file("/usr/share/zoneinfo/Australia/Adelaide", folder / "Test" / "Zone",
                fs::copy_options::overwrite_existing);
  const auto t = system_clock::time_point(std::chrono::milliseconds(1700000000123));  // 2023-11-14 22:13:20 UTC
  {
    ScopedZone scope("Test/Zone", folder.string());
    EXPECT_EQ(dateTimeOffsetText(t, TimeZoneChoice::local), "2023-11-15 08:43:20 +1030");
    expectSameOffsetsAsTheCLibrary(k1900, k2100);
  }
  // No tzset: the library reads TZ itself.
  ::setenv("TZ", "HST10", 1);
  core_internal::lookAtLocalZoneNow();
  EXPECT_EQ(dateTimeText(t, TimeZoneChoice::local), "2023-11-14 12:13:20.123");
  ::setenv("TZ", "Europe/Berlin", 1);
  core_internal::lookAtLocalZoneNow();
  EXPECT_EQ(dateTimeText(t, TimeZoneChoice::local), "2023-11-14 23:13:20.123");
  ::unsetenv("TZ");
  ::tzset();
  core_internal::lookAtLocalZoneNow();
  fs::remove_all(folder);
}

// A damaged or foreign file named by TZ is no zone: the text is read as a
// POSIX rule, and what is neither is UTC.
TEST(LocalTimeZone, AFileThatIsNoZoneFileIsNotRead) {
  const fs::path folder = fs::temp_directory_path() / ("vantrel-zones-bad-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::string zone;
  ASSERT_FALSE(posix::readFile("/usr/share/zoneinfo/Europe/Paris", zone));
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Empty", ""},
      {"Text", "not a zone\n"},
      {"Cut", zone.substr(0, 60)},
      {"CutLater", zone.substr(0, zone.size() / 2)},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    std::ofstream(folder / name, std::ios::binary) << bytes;
    ScopedZone scope((folder / name).string());
    EXPECT_EQ(libraryOffset(1700000000), 0);
  }
  {
    ScopedZone scope("/dev/zero");
    EXPECT_EQ(libraryOffset(1700000000), 0);
  }
  fs::remove_all(folder);
}

// A rule part read wrong: the C library reads what it can and never
// falls to UTC; changes at one instant give no daylight time.
TEST(LocalTimeZone, RulesReadWrongAreReadAsTheCLibraryReadsThem) {
  struct Case {
    const char* tz;
    int january;  // offsets on 2024-01-15 and 2024-07-15
    int july;
  };
  const Case cases[] = {
      {"AAA3BBB,M3.2.0,M11.1.0/2x", -3 * 3600, -2 * 3600},  // the whole rule, the rest ignored
      {"AAA3BBB,J1/0,J1/1", -3 * 3600, -3 * 3600},         // start and end at one instant
      {"AAA3BBB,M3.2.0x,M11.1.0", -3 * 3600, -2 * 3600},   // start at 00:00, end day 0 at 00:00
      {"AAA3BBB,M3.2.0,M11.1", -3 * 3600, -2 * 3600},      // end cut short, its week kept
      {"AAA3BBB,X", -2 * 3600, -2 * 3600},                 // no change read: both day 0 at 00:00
      {"AAA3BBB,M3.2.0/168,M11.1.0", -3 * 3600, -2 * 3600},  // a change's hours beyond a week
  };
  constexpr std::int64_t kJanuary = 1705327200;
  constexpr std::int64_t kJuly = 1721052000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    ScopedZone scope(c.tz);
    EXPECT_EQ(libraryOffset(kJanuary), c.january);
    EXPECT_EQ(libraryOffset(kJuly), c.july);
    expectSameOffsetsAsTheCLibrary(k1971, k2100);
  }
}

// A TZif file whose one type has `offset` seconds.
std::string zoneFileWithOffset(std::int32_t offset) {
  std::string bytes = "TZif";
  bytes.append(16, '\0');  // version 1, reserved
  for (const std::uint32_t count : {0u, 0u, 0u, 0u, 1u, 4u}) {  // isut isstd leap time type char
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(count >> shift));
  }
  const auto bits = static_cast<std::uint32_t>(offset);
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(bits >> shift));
  bytes.push_back('\0');  // standard time
  bytes.push_back('\0');  // name at 0
  bytes.append("XYZ", 4);
  return bytes;
}

// An offset beyond what a zone can state is a damaged file, not a text of
// odd bytes (" -:000" for -100 h) or a negated INT32_MIN.
TEST(LocalTimeZone, AZoneFileWithAnOffsetOutOfRangeIsDamaged) {
  EXPECT_EQ(core_internal::zoneFileUtcOffsetSeconds(zoneFileWithOffset(3600), 0), 3600);
  EXPECT_EQ(core_internal::zoneFileUtcOffsetSeconds(zoneFileWithOffset(93599), 0), 93599);
  EXPECT_EQ(core_internal::zoneFileUtcOffsetSeconds(zoneFileWithOffset(-89999), 0), -89999);
  for (const std::int32_t offset : {-100 * 3600, 93600, -90000, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(core_internal::zoneFileUtcOffsetSeconds(zoneFileWithOffset(offset), 0), std::nullopt);
  }
  const fs::path file = fs::temp_directory_path() / ("vantrel-zone-damaged-" + std::to_string(::getpid()));
  std::ofstream(file, std::ios::binary) << zoneFileWithOffset(-100 * 3600);
  {
    ScopedZone scope(file.string());
    const auto t = system_clock::time_point(std::chrono::seconds(1700000000));
    EXPECT_EQ(dateTimeOffsetText(t, TimeZoneChoice::local), "2023-11-14 22:13:20 +0000");
  }
  fs::remove(file);
}

// What is kept stays bounded however many values TZ takes (a server that
// sets it per request), and a zone whose table was given up is read again.
TEST(LocalTimeZone, AtMostEightZonesAreKept) {
  const auto t = system_clock::time_point(std::chrono::seconds(1700000000));
  for (int minutes = 0; minutes < 40; ++minutes) {
    const std::string tz = "<+XX>-" + std::to_string(minutes / 60) + ":" + std::to_string(minutes % 60);
    ScopedZone scope(tz);
    ASSERT_EQ(libraryOffset(1700000000), minutes * 60) << tz;
    EXPECT_LE(core_internal::keptLocalZoneCount(), 8);
  }
  ScopedZone scope("<+XX>-0:5");
  EXPECT_EQ(dateTimeOffsetText(t, TimeZoneChoice::local), "2023-11-14 22:18:20 +0005");
  EXPECT_LE(core_internal::keptLocalZoneCount(), 8);
}

// Without the test's prompt, a change of TZ, and of the file it names, is
// seen within about a second; TZ is not read at every date.
TEST(LocalTimeZone, AChangeIsSeenWithinASecond) {
  const fs::path folder = fs::temp_directory_path() / ("vantrel-zones-switch-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::copy_file("/usr/share/zoneinfo/Europe/Paris", folder / "zone", fs::copy_options::overwrite_existing);
  // Whether a date asked for by a second and a half after the change (just
  // made) shows `offset`. The moment each date is asked for is taken before
  // it, so a thread kept from running only delays the answer, never changes it.
  const auto seesOffsetWithinASecond = [](int offset) {
    const auto changed = std::chrono::steady_clock::now();
    for (;;) {
      const auto asked = std::chrono::steady_clock::now();
      if (libraryOffset(1700000000) == offset) return true;
      if (asked - changed >= std::chrono::milliseconds(1500)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  {
    ScopedZone scope((folder / "zone").string());
    ASSERT_EQ(libraryOffset(1700000000), 3600);
    // The file replaced, as a desktop's date settings replace /etc/localtime.
    fs::copy_file("/usr/share/zoneinfo/Asia/Tokyo", folder / "next", fs::copy_options::overwrite_existing);
    fs::rename(folder / "next", folder / "zone");
    EXPECT_TRUE(seesOffsetWithinASecond(9 * 3600));
    ::setenv("TZ", "HST10", 1);
    EXPECT_TRUE(seesOffsetWithinASecond(-10 * 3600));
  }
  fs::remove_all(folder);
}

// A child forked while another thread of its parent is inside the C
// library's zone conversion (holding its lock) still dates in local time.
TEST(LocalTimeZone, AChildForkedDuringAConversionDatesInLocalTime) {
  ScopedZone scope("Europe/Paris");
  const auto t = system_clock::time_point(std::chrono::milliseconds(1700000000123));
  ASSERT_EQ(dateTimeText(t, TimeZoneChoice::local), "2023-11-14 23:13:20.123");
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&stop, i] {
      std::time_t now = 1700000000;
      while (!stop.load(std::memory_order_relaxed)) {
        std::tm local{};
        if (i == 0) {
          (void)::localtime_r(&now, &local);
          ++now;
        } else {
          ::tzset();  // reads the zone again
        }
      }
    });
  }
  constexpr int kForks = 30;  // with localtime_r in the child, about 40 % hang
  int hung = 0;
  int wrong = 0;
  for (int i = 0; i < kForks; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(dateTimeText(t, TimeZoneChoice::local) == "2023-11-14 23:13:20.123" ? 0 : 1);
    const int status = testing::waitForChild(child, std::chrono::seconds(5));
    hung += status == -1;
    wrong += status == 1;
  }
  stop = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(hung, 0) << "of " << kForks;
  EXPECT_EQ(wrong, 0) << "of " << kForks;
}

}  // namespace
}  // namespace vantrel
