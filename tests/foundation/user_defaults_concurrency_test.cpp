#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/spawn_self.h"
#include "vantrel/core/console.h"
#include "vantrel/core/console_loggers.h"
#include "vantrel/platform/foundation/defaults/user_defaults.h"
#include "vantrel/platform/posix/read_file.h"
#include "vantrel/platform/posix/unique_fd.h"

namespace vantrel::user_defaults_concurrency_test {
namespace {

constexpr const char* kChildVariable = "VANTREL_DEFAULTS_CHILD";
constexpr int kKeys = 40;

// Two threads of one store set different keys, each its own share.
void setFromTwoThreads(const std::shared_ptr<UserDefaults>& store, const std::string& prefix) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([t, store, prefix] {
      for (int k = 0; k < kKeys; ++k) {
        store->set(prefix + "t" + std::to_string(t) + "k" + std::to_string(k), k);
        (void)store->integerForKey(prefix + "t0k0");
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

TEST(UserDefaultsConcurrencyTest, WritersOnSeveralStoresLoseNothing) {
  testing::TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  constexpr int kThreads = 4;
  // Half the threads share a store, the others have their own copy of the
  // domain, as another process would.
  const auto shared = UserDefaults::create("race");
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, shared] {
      auto store = t % 2 == 0 ? shared : UserDefaults::create("race");
      for (int k = 0; k < kKeys; ++k) {
        store->set("t" + std::to_string(t) + "k" + std::to_string(k), k);
        (void)store->integerForKey("t0k0");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  auto reread = UserDefaults::create("race");
  EXPECT_EQ(reread->dictionaryRepresentation().size(), static_cast<std::size_t>(kThreads * kKeys));
  EXPECT_EQ(reread->integerForKey("t3k24"), 24);
}

// Threads each change a key of their own through any of three stores of
// one domain, then synchronize any of them: that store then holds the
// value the thread set last, whatever other threads' synchronizes wrote
// of that key meanwhile.
TEST(UserDefaultsConcurrencyTest, EachStoreHoldsTheNewestChangeAfterSynchronizing) {
  testing::TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  const std::vector<std::shared_ptr<UserDefaults>> stores = {
      UserDefaults::create("newest"), UserDefaults::create("newest"), UserDefaults::create("newest")};
  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  std::vector<int> stale(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &stores, &stale] {
      const std::string key = "t" + std::to_string(t);
      for (int i = 1; i <= kRounds; ++i) {
        stores[static_cast<std::size_t>(i + t) % 3]->set(key, i - 1);
        stores[static_cast<std::size_t>(i * 7 + t) % 3]->set(key, i);
        const auto& reader = stores[static_cast<std::size_t>(i * 5 + t) % 3];
        EXPECT_TRUE(reader->synchronize());
        if (reader->integerForKey(key) != i) ++stale[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(stale[static_cast<std::size_t>(t)], 0) << "thread " << t;
  const auto reread = UserDefaults::create("newest");
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(reread->integerForKey("t" + std::to_string(t)), kRounds);
}

// Holds the lock file of the domain file at `path` (made afresh) through an
// open file description of its own: an flock of the stores' descriptors
// waits for it as it would for another process's. Invalid when it could not.
posix::UniqueFd holdTheLockFile(const std::string& path) {
  std::filesystem::remove(path + ".lock");
  posix::UniqueFd holder(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (holder && ::flock(holder.get(), LOCK_EX) != 0) holder = posix::UniqueFd();
  return holder;
}

// How many descriptors of this process are open on `path`: a write waiting
// for the lock file beside the test's own holder has one more.
std::size_t descriptorsOf(const std::string& path) {
  std::error_code error;
  const std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry.path(), unreadable) == file) ++count;
  }
  return count;
}

// Another holder of the domain's lock file past the bound, three stores of
// the domain with changes, and eight threads asking at once: each
// `create`, `standard()` and `synchronize()` gives up within its bound,
// however many callers wait for the domain before it. Once the lock is let
// go of, every change reaches the file.
TEST(UserDefaultsConcurrencyTest, EveryCallOnABusyDomainEndsWithinItsBound) {
  testing::TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  const std::string domain = UserDefaults::standard()->domain();
  UserDefaults::resetStandardUserDefaults();  // made again by the threads
  const std::string path = (temp.path() / (domain + ".json")).string();
  const posix::UniqueFd holder = holdTheLockFile(path);
  ASSERT_TRUE(holder);
  ConsoleCapture capture;  // the failed writes' reports
  const std::vector<std::shared_ptr<UserDefaults>> stores = {
      UserDefaults::create(domain), UserDefaults::create(domain), UserDefaults::create(domain)};
  for (std::size_t i = 0; i < stores.size(); ++i) EXPECT_TRUE(stores[i]->set("store" + std::to_string(i), 1));
  constexpr std::size_t kThreads = 8;
  std::vector<std::shared_ptr<UserDefaults>> used(kThreads);
  std::vector<std::chrono::steady_clock::duration> took(kThreads);
  std::vector<int> synchronized(kThreads, -1);  // -1: not asked
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const auto start = std::chrono::steady_clock::now();
      switch (t % 3) {
        case 0: used[t] = UserDefaults::create(domain); break;
        case 1: used[t] = UserDefaults::standard(); break;
        default:
          used[t] = stores[t % stores.size()];
          synchronized[t] = used[t]->synchronize() ? 1 : 0;
      }
      took[t] = std::chrono::steady_clock::now() - start;
      used[t]->set("thread" + std::to_string(t), static_cast<int>(t));
    });
  }
  for (auto& thread : threads) thread.join();
  const char* const kinds[] = {"create", "standard()", "synchronize()"};
  for (std::size_t t = 0; t < kThreads; ++t) {
    EXPECT_LT(took[t], UserDefaults::kFileLockWaitBound + std::chrono::seconds(2)) << kinds[t % 3] << ", thread " << t;
    if (t % 3 == 2) {
      EXPECT_EQ(synchronized[t], 0) << "thread " << t;
    }
  }

  ::flock(holder.get(), LOCK_UN);
  EXPECT_TRUE(stores[0]->synchronize());  // writes the other stores' changes too
  const auto reread = UserDefaults::create(domain);
  for (std::size_t i = 0; i < stores.size(); ++i) EXPECT_EQ(reread->integerForKey("store" + std::to_string(i)), 1);
  for (std::size_t t = 0; t < kThreads; ++t) {
    EXPECT_EQ(reread->object("thread" + std::to_string(t)), DefaultsValue(static_cast<int>(t))) << "thread " << t;
  }
}

// Another holder of the domain's lock file past the bound, three stores of
// the domain with changes pending, and a `synchronize()` of a fourth on
// another thread, whose write holds every pending change of the domain
// while it waits for the lock file: let go of meanwhile, the three stores
// cost that call nothing (nor the thread that lets go of them), and their
// changes are not lost: once the lock is let go of, they reach the file.
TEST(UserDefaultsConcurrencyTest, StoresLetGoOfDuringAnotherThreadsCallAddNothingToItsBound) {
  using Clock = std::chrono::steady_clock;
  testing::TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  ConsoleCapture capture;  // the failed writes' reports
  std::vector<std::shared_ptr<UserDefaults>> dropped = {
      UserDefaults::create("dropped"), UserDefaults::create("dropped"), UserDefaults::create("dropped")};
  const auto synchronizing = UserDefaults::create("dropped");
  const std::string path = synchronizing->filePath();
  // The lock file a folder: the changes' queued writes fail at once, and
  // leave them pending.
  ASSERT_TRUE(std::filesystem::create_directory(path + ".lock"));
  for (std::size_t i = 0; i < dropped.size(); ++i) EXPECT_TRUE(dropped[i]->set("store" + std::to_string(i), 1));
  const auto waitUntil = [](Clock::time_point deadline, const std::function<bool()>& done) {
    while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
  };
  // The queued writes have let go of their stores.
  ASSERT_TRUE(waitUntil(Clock::now() + std::chrono::seconds(20), [&] {
    return std::all_of(dropped.begin(), dropped.end(), [](const auto& store) { return store.use_count() == 1; });
  }));
  const posix::UniqueFd holder = holdTheLockFile(path);
  ASSERT_TRUE(holder);

  std::atomic<bool> ended{false};
  bool synchronized = true;
  const auto start = Clock::now();
  std::thread caller([&] {
    synchronized = synchronizing->synchronize();
    ended = true;
  });
  // The call waits for the lock file until its deadline (its descriptor
  // of it is open beside the holder's): this thread lets go of the stores.
  const bool waiting = waitUntil(start + UserDefaults::kFileLockWaitBound,
                                 [&] { return descriptorsOf(path + ".lock") > 1 || ended; });
  EXPECT_TRUE(waiting && !ended) << "the call ended before it waited for the lock file";
  const auto letGo = Clock::now();
  dropped.clear();
  // Their changes are the call's write's: nothing waits for the lock file here.
  EXPECT_LT(Clock::now() - letGo, UserDefaults::kFileLockWaitBound) << "letting go of the stores waited for the lock";
  // Waited for with a limit of its own, so that a call that overstays does
  // not hold the test up any longer.
  const auto limit = start + UserDefaults::kFileLockWaitBound + std::chrono::seconds(3);
  EXPECT_TRUE(waitUntil(limit, [&] { return ended.load(); }))
      << "synchronize() still waited after " << std::chrono::duration<double>(Clock::now() - start).count() << " s";
  ::flock(holder.get(), LOCK_UN);
  caller.join();
  EXPECT_FALSE(synchronized);

  // The stores' changes reach the file with the next write once the lock is free.
  const auto allWritten = [&] {
    EXPECT_TRUE(synchronizing->synchronize());
    for (int i = 0; i < 3; ++i) {
      if (synchronizing->integerForKey("store" + std::to_string(i)) != 1) return false;
    }
    return true;
  };
  EXPECT_TRUE(waitUntil(Clock::now() + std::chrono::seconds(30), allWritten))
      << synchronizing->dictionaryRepresentation().size() << " of 3 changes written";
}

constexpr const char* kLetGoChildVariable = "VANTREL_DEFAULTS_LET_GO_CHILD";

// How the domain is written once the lock file is free, in the cases below.
enum class NextWrite { create, standard, synchronize, queuedWrite, exitHook, noneLockHeldAtExit };

struct LetGoCase {
  const char* name;
  NextWrite next;
  // The store that changed the keys last stays (the shared store); else it
  // is let go of with the others.
  bool newerKept;
};

const LetGoCase kLetGoCases[] = {
    {"create, while the store with the newer changes is live", NextWrite::create, true},
    {"create, no store of the domain left", NextWrite::create, false},
    {"standard(), no store of the domain left", NextWrite::standard, false},
    {"synchronize() of a store with nothing pending", NextWrite::synchronize, false},
    {"another store's queued write, while the store with the newer changes is live", NextWrite::queuedWrite, true},
    {"the exit hook, while the store with the newer changes is live", NextWrite::exitHook, true},
    {"the exit hook, no store of the domain left", NextWrite::exitHook, false},
    {"none: the lock is still held at exit", NextWrite::noneLockHeldAtExit, false},
};

// What the file holds after the domain's next write: the let-go stores'
// keys, under the newer changes made after them (store0 set again, store1
// removed).
std::string expectedLetGoFile(NextWrite next) {
  return std::string("{") + (next == NextWrite::queuedWrite ? "\"later\":{\"type\":\"integer\",\"value\":4}," : "") +
         "\"newer\":{\"type\":\"integer\",\"value\":3},"
         "\"store0\":{\"type\":\"integer\",\"value\":2},"
         "\"store2\":{\"type\":\"integer\",\"value\":1}}\n";
}

std::string fileText(const std::string& path) {
  std::string text;
  (void)posix::readFile(path, text);
  return text;
}

// Runs only inside the child processes of the next test. Three stores of
// the domain set a key each, and the shared store then changes two of those
// keys again; their writes fail (the lock file is a folder). Another holder
// of the lock file then keeps it past every bound while a fourth store's
// `synchronize()` on another thread waits for it (its write holds every
// pending change of the domain), and this thread lets go of the three (and
// of the shared store, unless kept) during that call, whose write fails.
// Once the write queue has run what was queued, the lock is let go of (but
// in the last case) and the domain is written as the case says: that write
// brings every change to the file, the newer ones over the older.
TEST(UserDefaultsConcurrencyTest, StoresLetGoOfUnderAHeldLockChild) {
  using Clock = std::chrono::steady_clock;
  const char* setting = std::getenv(kLetGoChildVariable);
  if (setting == nullptr) GTEST_SKIP() << "runs as a child process only";
  const std::string text = setting;
  const auto bar = text.find('|');
  ASSERT_NE(bar, std::string::npos);
  const LetGoCase& c = kLetGoCases[std::stoul(text.substr(bar + 1))];
  UserDefaults::setDirectoryForTesting(text.substr(0, bar));
  const auto waitUntil = [](Clock::time_point deadline, const std::function<bool()>& done) {
    while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
  };
  // The write queue is serial: once a write queued now on a domain of its
  // own has reached its file, every block queued before it has ended.
  const auto probe = UserDefaults::create("probe");
  int probes = 0;
  const auto waitForTheWriteQueue = [&] {
    const std::string value = std::to_string(++probes);
    probe->set("probe", probes);
    return waitUntil(Clock::now() + std::chrono::seconds(60), [&] {
      return fileText(probe->filePath()).find("\"value\":" + value + "}") != std::string::npos;
    });
  };

  auto newer = UserDefaults::standard();
  const std::string domain = newer->domain();
  std::vector<std::shared_ptr<UserDefaults>> dropped = {
      UserDefaults::create(domain), UserDefaults::create(domain), UserDefaults::create(domain)};
  auto synchronizing = UserDefaults::create(domain);
  const std::string path = synchronizing->filePath();
  ASSERT_TRUE(std::filesystem::create_directory(path + ".lock"));
  for (std::size_t i = 0; i < dropped.size(); ++i) EXPECT_TRUE(dropped[i]->set("store" + std::to_string(i), 1));
  EXPECT_TRUE(newer->set("store0", 2));
  EXPECT_TRUE(newer->removeObject("store1"));
  EXPECT_TRUE(newer->set("newer", 3));
  ASSERT_TRUE(waitForTheWriteQueue()) << "the queued writes did not end";
  posix::UniqueFd holder = holdTheLockFile(path);
  ASSERT_TRUE(holder);

  std::atomic<bool> ended{false};
  bool synchronized = true;
  const auto start = Clock::now();
  std::thread caller([&] {
    synchronized = synchronizing->synchronize();
    ended = true;
  });
  // Its descriptor of the lock file is open beside the holder's.
  const bool waiting = waitUntil(start + UserDefaults::kFileLockWaitBound,
                                 [&] { return ended || descriptorsOf(path + ".lock") > 1; });
  EXPECT_TRUE(waiting && !ended) << "the call ended before it waited for the lock file";
  dropped.clear();
  if (!c.newerKept) {
    UserDefaults::resetStandardUserDefaults();
    newer.reset();
  }
  caller.join();
  EXPECT_FALSE(synchronized);
  if (c.next != NextWrite::synchronize && c.next != NextWrite::queuedWrite) synchronizing.reset();
  // Whatever letting go of the stores queued has run.
  ASSERT_TRUE(waitForTheWriteQueue()) << "the write queue did not end";

  if (c.next == NextWrite::noneLockHeldAtExit) {
    (void)holder.release();  // held until the process ends
    return;
  }
  holder.reset();
  const std::string expected = expectedLetGoFile(c.next);
  switch (c.next) {
    case NextWrite::create:
    case NextWrite::standard: {
      const auto made = c.next == NextWrite::create ? UserDefaults::create(domain) : UserDefaults::standard();
      EXPECT_EQ(fileText(path), expected);
      EXPECT_EQ(made->integerForKey("store0"), 2);
      EXPECT_EQ(made->object("store1"), std::nullopt);
      EXPECT_EQ(made->integerForKey("store2"), 1);
      break;
    }
    case NextWrite::synchronize:
      EXPECT_TRUE(synchronizing->synchronize());
      EXPECT_EQ(fileText(path), expected);
      EXPECT_EQ(synchronizing->integerForKey("store2"), 1);
      break;
    case NextWrite::queuedWrite: {
      // Another store's write takes every pending change of the domain:
      // the let-go stores', and over the older of their keys (store0 = 1,
      // store1 = 1) the live store's newer ones, which that store then
      // finds written.
      EXPECT_TRUE(synchronizing->set("later", 4));
      EXPECT_TRUE(waitUntil(Clock::now() + std::chrono::seconds(30), [&] { return !fileText(path).empty(); }));
      EXPECT_EQ(fileText(path), expected);
      EXPECT_TRUE(newer->synchronize());
      EXPECT_EQ(fileText(path), expected);
      EXPECT_EQ(newer->object("store1"), std::nullopt);
      break;
    }
    default:
      break;  // the exit hook's; the parent reads the file
  }
}

// Changes of stores let go of while their writes fail (another holder of
// the lock file past every bound) stay with their domain, and the domain's
// next write brings them to the file: a new store's, the shared store's, a
// live store's `synchronize()` or queued write, or the exit hook; a newer
// change made through a live store, setting or removing a key, stays over
// an older one. Only when the exit hook cannot write them either are they
// lost, and it says so. Each case runs in a process of its own, all at once.
TEST(UserDefaultsConcurrencyTest, ChangesOfStoresLetGoOfUnderAHeldLockReachTheFileWithTheNextWrite) {
  if (std::getenv(kLetGoChildVariable) != nullptr) GTEST_SKIP() << "not inside a child";
  testing::TemporaryDirectory temp;
  std::string domain;
  {
    ScopedUserDefaultsDirectory scope(temp.path().string());
    domain = UserDefaults::standard()->domain();  // the children's shared store's, of the same program
  }
  std::vector<pid_t> children;
  for (std::size_t i = 0; i < std::size(kLetGoCases); ++i) {
    const auto folder = temp.path() / ("case" + std::to_string(i));
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    children.push_back(testing::spawnThisProgram("UserDefaultsConcurrencyTest.StoresLetGoOfUnderAHeldLockChild",
                                                 std::string(kLetGoChildVariable) + "=" + folder.string() + "|" +
                                                     std::to_string(i),
                                                 folder.string() + ".out"));
  }
  for (std::size_t i = 0; i < std::size(kLetGoCases); ++i) {
    const LetGoCase& c = kLetGoCases[i];
    SCOPED_TRACE(c.name);
    const auto folder = temp.path() / ("case" + std::to_string(i));
    const int status = children[i] > 0 ? testing::waitForChild(children[i], std::chrono::seconds(120)) : -2;
    const std::string said = fileText(folder.string() + ".out");
    EXPECT_EQ(status, 0) << "exit status (-1: killed, or not ended in 120 s; -2: not started)\n" << said;
    const std::string path = (folder / (domain + ".json")).string();
    if (c.next != NextWrite::noneLockHeldAtExit) {
      EXPECT_EQ(fileText(path), expectedLetGoFile(c.next)) << said;
      continue;
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    const std::string lost = std::string(QLog::ESCAPE) + "fg255,0,0;Changes to user defaults domain \"" + domain +
                             "\" lost at exit: their stores were let go of and \"" + path +
                             "\" could not be written: newer, store0, store1, store2" + std::string(QLog::RESET) +
                             "\n";
    EXPECT_NE(said.find("\n" + lost), std::string::npos) << said;
  }
}

// Runs only inside the child processes of the next test: sets its keys from
// two threads and ends without synchronize, so the exit hook must write them.
TEST(UserDefaultsConcurrencyTest, ChildProcessWriter) {
  const char* setting = std::getenv(kChildVariable);
  if (setting == nullptr) GTEST_SKIP() << "runs as a child process only";
  const std::string text = setting;
  const auto bar = text.find('|');
  ASSERT_NE(bar, std::string::npos);
  UserDefaults::setDirectoryForTesting(text.substr(0, bar));
  setFromTwoThreads(UserDefaults::create("shared-domain"), text.substr(bar + 1));
}

TEST(UserDefaultsConcurrencyTest, TwoProcessesAndTwoThreadsLoseNoUpdate) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP() << "not inside a child";
  testing::TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  std::vector<pid_t> children;
  for (const std::string prefix : {"p1", "p2"}) {
    const pid_t pid = testing::spawnThisProgram("UserDefaultsConcurrencyTest.ChildProcessWriter",
                                                std::string(kChildVariable) + "=" + temp.path().string() + "|" + prefix);
    ASSERT_GT(pid, 0);
    children.push_back(pid);
  }
  setFromTwoThreads(UserDefaults::create("shared-domain"), "main");
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  auto reread = UserDefaults::create("shared-domain");
  const auto all = reread->dictionaryRepresentation();
  EXPECT_EQ(all.size(), static_cast<std::size_t>(3 * 2 * kKeys));
  for (const std::string prefix : {"main", "p1", "p2"}) {
    for (int t = 0; t < 2; ++t) {
      for (int k = 0; k < kKeys; ++k) {
        const std::string key = prefix + "t" + std::to_string(t) + "k" + std::to_string(k);
        EXPECT_EQ(reread->integerForKey(key), k) << key;
      }
    }
  }
}

}  // namespace
}  // namespace vantrel::user_defaults_concurrency_test
