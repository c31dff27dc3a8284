// Local dates while another thread changes the environment: TZ is read
// only when the zone is looked at (at most once a second), so a thread
// adding variables with setenv does not bring down a thread that dates
// (a logger), no more than with the C library's localtime_r. Zones
// replaced while threads date. And dates made while another thread looks at
// the zone: they take the zone that look finds, never the one it replaces.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "vantrel/core/deadline.h"

#include <gtest/gtest.h>

#include "vantrel/core/date_text.h"
#include "vantrel/core/internal/local_time_zone.h"

namespace vantrel::local_time_zone_concurrency_test {
namespace {

using std::chrono::system_clock;
using Clock = std::chrono::steady_clock;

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
  // New variables make the environment grow and move. The zone is looked
  // at again now and then, here, between them: on a loaded machine the
  // thousands of them may take longer than the second to the next look.
  for (int i = 0; i < 2000; ++i) {
    if (i % 100 == 0) core_internal::lookAtLocalZoneNow();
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

// TZ for a test, looked at when the test sets it and when it ends.
class ZoneForTest {
 public:
  explicit ZoneForTest(const char* tz) {
    if (const char* saved = std::getenv("TZ")) saved_ = saved;
    set(tz);
    core_internal::lookAtLocalZoneNow();
  }
  ~ZoneForTest() {
    core_internal::setLocalZoneLookHook(nullptr);
    if (saved_) ::setenv("TZ", saved_->c_str(), 1); else ::unsetenv("TZ");
    core_internal::lookAtLocalZoneNow();
  }
  ZoneForTest(const ZoneForTest&) = delete;
  ZoneForTest& operator=(const ZoneForTest&) = delete;
  // Changes TZ without a look: dates follow at the next one.
  static void set(const char* tz) { ::setenv("TZ", tz, 1); }

 private:
  std::optional<std::string> saved_;
};

constexpr int kOldOffset = 3600;
constexpr int kNewOffset = 9 * 3600;
// How long a date waits for another thread's look before it takes the zone
// in force (a second, on the coarse clock, which may lag a tick behind).
constexpr auto kLookWaitBound = std::chrono::milliseconds(990);

int localOffsetNow() { return dateFields(system_clock::now(), TimeZoneChoice::local).utcOffsetSeconds; }

// What the held look below shares with the dating threads.
struct HeldLook {
  static constexpr int kDaters = 3;
  std::atomic<bool> looking{false};
  std::atomic<int> dated{0};
  std::atomic<bool> gaveUp{false};
};
HeldLook* gHeld = nullptr;

// In the look: lets the daters go, and holds the look until each of them has
// either dated (taking the old zone) or waits for this look.
void holdLook() {
  HeldLook& held = *gHeld;
  held.looking.store(true);
  const auto deadline = deadlineAfter(std::chrono::seconds(120));
  while (held.dated.load() + core_internal::threadsAwaitingLocalZoneLook() < HeldLook::kDaters) {
    if (std::chrono::steady_clock::now() > deadline) {
      held.gaveUp.store(true);
      return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Threads that date while another thread's look is held (begun by a date
// once the look is due, or by an explicit look) get the zone that look
// found, however long it takes.
TEST(LocalTimeZoneConcurrency, DatesMadeDuringALookTakeTheZoneItFinds) {
  enum class Start { dateOnceDue, explicitLook };
  for (const Start start : {Start::dateOnceDue, Start::explicitLook}) {
    SCOPED_TRACE(start == Start::dateOnceDue ? "a date once the look is due" : "an explicit look");
    const ZoneForTest zone("OLD-1");
    ASSERT_EQ(localOffsetNow(), kOldOffset);
    HeldLook held;
    gHeld = &held;
    core_internal::setLocalZoneLookHook(holdLook);
    ZoneForTest::set("NEW-9");
    std::atomic<int> offsets[HeldLook::kDaters] = {};
    Clock::time_point asked[HeldLook::kDaters] = {};
    std::vector<std::thread> daters;
    for (int i = 0; i < HeldLook::kDaters; ++i) {
      daters.emplace_back([&, i] {
        while (!held.looking.load()) std::this_thread::yield();
        asked[i] = Clock::now();
        offsets[i].store(localOffsetNow());
        held.dated.fetch_add(1);
      });
    }
    int looker = 0;
    if (start == Start::dateOnceDue) {
      core_internal::makeLocalZoneLookDue();
      looker = localOffsetNow();
    } else {
      core_internal::lookAtLocalZoneNow();
      looker = localOffsetNow();
    }
    const auto lookEndedBy = Clock::now();
    for (auto& dater : daters) dater.join();
    core_internal::setLocalZoneLookHook(nullptr);
    EXPECT_FALSE(held.gaveUp.load());
    EXPECT_EQ(looker, kNewOffset);
    // A date may take the zone in force only once it has waited the whole
    // bound for a look that had not ended by then (the look is held until
    // every dater waits: a loaded machine may start a dater late).
    for (int i = 0; i < HeldLook::kDaters; ++i) {
      if (asked[i] + kLookWaitBound > lookEndedBy) {
        EXPECT_EQ(offsets[i].load(), kNewOffset) << "thread " << i;
      }
    }
    gHeld = nullptr;
  }
}

// The review's case without a held look: after each change, several threads
// date together right when the look is due. None takes the old zone, in
// whichever order the threads reach the look, and none goes back to the old
// zone after any thread's date showed the new one.
TEST(LocalTimeZoneConcurrency, ThreadsDatingAtADueLookAllFollowTheChange) {
  constexpr int kThreads = 4;
  constexpr int kChanges = 100;
  constexpr int kDatesEach = 3;
  const ZoneForTest zone("OLD-1");
  int oldShown = 0;
  int backToOld = 0;
  for (int change = 0; change < kChanges; ++change) {
    const bool toNew = change % 2 == 0;
    const int before = toNew ? kOldOffset : kNewOffset;
    const int after = toNew ? kNewOffset : kOldOffset;
    ASSERT_EQ(localOffsetNow(), before);
    ZoneForTest::set(toNew ? "NEW-9" : "OLD-1");
    core_internal::makeLocalZoneLookDue();
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<bool> afterShown{false};
    std::atomic<int> backHere{0};
    // When each date in the old zone was asked for, and by when the look
    // had ended (the first date in the new zone had returned).
    std::mutex mutex;
    std::vector<Clock::time_point> oldAsked;
    std::optional<Clock::time_point> lookEndedBy;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        ready.fetch_add(1);
        while (!go.load()) std::this_thread::yield();
        for (int d = 0; d < kDatesEach; ++d) {
          const bool shownBefore = afterShown.load();
          const auto asked = Clock::now();
          const int offset = localOffsetNow();
          if (offset == after) {
            afterShown.store(true);
            const auto returned = Clock::now();
            std::lock_guard lock(mutex);
            if (!lookEndedBy || returned < *lookEndedBy) lookEndedBy = returned;
          } else {
            if (shownBefore) backHere.fetch_add(1);
            std::lock_guard lock(mutex);
            oldAsked.push_back(asked);
          }
        }
      });
    }
    while (ready.load() < kThreads) std::this_thread::yield();
    go.store(true);
    for (auto& thread : threads) thread.join();
    // A date may take the old zone only once it has waited the whole bound
    // for a look that had not ended by then (a loaded machine keeping the
    // looking thread from running).
    for (const Clock::time_point asked : oldAsked) {
      if (!lookEndedBy || asked + kLookWaitBound > *lookEndedBy) ++oldShown;
    }
    backToOld += backHere.load();
  }
  EXPECT_EQ(oldShown, 0) << "dates in the zone before the change, of " << kChanges * kThreads * kDatesEach;
  EXPECT_EQ(backToOld, 0) << "dates in the old zone after one showed the new";
}

}  // namespace
}  // namespace vantrel::local_time_zone_concurrency_test
