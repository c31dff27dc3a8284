// Every local date of the library comes from core's one reader of the
// zone: at one instant the stamps, DateFormatter and Calendar in the
// current zone, TimeZone::current(), the CSV logger's dates and core's
// local dates all give the C library's local time (localtime_r after
// tzset), for every way of naming the zone.
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/foundation/date_test_support.h"
#include "tests/foundation/files_test_support.h"
#include "vantrel/core/date_text.h"
#include "vantrel/core/internal/local_time_zone.h"
#include "vantrel/foundation/logs/internal/log_date.h"
#include "vantrel/foundation/time/date_stamps.h"
#include "vantrel/platform/foundation/time/calendar.h"
#include "vantrel/platform/foundation/time/date_formatter.h"

namespace vantrel::local_dates_agree_test {
namespace {

namespace fs = std::filesystem;
using testing::ScopedZone;

std::string two(int value) { return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)}; }

// "GMT", "GMT+05:30", "GMT-04:00": the fixed zone of an offset.
std::string fixedIdentifier(int seconds) {
  const int minutes = (seconds < 0 ? -seconds : seconds) / 60;
  if (minutes == 0) return "GMT";
  return std::string(seconds < 0 ? "GMT-" : "GMT+") + two(minutes / 60) + ":" + two(minutes % 60);
}

// What the C library says of `date`: "yyyy-MM-dd_HH-mm-ss" and the offset.
std::pair<std::string, long> cLibraryLocal(Date date) {
  const std::time_t t = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  EXPECT_NE(::localtime_r(&t, &local), nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
  return {text, local.tm_gmtoff};
}

// Every local date of the library at `date`, against the C library's.
void expectAllAgree(Date date, const std::string& expectedStamp, const std::string& expectedIdentifier) {
  const auto [cStamp, cOffset] = cLibraryLocal(date);
  EXPECT_EQ(cStamp, expectedStamp);
  // Stamps.
  EXPECT_EQ(qYyyyMmDdHhMmSs(date), expectedStamp);
  EXPECT_EQ(qEasy(date), expectedStamp.substr(0, 13) + expectedStamp.substr(14, 2));
  EXPECT_EQ(qEasyTime(date), expectedStamp.substr(11));
  const int hour = std::stoi(expectedStamp.substr(11, 2));
  const int minute = std::stoi(expectedStamp.substr(14, 2));
  EXPECT_TRUE(vtIsTimeBetweenSlang(date, hour * 100 + minute, hour * 100 + minute + 1));
  // Core's and the CSV logger's dates.
  std::string csv;
  foundation_internal::appendLogDate(csv, date);
  const std::string dashed = expectedStamp.substr(0, 10) + " " + two(hour) + ":" + two(minute) + ":" +
                             expectedStamp.substr(17, 2);
  EXPECT_EQ(csv.substr(0, 19), dashed);
  EXPECT_EQ(dateTimeSecondsText(date, TimeZoneChoice::local), dashed);
  EXPECT_EQ(dateFields(date, TimeZoneChoice::local).utcOffsetSeconds, cOffset);
  // A formatter in the current zone, by default and given the zone.
  DateFormatter byDefault;
  byDefault.setLocale(Locale("en_US_POSIX"));
  byDefault.setCalendar(CalendarIdentifier::gregorian);
  byDefault.setDateFormat("yyyy-MM-dd_HH-mm-ss");
  EXPECT_EQ(byDefault.string(date), expectedStamp);
  EXPECT_EQ(byDefault.date(expectedStamp), std::chrono::floor<std::chrono::seconds>(date));
  DateFormatter given("yyyy-MM-dd_HH-mm-ss xx");
  given.setLocale(Locale("en_US_POSIX"));
  given.setTimeZone(TimeZone::current());
  const int offsetMinutes = static_cast<int>((cOffset < 0 ? -cOffset : cOffset) / 60);
  EXPECT_EQ(given.string(date),
            expectedStamp + (cOffset < 0 ? " -" : " +") + two(offsetMinutes / 60) + two(offsetMinutes % 60));
  // Calendar.
  const Calendar calendar(CalendarIdentifier::gregorian);
  EXPECT_EQ(calendar.component(CalendarComponent::hour, date), hour);
  EXPECT_EQ(calendar.component(CalendarComponent::day, date), std::stoi(expectedStamp.substr(8, 2)));
  // The day's start in the local zone.
  const Date start = foundation_internal::beginningOfDay(date);
  EXPECT_EQ(qYyyyMmDdHhMmSs(start), expectedStamp.substr(0, 11) + "00-00-00");
  EXPECT_EQ(qYyyyMmDdHhMmSs(start - std::chrono::seconds(1)).substr(0, 10) < expectedStamp.substr(0, 10), true);
  // The zone's identifier: its name, or the fixed zone of the offset now.
  const int offsetNow = dateFields(std::chrono::system_clock::now(), TimeZoneChoice::local).utcOffsetSeconds;
  EXPECT_EQ(TimeZone::current().identifier(), expectedIdentifier.empty() ? fixedIdentifier(offsetNow) : expectedIdentifier);
  EXPECT_EQ(byDefault.timeZone(), TimeZone::current());
}

TEST(LocalDatesAgree, EveryCallGivesTheCLibrarysLocalTime) {
  const fs::path folder = fs::temp_directory_path() / ("vantrel-agree-" + std::to_string(::getpid()));
  fs::create_directories(folder / "Test");
  fs::copy_file("/usr/share/zoneinfo/Australia/Adelaide", folder / "Test" / "Zone",
                fs::copy_options::overwrite_existing);
  struct Case {
    const char* tz;
    const char* tzdir;
    const char* stamp;       // at 2024-01-15 16:13:02 UTC
    const char* identifier;  // "": the fixed zone of the offset now
  };
  const Case cases[] = {
      {"EST5EDT,M3.2.0,M11.1.0", nullptr, "2024-01-15_11-13-02", ""},
      {"CET-1CEST,M3.5.0,M10.5.0/3", nullptr, "2024-01-15_17-13-02", ""},
      {"<+0330>-3:30", nullptr, "2024-01-15_19-43-02", "GMT+03:30"},
      {"AAA3BBB,M3.2.0,M11.1.0/2x", nullptr, "2024-01-15_13-13-02", ""},
      {"", nullptr, "2024-01-15_16-13-02", "GMT"},
      {"UTC", nullptr, "2024-01-15_16-13-02", "UTC"},
      {":Europe/Paris", nullptr, "2024-01-15_17-13-02", "Europe/Paris"},
      {"America/Sao_Paulo", nullptr, "2024-01-15_13-13-02", "America/Sao_Paulo"},
      {"/usr/share/zoneinfo/Asia/Tokyo", nullptr, "2024-01-16_01-13-02", "Asia/Tokyo"},
      {"Test/Zone", "", "2024-01-16_02-43-02", ""},  // TZDIR: a zone ICU does not know by that name
  };
  const Date date = *parseIsoDateTime("2024-01-15T16:13:02.250Z");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tz);
    ScopedZone zone(c.tz, c.tzdir != nullptr ? std::optional<std::string>(folder.string()) : std::nullopt);
    expectAllAgree(date, c.stamp, c.identifier);
  }
  fs::remove_all(folder);
}

// Under a POSIX rule (no zone ICU knows), a calendar day across the change
// keeps the wall-clock time at the rule's offsets, hours move the instant,
// and a formatter reads a summer text at the summer offset.
TEST(LocalDatesAgree, CalendarAndParsingFollowARulesChanges) {
  ScopedZone zone("EST5EDT,M3.2.0,M11.1.0");
  const Calendar calendar(CalendarIdentifier::gregorian);
  const Date saturdayNoon = *parseIsoDateTime("2024-03-09T17:00:00Z");  // 12:00 EST
  const Date sundayNoon = *parseIsoDateTime("2024-03-10T16:00:00Z");    // 12:00 EDT
  EXPECT_EQ(calendar.dateByAdding(DateComponents(1, CalendarComponent::day), saturdayNoon), sundayNoon);
  EXPECT_EQ(calendar.dateByAdding(DateComponents(-1, CalendarComponent::day), sundayNoon), saturdayNoon);
  EXPECT_EQ(calendar.dateByAdding(DateComponents(24, CalendarComponent::hour), saturdayNoon),
            *parseIsoDateTime("2024-03-10T17:00:00Z"));
  EXPECT_EQ(calendar.component(CalendarComponent::hour, sundayNoon), 12);
  DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
  formatter.setLocale(Locale("en_US_POSIX"));
  EXPECT_EQ(formatter.date("2024-07-15 12:00:00"), *parseIsoDateTime("2024-07-15T16:00:00Z"));
  EXPECT_EQ(formatter.date("2024-01-15 12:00:00"), *parseIsoDateTime("2024-01-15T17:00:00Z"));
  EXPECT_EQ(formatter.string(*parseIsoDateTime("2024-07-15T16:00:00Z")), "2024-07-15 12:00:00");
  // The day's start on the day of the change, and on the day after.
  EXPECT_EQ(foundation_internal::beginningOfDay(sundayNoon), *parseIsoDateTime("2024-03-10T05:00:00Z"));
  EXPECT_EQ(foundation_internal::beginningOfDay(sundayNoon + std::chrono::hours(24)),
            *parseIsoDateTime("2024-03-11T04:00:00Z"));
}

// The system zone replaced while the program runs (as a desktop's date
// settings replace /etc/localtime; here a file TZ names): every local date
// follows it together, within about a second, never some of them.
TEST(LocalDatesAgree, AReplacedZoneIsFollowedByEveryCallAtOnce) {
  const fs::path folder = fs::temp_directory_path() / ("vantrel-agree-switch-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::copy_file("/usr/share/zoneinfo/Europe/Paris", folder / "localtime", fs::copy_options::overwrite_existing);
  const Date date = *parseIsoDateTime("2024-01-15T16:13:02Z");
  ScopedZone zone((folder / "localtime").string());
  expectAllAgree(date, "2024-01-15_17-13-02", "");
  fs::copy_file("/usr/share/zoneinfo/Asia/Tokyo", folder / "next", fs::copy_options::overwrite_existing);
  fs::rename(folder / "next", folder / "localtime");
  // Seen within about a second; the bound is generous, for a loaded machine.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (qEasyTime(date) != "01-13-02" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The C library reads a file again only for another TZ value.
  const std::string path = (folder / "localtime").string();
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  ::setenv("TZ", path.c_str(), 1);
  ::tzset();
  expectAllAgree(date, "2024-01-16_01-13-02", "");
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vantrel::local_dates_agree_test
