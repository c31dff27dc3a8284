// Local dates while another thread changes the environment: TZ is read
// only when the zone is looked at (at most once a second), so a thread
// adding variables with setenv does not bring down a thread that dates
// (a logger), no more than with the C library's localtime_r. And zones
// replaced while threads date.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vantrel/core/date_text.h"
#include "vantrel/core/internal/local_time_zone.h"

namespace vantrel::local_time_zone_concurrency_test {
namespace {

using std::chrono::system_clock;

TEST(LocalTimeZoneConcurrency, DatesGoOnWhileAnotherThreadSetsVariables) {
  // The zone looked at just now: the next look is a second away, and the
  // variables below are set within milliseconds (like the C library, the
  // look itself reads the environment, so it is not raced here).
  core_internal::lookAtLocalZoneNow();
  std::atomic<bool> stop{false};
  std::atomic<long> dates{0};
  std::thread dater([&] {
    std::string out;
    while (!stop.load(std::memory_order_relaxed)) {
      out.clear();
      appendDateTimeText(out, system_clock::now(), TimeZoneChoice::local);
      if (out.size() != 23) ADD_FAILURE() << out;
      dates.fetch_add(1, std::memory_order_relaxed);
    }
  });
  while (dates.load() == 0) std::this_thread::yield();
  // New variables make the environment grow and move.
  for (int i = 0; i < 2000; ++i) {
    const std::string name = "VANTREL_CONCURRENT_" + std::to_string(i);
    ::setenv(name.c_str(), "1", 1);
  }
  stop = true;
  dater.join();
  for (int i = 0; i < 2000; ++i) ::unsetenv(("VANTREL_CONCURRENT_" + std::to_string(i)).c_str());
  EXPECT_GT(dates.load(), 0);
}

// Zones switched faster than they are kept (more than 8, so slots are
// reused) while threads date: each date is in one of the zones, never in a
// table being replaced.
TEST(LocalTimeZoneConcurrency, DatesStayWholeWhileZonesAreReplaced) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("vantrel-zones-race-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::copy_file("/usr/share/zoneinfo/Etc/GMT-1", folder / "zone", fs::copy_options::overwrite_existing);
  const std::optional<std::string> savedTz =
      std::getenv("TZ") != nullptr ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
  ::setenv("TZ", (folder / "zone").c_str(), 1);
  core_internal::lookAtLocalZoneNow();
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> daters;
  for (int i = 0; i < 3; ++i) {
    daters.emplace_back([&] {
      while (!stop.load(std::memory_order_relaxed)) {
        const int offset = dateFields(system_clock::now(), TimeZoneChoice::local).utcOffsetSeconds;
        if (offset % 3600 != 0 || offset < 3600 || offset > 12 * 3600) wrong.fetch_add(1);
      }
    });
  }
  for (int i = 0; i < 60; ++i) {
    // A new file each time (a new inode): a new zone to read.
    const std::string source = "/usr/share/zoneinfo/Etc/GMT-" + std::to_string(i % 12 + 1);
    fs::copy_file(source, folder / "next", fs::copy_options::overwrite_existing);
    fs::rename(folder / "next", folder / "zone");
    core_internal::lookAtLocalZoneNow();
    EXPECT_EQ(dateFields(system_clock::now(), TimeZoneChoice::local).utcOffsetSeconds, (i % 12 + 1) * 3600);
  }
  stop = true;
  for (auto& dater : daters) dater.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(core_internal::keptLocalZoneCount(), 8);
  if (savedTz) ::setenv("TZ", savedTz->c_str(), 1); else ::unsetenv("TZ");
  core_internal::lookAtLocalZoneNow();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vantrel::local_time_zone_concurrency_test
