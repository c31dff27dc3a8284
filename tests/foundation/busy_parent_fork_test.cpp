// A parent whose threads keep using every module with a thread, a queue or
// an exit hook (a CSV log dated in local time, an event log dated in UTC,
// dispatch, operations, a folder monitor and, in the second case, user
// defaults) forks many times at random moments. Children that call `exit`
// at once, and children that log, queue work, watch a folder and set
// defaults, each end with their own work written, none hanging; the
// parent's files hold each of its records once.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/foundation/directory_monitor_test_support.h"
#include "tests/foundation/localization_test_support.h"
#include "tests/support/busy_forks.h"
#include "tests/support/spawn_self.h"
#include "vantrel/foundation/logs/csv_logger.h"
#include "vantrel/foundation/logs/event_logger.h"
#include "vantrel/foundation/monitoring/directory_monitor.h"
#include "vantrel/platform/dispatch/dispatch_queue.h"
#include "vantrel/platform/dispatch/dispatch_semaphore.h"
#include "vantrel/platform/foundation/defaults/user_defaults.h"
#include "vantrel/platform/foundation/files/url.h"
#include "vantrel/platform/foundation/operations/operation_queue.h"

namespace vantrel::busy_parent_fork_test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kProgramVariable = "VANTREL_BUSY_PARENT_PROGRAM";
constexpr int kForks = 40;  // half end at once, half work
// The bounds of the waits below are for a broken run (a child that hangs on
// a lock or a thread of its parent's): on a loaded machine, where the
// parent's busy threads take their share too, each step can take seconds.
constexpr std::chrono::seconds kChildStepLimit{30};
constexpr std::chrono::seconds kChildLimit{60};
constexpr std::chrono::seconds kParentStepLimit{60};

// A child's checks: each failure is written to standard error, and the
// status becomes 1.
class ChildChecks {
 public:
  void check(bool holds, const std::string& what) {
    if (holds) return;
    const std::string line = "child " + std::to_string(::getpid()) + ": failed: " + what + "\n";
    (void)!::write(2, line.data(), line.size());
    status_ = 1;
  }
  // A check skipped, and why: written to standard error, the status stays.
  static void skip(const std::string& why) {
    const std::string line = "child " + std::to_string(::getpid()) + ": skipped: " + why + "\n";
    (void)!::write(2, line.data(), line.size());
  }
  [[nodiscard]] int status() const { return status_; }

 private:
  int status_ = 0;
};

class Work : public Operation {
 public:
  explicit Work(std::function<void()> work) : work_(std::move(work)) {}
  void main() override { work_(); }

 private:
  std::function<void()> work_;
};

// Counts the records of each text after the date ("2023-11-14 23:13:20.123,p17"
// counts under "p17"); a line without a comma counts under "(torn)".
std::map<std::string, int> recordCounts(const fs::path& file) {
  std::map<std::string, int> counts;
  std::istringstream in(testing::readWholeFile(file));
  for (std::string line; std::getline(in, line);) {
    const auto comma = line.find(',');
    ++counts[comma == std::string::npos ? "(torn)" : line.substr(comma + 1)];
  }
  return counts;
}

// The parent's threads, each repeating its use of one module until stopped.
class BusyThreads {
 public:
  ~BusyThreads() { stop(); }
  void add(std::function<void(const std::atomic<bool>& stop)> loop) {
    threads_.emplace_back([this, loop = std::move(loop)] { loop(stop_); });
  }
  void stop() {
    stop_ = true;
    for (auto& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// The forking program, started by the cases below as a process of its own
// ("<with defaults 0|1>:<folder>" in `kProgramVariable`).
TEST(BusyParentFork, ForkingProgram) {
  const char* spec = std::getenv(kProgramVariable);
  if (spec == nullptr) GTEST_SKIP() << "runs as a program of its own only";
  testing::BusyForks forks;  // first: its exit hook runs after the library's
  const bool withDefaults = spec[0] == '1';
  const fs::path folder = std::string(spec + 2);
  ::setenv("TZ", "Europe/Paris", 1);  // a zone with rules: local dates convert
  ::tzset();
  std::optional<ScopedUserDefaultsDirectory> defaultsFolder;
  if (withDefaults) defaultsFolder.emplace((folder / "defaults").string());
  fs::create_directories(folder / "watched");

  const auto csv = CsvLogger::createWithLogFileUrl("busy", URL::fileURLWithPath((folder / "csv.log").string()));
  const auto events =
      VtEventLogger::createWithLogFileUrl("busy", URL::fileURLWithPath((folder / "events.log").string()));
  ASSERT_TRUE(csv && events);
  const auto serial = DispatchQueue::create("busy.serial");
  const auto operations = OperationQueue::fromMaxConcurrentOperationCount(2);
  std::atomic<int> csvRecords{0}, eventRecords{0}, blocksQueued{0}, blocksRun{0}, operationsRun{0};
  std::atomic<int> operationsAdded{0}, monitorStarts{0}, defaultsSets{0}, storesMade{0};
  std::string monitorLimit;  // an inotify limit the parent's monitors met, when none started
  const auto store = withDefaults ? UserDefaults::create("com.example.busy") : nullptr;

  BusyThreads busy;
  // Bursts with short pauses: busy, without a backlog that grows for ever.
  const auto pause = [](int i) {
    if (i % 20 == 19) std::this_thread::sleep_for(milliseconds(1));
  };
  busy.add([&](const std::atomic<bool>& stop) {
    for (int i = 0; !stop; ++i, pause(i)) csv->log({"p" + std::to_string(csvRecords++)});
  });
  busy.add([&](const std::atomic<bool>& stop) {
    for (int i = 0; !stop; ++i, pause(i)) events->log("busy", "e" + std::to_string(eventRecords++));
  });
  busy.add([&](const std::atomic<bool>& stop) {
    for (int i = 0; !stop; ++i, pause(i)) {
      blocksQueued += 3;
      DispatchQueue::global()->async([&] { ++blocksRun; });
      serial->async([&] { ++blocksRun; });
      DispatchQueue::global()->asyncAfter(milliseconds(i % 3), [&] { ++blocksRun; });
      if (i % 50 == 0) serial->sync([] {});
    }
  });
  busy.add([&](const std::atomic<bool>& stop) {
    for (int i = 0; !stop; ++i, pause(i)) {
      ++operationsAdded;
      operations->addOperation(std::make_shared<Work>([&] { ++operationsRun; }));
      if (i % 20 == 0) (void)operations->waitUntilAllOperationsAreFinished(seconds(5));
    }
  });
  busy.add([&](const std::atomic<bool>& stop) {
    const auto delegate = std::make_shared<testing::CountingDelegate>();
    for (int i = 0; !stop; ++i) {
      const auto monitor = DirectoryMonitor::create(URL::fileURLWithPath((folder / "watched").string(), true));
      if (monitor->startMonitoring(delegate)) {
        ++monitorStarts;
      } else if (monitorStarts == 0 && monitorLimit.empty()) {
        monitorLimit = testing::inotifyLimitMet(folder / "watched");
      }
      testing::writeText(folder / "watched" / ("f" + std::to_string(i % 8)), "x");
      std::this_thread::sleep_for(milliseconds(1));
      monitor->stopMonitoring();
    }
  });
  if (withDefaults) {
    busy.add([&](const std::atomic<bool>& stop) {
      for (int i = 0; !stop; ++i, pause(i)) {
        store->set("k" + std::to_string(i % 8), i);
        ++defaultsSets;
        if (i % 100 == 99) (void)store->synchronize();
      }
    });
    busy.add([&](const std::atomic<bool>& stop) {
      for (int i = 0; !stop; ++i, pause(i)) {
        const auto made = UserDefaults::create("com.example.made");
        made->set("n" + std::to_string(storesMade++), true);
      }
    });
  }
  std::this_thread::sleep_for(milliseconds(50));  // every thread at work

  const testing::ForkFigures figures = forks.run(kForks, [&](int index, bool) {
    ChildChecks checks;
    const std::string own = std::to_string(index);
    // Logs: the CSV record is left to the exit hook; the event log is flushed.
    csv->log({"c" + own});
    events->log("busy", "ce" + own);
    checks.check(events->flush(kChildStepLimit), "the event log's flush");
    // Dispatch: the global pool, the parent's serial queue, a delayed block.
    DispatchSemaphore ran(0);
    DispatchQueue::global()->async([&] { ran.signal(); });
    serial->async([&] { ran.signal(); });
    DispatchQueue::global()->asyncAfter(milliseconds(1), [&] { ran.signal(); });
    for (int i = 0; i < 3; ++i) checks.check(ran.waitFor(kChildStepLimit), "block " + std::to_string(i) + " ran");
    serial->sync([] {});
    // Operations: the parent's queue runs the child's own.
    std::atomic<bool> operationRan{false};
    operations->addOperation(std::make_shared<Work>([&] { operationRan = true; }));
    checks.check(operations->waitUntilAllOperationsAreFinished(kChildStepLimit), "the operations finished");
    checks.check(operationRan.load(), "the child's operation ran");
    // A folder monitor of its own.
    const fs::path watched = folder / ("child" + own);
    fs::create_directories(watched);
    const auto monitor = DirectoryMonitor::create(URL::fileURLWithPath(watched.string(), true));
    const auto delegate = std::make_shared<testing::CountingDelegate>();
    // Other programs may hold all of the user's inotify instances: that
    // limit is told apart from a monitor that a fork left unable to start.
    const testing::MonitorStart start = testing::startMonitoringWithinLimits(*monitor, delegate, watched, seconds(1));
    if (!start.started && !start.limitMet.empty()) {
      ChildChecks::skip("the child's monitor met " + start.limitMet);
    } else if (!start.started) {
      checks.check(false, "the child's monitor starts");
    } else {
      testing::writeText(watched / "made", "x");
      checks.check(delegate->called->waitFor(kChildStepLimit), "the child's monitor tells of a change");
      monitor->stopMonitoring();
    }
    if (withDefaults) {
      checks.check(store->set("child" + own, index), "set");
      checks.check(store->synchronize(), "synchronize");
      const auto fresh = UserDefaults::create("com.example.made");
      // In the parent's folder, whatever a parent's thread was doing at the
      // fork: a new store elsewhere would write its key where no one looks.
      checks.check(fresh->filePath() == (folder / "defaults" / "com.example.made.json").string(),
                   "a new store is in the parent's folder: " + fresh->filePath());
      checks.check(fresh->set("child" + own, true), "set on a new store");
    }
    return checks.status();
  }, kChildLimit);

  busy.stop();
  std::cout << figures.describe() << std::endl;
  EXPECT_TRUE(figures.failures.empty()) << ::testing::PrintToString(figures.failures);
  EXPECT_EQ(figures.forks, kForks);

  // The parent's files: each of its records once, each working child's once.
  ASSERT_TRUE(csv->flush(kParentStepLimit));
  ASSERT_TRUE(events->flush(kParentStepLimit));
  const auto csvCounts = recordCounts(folder / "csv.log");
  const auto eventCounts = recordCounts(folder / "events.log");
  std::size_t expectedCsv = static_cast<std::size_t>(csvRecords.load());
  std::size_t expectedEvents = static_cast<std::size_t>(eventRecords.load());
  int wrong = 0;
  const auto once = [&](const std::map<std::string, int>& counts, const std::string& record) {
    const auto found = counts.find(record);
    const int count = found == counts.end() ? 0 : found->second;
    if (count != 1 && ++wrong <= 10) ADD_FAILURE() << record << " is there " << count << " times";
  };
  for (int i = 0; i < csvRecords; ++i) once(csvCounts, "p" + std::to_string(i));
  for (int i = 0; i < eventRecords; ++i) once(eventCounts, "busy,e" + std::to_string(i));
  for (int i = 0; i < static_cast<int>(figures.workedWell.size()); ++i) {
    if (!figures.workedWell[static_cast<std::size_t>(i)]) continue;
    once(csvCounts, "c" + std::to_string(i));
    once(eventCounts, "busy,ce" + std::to_string(i));
    ++expectedCsv;
    ++expectedEvents;
  }
  std::size_t csvLines = 0, eventLines = 0;
  for (const auto& [record, count] : csvCounts) csvLines += static_cast<std::size_t>(count);
  for (const auto& [record, count] : eventCounts) eventLines += static_cast<std::size_t>(count);
  EXPECT_EQ(csvLines, expectedCsv) << "records the parent's files should not hold";
  EXPECT_EQ(eventLines, expectedEvents) << "records the parent's files should not hold";

  // The parent's queued work all ran, in the parent.
  serial->sync([] {});
  EXPECT_TRUE(operations->waitUntilAllOperationsAreFinished(kParentStepLimit));
  const auto deadline = std::chrono::steady_clock::now() + kParentStepLimit;
  while (blocksRun < blocksQueued && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  EXPECT_EQ(blocksRun.load(), blocksQueued.load());
  EXPECT_EQ(operationsRun.load(), operationsAdded.load());
  if (monitorStarts == 0 && !monitorLimit.empty()) {
    std::cout << "parent: skipped: its monitors met " << monitorLimit << std::endl;
  } else {
    EXPECT_GT(monitorStarts.load(), 0);
  }

  if (withDefaults) {
    ASSERT_TRUE(store->synchronize());
    const auto reread = UserDefaults::create("com.example.busy");
    for (int k = 0; k < 8; ++k) {
      // The last value the parent set for each key.
      const int sets = defaultsSets.load();
      int last = -1;
      for (int i = sets - 1; i >= 0 && i >= sets - 8; --i) {
        if (i % 8 == k) last = i;
      }
      if (last >= 0) {
        EXPECT_EQ(reread->integerForKey("k" + std::to_string(k)), last);
      }
    }
    const auto made = UserDefaults::create("com.example.made");
    for (int i = 0; i < storesMade; ++i) EXPECT_TRUE(made->boolForKey("n" + std::to_string(i))) << i;
    for (int i = 0; i < static_cast<int>(figures.workedWell.size()); ++i) {
      if (!figures.workedWell[static_cast<std::size_t>(i)]) continue;
      EXPECT_EQ(reread->integerForKey("child" + std::to_string(i)), i);
      EXPECT_TRUE(made->boolForKey("child" + std::to_string(i))) << i;
    }
  }
}

void runForkingProgram(bool withDefaults) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's allocator keeps its locks across a fork: a child
  // forked while a parent thread allocates may wait in malloc for good
  // (the C library's own malloc is made ready for the child by `fork`). The
  // optimised build runs this.
  (void)withDefaults;
  GTEST_SKIP() << "AddressSanitizer's allocator is not fork-safe";
#endif
  testing::TemporaryDirectory temp;
  const fs::path output = temp.path() / "program.out";
  const auto started = std::chrono::steady_clock::now();
  const pid_t program = testing::spawnThisProgram(
      "BusyParentFork.ForkingProgram",
      std::string(kProgramVariable) + "=" + (withDefaults ? "1:" : "0:") + temp.path().string(), output.string());
  ASSERT_GT(program, 0);
  // A bound for a program that hangs, within the case's own limit (300 s).
  const int status = testing::waitForChild(program, seconds(270));
  const std::string said = testing::readWholeFile(output);
  EXPECT_EQ(status, 0) << "(-1: killed, or still running after 270 s)\n" << said;
  // Checks skipped for a system limit the program met, for the record.
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": skipped: ") != std::string::npos) std::cout << line << std::endl;
  }
  // The figures, for the record.
  const auto figures = said.find(" forks: ");
  if (figures != std::string::npos) {
    const auto begin = said.rfind('\n', figures);
    std::cout << said.substr(begin == std::string::npos ? 0 : begin + 1,
                             said.find('\n', figures) - (begin == std::string::npos ? 0 : begin + 1))
              << "; program "
              << std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started).count()
              << " ms" << std::endl;
  }
}

TEST(BusyParentFork, ChildrenOfAParentUsingLogsDispatchOperationsAndMonitorsEndWithTheirWorkWritten) {
  if (std::getenv(kProgramVariable) != nullptr) GTEST_SKIP() << "not inside the forking program";
  runForkingProgram(false);
}

TEST(BusyParentFork, ChildrenOfAParentAlsoUsingUserDefaultsEndWithTheirWorkWritten) {
  if (std::getenv(kProgramVariable) != nullptr) GTEST_SKIP() << "not inside the forking program";
  runForkingProgram(true);
}

}  // namespace
}  // namespace vantrel::busy_parent_fork_test
