// Local dates while another thread changes the environment: TZ is read
// only when the zone is looked at (at most once a second), so a thread
// adding variables with setenv does not bring down a thread that dates
// (a logger), no more than with the C library's localtime_r.
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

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

}  // namespace
}  // namespace vantrel::local_time_zone_concurrency_test
