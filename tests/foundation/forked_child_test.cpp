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
#include <vector>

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

namespace vantrel::forked_child_test {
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
  // A check skipped, and why: written to standard error, the status stays.
  static void skip(const std::string& why) {
    const std::string line = "child: skipped: " + why + "\n";
    (void)!::write(2, line.data(), line.size());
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

// The parent's queued write of a domain runs on a pool thread, which holds
// the domain's write lock while it waits for the file's lock (held here);
// the parent forks then. The child's first calls (a new store of the
// domain, a change and a synchronize through the inherited store) must
// not wait for that lock, which no thread of the child will let go of.
TEST(ForkedChild, UserDefaultsWorkInAChildForkedWhileTheParentWrites) {
  if (std::getenv(kAloneVariable) == nullptr) {
    testing::expectPassesAlone("ForkedChild.UserDefaultsWorkInAChildForkedWhileTheParentWrites", kAloneVariable);
    return;
  }
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  const auto defaults = UserDefaults::create("com.example.writing");
  posix::UniqueFd held = holdLock(defaults->filePath());
  EXPECT_TRUE(defaults->set("Parent", 1));
  std::this_thread::sleep_for(milliseconds(200));  // its write now waits for the lock

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ChildChecks checks;
    const auto start = Clock::now();
    const auto again = UserDefaults::create("com.example.writing");
    checks.check(again->set("Again", 3), "set through a store made in the child");
    checks.check(defaults->set("Child", 2), "set through the inherited store");
    checks.check(defaults->integerForKey("Parent") == 1, "the inherited store keeps the values it had");
    checks.check(defaults->synchronize(), "synchronize answers true");
    checks.check(again->synchronize(), "the new store's synchronize answers true");
    checks.check(again->integerForKey("Child") == 2, "the new store reads the inherited store's change");
    checks.check(Clock::now() - start < std::chrono::seconds(2), "done within 2 s");
    ::_exit(checks.status());
  }
  posix::unlockFile(held.get());  // the child's copy of the descriptor shares it
  EXPECT_EQ(testing::waitForChild(child, std::chrono::seconds(5)), 0);
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(readWholeFile(defaults->filePath()),
            "{\"Again\":{\"type\":\"integer\",\"value\":3},\"Child\":{\"type\":\"integer\",\"value\":2},"
            "\"Parent\":{\"type\":\"integer\",\"value\":1}}\n");
}

// Children that end with exit() at once, forked while one thread of the
// parent sets keys on a store (and synchronizes now and then) and another
// makes stores and sets a key on each: the defaults' exit hook in each
// child owes nothing to the parent's stores, and never waits for a lock
// a thread of the parent held at the fork.
TEST(ForkedChild, ChildrenThatExitAtOnceEndWhileTheParentUsesDefaults) {
  if (std::getenv(kAloneVariable) == nullptr) {
    testing::expectPassesAlone("ForkedChild.ChildrenThatExitAtOnceEndWhileTheParentUsesDefaults", kAloneVariable);
    return;
  }
  gProgram = ::getpid();
  std::atexit(endForkedChildAfterTheExitHooks);  // before the defaults' own hook
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  std::atomic<bool> stop{false};
  std::thread setter([&] {
    const auto store = UserDefaults::create("com.example.busy");
    for (int i = 0; !stop.load(); ++i) {
      store->set("k" + std::to_string(i % 20), i);
      if (i % 100 == 99) (void)store->synchronize();
    }
  });
  std::thread maker([&] {
    for (int i = 0; !stop.load(); ++i) UserDefaults::create("com.example.made" + std::to_string(i % 3))->set("k", i);
  });
  constexpr int kChildren = 40;
  std::vector<pid_t> children;
  for (int n = 0; n < kChildren; ++n) {
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 250 * (n % 8)));
    const pid_t child = ::fork();
    if (child == 0) std::exit(0);
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  int ended = 0;
  for (const pid_t child : children) ended += testing::waitForChild(child, std::chrono::seconds(3)) == 0 ? 1 : 0;
  stop = true;
  setter.join();
  maker.join();
  EXPECT_EQ(ended, kChildren) << "children that did not end within 3 s, or failed";
}

// A thread of the parent keeps asking for the defaults' folder and shared
// store (each call takes the defaults' shared lock for a moment) while the
// parent forks: every child's stores are in the folder the test chose,
// whatever that thread was doing at the fork, never in the user's own.
TEST(ForkedChild, UserDefaultsOfAChildStayInTheFolderChosenForTests) {
#if defined(__SANITIZE_ADDRESS__)
  // The child allocates; AddressSanitizer's allocator may hold a lock that
  // the parent's thread took at the fork. The optimised build runs this.
  GTEST_SKIP() << "AddressSanitizer's allocator is not fork-safe";
#endif
  if (std::getenv(kAloneVariable) == nullptr) {
    testing::expectPassesAlone("ForkedChild.UserDefaultsOfAChildStayInTheFolderChosenForTests", kAloneVariable);
    return;
  }
  TemporaryDirectory temp;
  const std::string folder = temp.path().string();
  ScopedUserDefaultsDirectory scope(folder);
  std::atomic<bool> stop{false};
  std::atomic<int> asked{0};
  std::thread asking([&] {
    while (!stop.load()) {
      (void)UserDefaults::directory();
      (void)UserDefaults::standard();
      ++asked;
    }
  });
  while (asked.load() < 100) std::this_thread::yield();
  constexpr int kChildren = 40;
  int failed = 0;
  for (int n = 0; n < kChildren; ++n) {
    std::this_thread::sleep_for(std::chrono::microseconds(50 * (n % 7)));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ChildChecks checks;
      checks.check(UserDefaults::directory() == folder, "the folder is the test's: " + UserDefaults::directory());
      const std::string made = UserDefaults::create("com.example.child")->filePath();
      checks.check(made == folder + "/com.example.child.json", "a new store is in the test's folder: " + made);
      const std::string standard = UserDefaults::standard()->filePath();
      checks.check(standard.starts_with(folder + "/"), "the shared store is in the test's folder: " + standard);
      ::_exit(checks.status());
    }
    failed += testing::waitForChild(child, std::chrono::seconds(3)) == 0 ? 0 : 1;
  }
  stop = true;
  asking.join();
  EXPECT_EQ(failed, 0) << "of " << kChildren << " children";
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
  // Other programs may hold all of the user's inotify instances: that limit
  // is told apart from a monitor that cannot start.
  const testing::MonitorStart parentsStart =
      testing::startMonitoringWithinLimits(*parents, parentsDelegate, temp.path() / "parent");
  if (!parentsStart.started && !parentsStart.limitMet.empty()) {
    GTEST_SKIP() << "the parent's monitor met " << parentsStart.limitMet;
  }
  ASSERT_TRUE(parentsStart.started);
  testing::writeText(temp.path() / "parent" / "first", "x");
  ASSERT_TRUE(parentsDelegate->awaitChange());

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ChildChecks checks;
    const auto own = DirectoryMonitor::create(URL::fileURLWithPath((temp.path() / "child").string(), true));
    const auto ownDelegate = std::make_shared<testing::CountingDelegate>();
    const testing::MonitorStart start = testing::startMonitoringWithinLimits(*own, ownDelegate, temp.path() / "child");
    if (!start.started && !start.limitMet.empty()) {
      ChildChecks::skip("the child's monitor met " + start.limitMet);
    } else if (!start.started) {
      checks.check(false, "the child's monitor starts");
    } else {
      testing::writeText(temp.path() / "child" / "made", "x");
      checks.check(ownDelegate->called->waitFor(std::chrono::seconds(5)), "the child's monitor tells of a change");
      own->stopMonitoring();
    }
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
}  // namespace vantrel::forked_child_test
