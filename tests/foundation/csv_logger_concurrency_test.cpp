#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/foundation/date_test_support.h"
#include "tests/foundation/files_test_support.h"
#include "tests/support/fixtures.h"
#include "vantrel/core/date_text.h"
#include "vantrel/core/deadline.h"
#include "vantrel/core/internal/local_time_zone.h"
#include "vantrel/foundation/logs/csv_logger.h"
#include "vantrel/platform/posix/unique_fd.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using testing::readLines;
using testing::TemporaryDirectory;

constexpr int kThreads = 8;
constexpr int kLinesPerThread = 2000;
// How long a flush that must succeed may take: generous, since a loaded
// machine may keep the writer's thread from running for seconds; a flush
// returns as soon as its lines are written.
constexpr std::chrono::milliseconds kCsvFlushBound = std::chrono::minutes(2);

// Each thread's lines keep their order, and none is lost or torn, while
// other threads write and flush at the same time.
TEST(CsvLoggerConcurrency, EightWritersKeepTheirOrder) {
  TemporaryDirectory tmp;
  auto logger = CsvLogger::create("threads", URL::fileURLWithPath(tmp.path().string(), true));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLinesPerThread; ++i) {
        logger->log({std::to_string(t), std::to_string(i)});
        if (i % 500 == 0) logger->flush();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(logger->flush(kCsvFlushBound));
  const auto lines = readLines(tmp.path() / "threads.log");
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    ASSERT_GT(line.size(), 24u) << line;
    const std::string rest = line.substr(24);  // after the date and the comma
    const auto comma = rest.find(',');
    ASSERT_NE(comma, std::string::npos) << line;
    const int t = std::stoi(rest.substr(0, comma));
    const int i = std::stoi(rest.substr(comma + 1));
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    ASSERT_EQ(i, next[static_cast<std::size_t>(t)]) << "thread " << t << " out of order";
    ++next[static_cast<std::size_t>(t)];
  }
}

// Calls whose order is fixed (by the callers' own lock) reach the file in
// exactly that order, whichever thread made them.
TEST(CsvLoggerConcurrency, FileOrderIsCallOrder) {
  TemporaryDirectory tmp;
  auto logger = CsvLogger::create("order", URL::fileURLWithPath(tmp.path().string(), true));
  std::mutex callOrder;
  int sequence = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kLinesPerThread; ++i) {
        std::lock_guard lock(callOrder);
        logger->logLine(std::to_string(sequence++), false);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(logger->flush(kCsvFlushBound));
  const auto lines = readLines(tmp.path() / "order.log");
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLinesPerThread));
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], std::to_string(i));
}

// Two loggers on one file, written from threads of their own, each with
// values that hold line feeds: each reads the other's records as they come,
// and none is ever taken for a torn one.
TEST(CsvLoggerConcurrency, TwoLoggersOnOneFileNeverTakeTheOthersRecordsForTornOnes) {
  TemporaryDirectory tmp;
  const fs::path file = tmp.path() / "shared.log";
  const URL url = URL::fileURLWithPath(file.string());
  const std::shared_ptr<CsvLogger> loggers[] = {CsvLogger::createWithLogFileUrl("a", url),
                                                CsvLogger::createWithLogFileUrl("b", url)};
  constexpr int kWriters = 4;
  constexpr int kRecords = 1000;
  // Long enough that one batch spans several pages, which a look could
  // otherwise meet half written.
  const std::string value(3000, 'v');
  std::vector<std::thread> threads;
  for (int t = 0; t < kWriters; ++t) {
    threads.emplace_back([&, t] {
      const auto& logger = loggers[t % 2];
      for (int i = 0; i < kRecords; ++i) {
        logger->log({std::to_string(t), std::to_string(i), "line\nfeed, \"" + value + "\""});
        if (i % 100 == 0) logger->flush();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& logger : loggers) ASSERT_TRUE(logger->flush(kCsvFlushBound));
  const std::string contents = testing::readFile(file);
  EXPECT_EQ(contents.find('\x18'), std::string::npos);
  // Each record: the date, the writer, its index, the quoted value; each
  // writer's in the order it logged them.
  const std::string written = ",\"line\nfeed, \"\"" + value + "\"\"\"\n";
  std::vector<int> next(kWriters, 0);
  for (std::size_t pos = 0; pos < contents.size();) {
    ASSERT_TRUE(testing::isLogDate(contents.substr(pos, 23))) << "at " << pos;
    pos += 24;
    const std::size_t comma = contents.find(',', pos);
    const std::size_t end = contents.find(',', comma + 1);
    ASSERT_NE(end, std::string::npos);
    const int t = std::stoi(contents.substr(pos, comma - pos));
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kWriters);
    ASSERT_EQ(std::stoi(contents.substr(comma + 1, end - comma - 1)), next[static_cast<std::size_t>(t)]++);
    ASSERT_EQ(contents.compare(end, written.size(), written), 0) << "at " << end;
    pos = end + written.size();
  }
  EXPECT_EQ(next, std::vector<int>(kWriters, kRecords));
}

// Another open of the file takes its lock now and then while threads log
// and flush with short timeouts: flushes that give up leave their lines
// queued, and every line lands once, in each thread's order.
TEST(CsvLoggerConcurrency, LinesKeepTheirOrderWhileAnotherTakesTheLockNowAndThen) {
  TemporaryDirectory tmp;
  const fs::path file = tmp.path() / "locked.log";
  auto logger = CsvLogger::createWithLogFileUrl("locked", URL::fileURLWithPath(file.string()));
  constexpr int kWriters = 4;
  constexpr int kRecords = 400;
  std::atomic<bool> writing{true};
  std::thread locker([&] {
    posix::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    while (writing.load()) {
      if (::flock(fd.get(), LOCK_EX) != 0) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      ::flock(fd.get(), LOCK_UN);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kWriters; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRecords; ++i) {
        logger->log({std::to_string(t), std::to_string(i)});
        if (i % 50 == 0) (void)logger->flush(std::chrono::milliseconds(t * 5));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  writing = false;
  locker.join();
  ASSERT_TRUE(logger->flush(kCsvFlushBound));
  const auto lines = readLines(file);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kWriters * kRecords));
  std::vector<int> next(kWriters, 0);
  for (const std::string& line : lines) {
    ASSERT_TRUE(testing::isLogDate(line.substr(0, 23))) << line;
    const std::string rest = line.substr(24);
    const auto comma = rest.find(',');
    ASSERT_NE(comma, std::string::npos) << line;
    const int t = std::stoi(rest.substr(0, comma));
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kWriters);
    ASSERT_EQ(std::stoi(rest.substr(comma + 1)), next[static_cast<std::size_t>(t)]++) << line;
  }
}

// What the held look below shares with the test.
struct LookHeldForALine {
  CsvLogger* logger = nullptr;
  std::filesystem::path file;
  std::chrono::system_clock::time_point logged;
  std::chrono::steady_clock::time_point loggedOnTheSteadyClock;
  bool gaveUp = false;
};
LookHeldForALine* gHeldForALine = nullptr;

// In the look: logs a line, and holds the look until the logger's thread
// has either written it or waits for this look to date it.
void logDuringTheLook() {
  LookHeldForALine& held = *gHeldForALine;
  held.logged = std::chrono::system_clock::now();
  held.loggedOnTheSteadyClock = std::chrono::steady_clock::now();
  held.logger->logLine("during");
  const auto deadline = deadlineAfter(std::chrono::seconds(120));
  while (core_internal::threadsAwaitingLocalZoneLook() == 0 && readLines(held.file).size() < 2) {
    if (std::chrono::steady_clock::now() > deadline) {
      held.gaveUp = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A one-thread program changes TZ; its next local date looks at the zone,
// and a line it logs meanwhile is dated on the logger's own thread: in the
// zone that look finds, not the one before.
TEST(CsvLoggerConcurrency, ALineDatedWhileTheZoneIsLookedAtTakesTheZoneFound) {
  TemporaryDirectory tmp;
  const testing::ScopedZone zone("OLD-1");
  auto logger = CsvLogger::create("zones", URL::fileURLWithPath(tmp.path().string(), true));
  logger->logLine("before");
  ASSERT_TRUE(logger->flush(kCsvFlushBound));
  LookHeldForALine held;
  held.logger = logger.get();
  held.file = tmp.path() / "zones.log";
  gHeldForALine = &held;
  ::setenv("TZ", "NEW-9", 1);
  core_internal::setLocalZoneLookHook(logDuringTheLook);
  core_internal::makeLocalZoneLookDue();
  const auto looked = std::chrono::system_clock::now();
  EXPECT_EQ(dateFields(looked, TimeZoneChoice::local).utcOffsetSeconds, 9 * 3600);
  const auto lookEndedBy = std::chrono::steady_clock::now();
  core_internal::setLocalZoneLookHook(nullptr);
  gHeldForALine = nullptr;
  ASSERT_TRUE(logger->flush(kCsvFlushBound));
  const auto after = std::chrono::system_clock::now();
  EXPECT_FALSE(held.gaveUp);
  const auto lines = readLines(held.file);
  ASSERT_EQ(lines.size(), 2u);
  // The same instant in the old zone is eight hours earlier. (The logger's
  // thread waits for the look a second at most, then takes the zone in
  // force: only a look that a loaded machine kept from ending within that
  // second may leave the line in the old zone.)
  const std::string date = lines[1].substr(0, 23);
  if (held.loggedOnTheSteadyClock + std::chrono::milliseconds(990) > lookEndedBy) {
    EXPECT_GE(date, dateTimeText(held.logged, TimeZoneChoice::local)) << lines[1];
  }
  EXPECT_LE(date, dateTimeText(after, TimeZoneChoice::local)) << lines[1];
  EXPECT_EQ(lines[1].substr(23), "during");
}

}  // namespace
}  // namespace vantrel
