// What a forked child inherits of the foundation's queued and pending work:
// the parent's user defaults changes, operations and directory watches stay
// the parent's; what the child does itself works as in any process.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/foundation/directory_monitor_test_support.h"
#include "tests/foundation/localization_test_support.h"
#include "tests/support/spawn_self.h"
#include "vantrel/foundation/monitoring/directory_monitor.h"
#include "vantrel/platform/dispatch/dispatch_semaphore.h"
#include "vantrel/platform/foundation/defaults/user_defaults.h"
#include "vantrel/platform/foundation/operations/operation_queue.h"
#include "vantrel/platform/posix/lock_file.h"
#include "vantrel/platform/posix/unique_fd.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testing::readWholeFile;
using testing::TemporaryDirectory;

constexpr const char* kAloneVariable = "VANTREL_FORKED_CHILD_ALONE";

// The checks of a forked child, which cannot use the test's expectations:
// each failure is written to standard error and makes the exit status 1.
class ChildChecks {
 public:
  void check(bool holds, const std::string& what) {
    if (holds) return;
    const std::string line = "child: failed: " + what + "\n";
    (void)!::write(2, line.data(), line.size());
    status_ = 1;
  }
  [[nodiscard]] int status() const { return status_; }

 private:
  int status_ = 0;
};

// ---- User defaults -------------------------------------------------------

// The forked child's exit status, given by the handler below.
std::atomic<int> gChildStatus{0};
pid_t gProgram = 0;

// Registered before the library's exit hook, so it runs after it: in the
// forked child it ends the process there. LeakSanitizer's check would come
// next, and it would count what only the parent's threads (which the child
// does not have) still point to as leaked.
void endForkedChildAfterTheExitHooks() {
  if (::getpid() != gProgram) ::_exit(gChildStatus.load());
}

posix::UniqueFd holdLock(const std::string& file) {
  posix::UniqueFd fd(::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  EXPECT_TRUE(fd);
  EXPECT_EQ(::flock(fd.get(), LOCK_EX), 0);
  return fd;
}

// The parent sets A = 1 and forks while that change is pending (its write
// queued behind another store's, which waits for a lock the test holds);
// then it sets A = 2 and synchronizes. The child sleeps, sets a key of its
// own and ends (its exit hook writing that key, or its own synchronize).
// The parent's acknowledged value must stay; the child's key must be
// written; and the child must not wait for the parent's write in progress.
TEST(ForkedChild, UserDefaultsPendingAtTheForkAreTheParentsToWrite) {
  if (std::getenv(kAloneVariable) == nullptr) {
    testing::expectPassesAlone("ForkedChild.UserDefaultsPendingAtTheForkAreTheParentsToWrite", kAloneVariable);
    return;
  }
  gProgram = ::getpid();
  std::atexit(endForkedChildAfterTheExitHooks);
  for (const bool childSynchronizes : {false, true}) {
    SCOPED_TRACE(childSynchronizes ? "the child synchronizes" : "the child leaves its key to the exit hook");
    TemporaryDirectory temp;
    ScopedUserDefaultsDirectory scope(temp.path().string());
    const auto busy = UserDefaults::create("com.example.busy");
    const auto defaults = UserDefaults::create("com.example.forked");
    posix::UniqueFd held = holdLock(busy->filePath());
    EXPECT_TRUE(busy->set("waits", true));
    std::this_thread::sleep_for(milliseconds(200));  // its write now waits for the lock
    EXPECT_TRUE(defaults->set("A", 1));

    const auto forked = Clock::now();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ChildChecks checks;
      checks.check(defaults->integerForKey("A") == 1, "the child reads the value it inherited");
      std::this_thread::sleep_for(milliseconds(500));
      checks.check(defaults->set("Child", 7), "set");
      if (childSynchronizes) {
        checks.check(defaults->synchronize(), "the child's synchronize answers true");
        checks.check(defaults->integerForKey("A") == 2, "after reading the file the child sees the parent's A");
      }
      gChildStatus = checks.status();
      std::exit(0);
    }
    EXPECT_TRUE(defaults->set("A", 2));
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(testing::waitForChild(child), 0);
    // The child (asleep for 500 ms) waited neither for the parent's write
    // in progress nor, at exit, for the exit bound.
    EXPECT_LT(Clock::now() - forked, milliseconds(2500));
    EXPECT_EQ(readWholeFile(defaults->filePath()),
              "{\"A\":{\"type\":\"integer\",\"value\":2},\"Child\":{\"type\":\"integer\",\"value\":7}}\n");
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_EQ(defaults->integerForKey("Child"), 7);

    posix::unlockFile(held.get());
    EXPECT_TRUE(busy->synchronize());
    EXPECT_EQ(readWholeFile(busy->filePath()), "{\"waits\":{\"type\":\"bool\",\"value\":true}}\n");
  }
}

// ---- Operation queues ----------------------------------------------------

class Work : public Operation {
 public:
  explicit Work(std::function<void()> work) : work_(std::move(work)) {}
  void main() override { work_(); }

 private:
  std::function<void()> work_;
};

// The parent's queue runs one operation at a time; one runs at the fork and
// another waits. In the child the queue holds neither: the child's own
// operation runs at once and is waited for.
TEST(ForkedChild, OperationsOfTheParentAreNeitherRunNorCountedInTheChild) {
  if (std::getenv(kAloneVariable) == nullptr) {
    testing::expectPassesAlone("ForkedChild.OperationsOfTheParentAreNeitherRunNorCountedInTheChild", kAloneVariable);
    return;
  }
  const auto queue = OperationQueue::fromMaxConcurrentOperationCount(1);
  DispatchSemaphore started(0);
  DispatchSemaphore release(0);
  std::atomic<bool> waitingRan{false};
  queue->addOperation(std::make_shared<Work>([&] {
    started.signal();
    (void)release.waitFor(std::chrono::seconds(30));
  }));
  queue->addOperation(std::make_shared<Work>([&] { waitingRan = true; }));
  ASSERT_TRUE(started.waitFor(std::chrono::seconds(5)));

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ChildChecks checks;
    checks.check(queue->operationCount() == 0, "the parent's operations are not counted");
    std::atomic<bool> ownRan{false};
    queue->addOperation(std::make_shared<Work>([&] { ownRan = true; }));
    checks.check(queue->waitUntilAllOperationsAreFinished(std::chrono::seconds(5)), "the child's operation finished");
    checks.check(ownRan.load(), "the child's operation ran");
    std::this_thread::sleep_for(milliseconds(100));
    checks.check(!waitingRan.load(), "the parent's waiting operation did not run");
    ::_exit(checks.status());
  }
  EXPECT_EQ(testing::waitForChild(child), 0);
  EXPECT_EQ(queue->operationCount(), 2);
  release.signal();
  EXPECT_TRUE(queue->waitUntilAllOperationsAreFinished(std::chrono::seconds(5)));
  EXPECT_TRUE(waitingRan.load());
}

// ---- Directory monitors --------------------------------------------------

// The child's monitor is told of changes (by a watcher thread of the
// child's own), and stopping the parent's monitor in the child leaves the
// parent's watch in place.
TEST(ForkedChild, DirectoryMonitorsWatchForTheProcessThatStartedThem) {
  if (std::getenv(kAloneVariable) == nullptr) {
    testing::expectPassesAlone("ForkedChild.DirectoryMonitorsWatchForTheProcessThatStartedThem", kAloneVariable);
    return;
  }
  TemporaryDirectory temp;
  fs::create_directories(temp.path() / "parent");
  fs::create_directories(temp.path() / "child");
  const auto parents = DirectoryMonitor::create(URL::fileURLWithPath((temp.path() / "parent").string(), true));
  const auto parentsDelegate = std::make_shared<testing::CountingDelegate>();
  ASSERT_TRUE(parents->startMonitoring(parentsDelegate));
  testing::writeText(temp.path() / "parent" / "first", "x");
  ASSERT_TRUE(parentsDelegate->awaitChange());

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ChildChecks checks;
    const auto own = DirectoryMonitor::create(URL::fileURLWithPath((temp.path() / "child").string(), true));
    const auto ownDelegate = std::make_shared<testing::CountingDelegate>();
    checks.check(own->startMonitoring(ownDelegate), "the child's monitor starts");
    testing::writeText(temp.path() / "child" / "made", "x");
    checks.check(ownDelegate->called->waitFor(std::chrono::seconds(5)), "the child's monitor tells of a change");
    own->stopMonitoring();
    parents->stopMonitoring();
    parents->directoryMonitorQueue()->sync([] {});
    checks.check(!parents->isMonitoring(), "the child stopped its copy of the parent's monitor");
    ::_exit(checks.status());
  }
  EXPECT_EQ(testing::waitForChild(child), 0);
  EXPECT_TRUE(parents->isMonitoring());
  testing::writeText(temp.path() / "parent" / "second", "x");
  EXPECT_TRUE(parentsDelegate->awaitChange()) << "the parent's watch is gone";
  parents->stopMonitoring();
  parents->directoryMonitorQueue()->sync([] {});
}

}  // namespace
}  // namespace vantrel
