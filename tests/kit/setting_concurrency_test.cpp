// A setting's memory while threads read it: a value replaced is freed once
// the reads that may copy it have ended, whatever later reads do, also in a
// child forked while a parent thread was inside a read.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fork_during_calls.h"
#include "vantrel/platform/kit/setting.h"

namespace vantrel {
namespace {

// Counts the values a setting holds: an instance moved into the setting
// counts, the copies its reads hand out do not. A copy made on a thread
// that set `holdCopies` waits, inside the read, until the flag is cleared.
std::atomic<long> gHeld{0};
std::atomic<bool> gInsideCopy{false};
std::atomic<bool> gReleaseCopy{false};
thread_local bool holdCopies = false;

struct Counted {
  explicit Counted(long n) : number(n) {}
  Counted(const Counted& other) : number(other.number) {
    if (holdCopies) {
      gInsideCopy = true;
      while (!gReleaseCopy.load()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }
  Counted(Counted&& other) noexcept : number(other.number), held(true) { ++gHeld; }
  Counted& operator=(const Counted&) = delete;
  ~Counted() {
    if (held) --gHeld;
  }
  long number;
  bool held = false;
};

// A reader of `setting` on a thread of its own, inside its copy of the
// value current now until `release()`.
class StuckReader {
 public:
  explicit StuckReader(const Setting<Counted>& setting) {
    gInsideCopy = false;
    gReleaseCopy = false;
    thread_ = std::thread([&setting] {
      holdCopies = true;
      (void)setting.get();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!gInsideCopy.load() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (!gInsideCopy.load()) ADD_FAILURE() << "the reader never began its copy";
  }
  ~StuckReader() { release(); }
  void release() {
    gReleaseCopy = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

TEST(SettingMemory, ValuesAliveStayBoundedWhileReadersReadWithoutPause) {
  constexpr int kReaders = 8;
  {
    Setting<Counted> setting(Counted(0));
    std::atomic<bool> stop{false};
    std::atomic<bool> torn{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
      readers.emplace_back([&] {
        while (!stop.load(std::memory_order_relaxed)) {
          if (setting.get().number < 0) torn = true;
        }
      });
    }
    long mostHeld = 0;
    for (long i = 1; i <= 20000; ++i) {
      setting.set(Counted(i));
      mostHeld = std::max(mostHeld, gHeld.load());
    }
    stop = true;
    for (auto& reader : readers) reader.join();
    EXPECT_FALSE(torn);
    // The current value, one a reader may be copying each, and one whose
    // reads ended after the last write looked.
    EXPECT_LE(mostHeld, kReaders + 2);
    setting.set(Counted(20000));
    EXPECT_EQ(gHeld.load(), 1);
    EXPECT_EQ(setting.get().number, 20000);
  }
  EXPECT_EQ(gHeld.load(), 0);
}

TEST(SettingMemory, ValuesAliveStayBoundedWhileWritersWriteAtTheSameTime) {
  constexpr long kReaders = 8;
  constexpr long kWriters = 8;
  constexpr long kWritesEach = 5000;
  {
    Setting<Counted> setting(Counted(0));
    std::atomic<bool> stop{false};
    std::atomic<bool> torn{false};
    std::atomic<long> mostHeld{0};
    std::vector<std::thread> readers;
    for (long r = 0; r < kReaders; ++r) {
      readers.emplace_back([&] {
        while (!stop.load(std::memory_order_relaxed)) {
          if (setting.get().number < 0) torn = true;
        }
      });
    }
    std::vector<std::thread> writers;
    for (long w = 0; w < kWriters; ++w) {
      writers.emplace_back([&, w] {
        for (long i = 1; i <= kWritesEach; ++i) {
          setting.set(Counted(w * kWritesEach + i));
          const long held = gHeld.load();
          long most = mostHeld.load();
          while (held > most && !mostHeld.compare_exchange_weak(most, held)) {
          }
        }
      });
    }
    for (auto& writer : writers) writer.join();
    stop = true;
    for (auto& reader : readers) reader.join();
    EXPECT_FALSE(torn);
    // The bound the header gives for w writes and r reads at once; it does
    // not grow with the number of writes.
    EXPECT_LT(mostHeld.load(), 2 + kWriters + kWriters * (kWriters + 1) * kReaders);
    // A write made alone frees every value no read is copying.
    setting.set(Counted(0));
    EXPECT_EQ(gHeld.load(), 1);
    EXPECT_EQ(setting.get().number, 0);
  }
  EXPECT_EQ(gHeld.load(), 0);
}

TEST(SettingMemory, AReaderStuckInItsCopyKeepsOnlyTheValueItCopies) {
  Setting<Counted> setting(Counted(0));
  StuckReader stuck(setting);
  long mostHeld = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long i = 1; i <= 20000; ++i) {
    setting.set(Counted(i));
    mostHeld = std::max(mostHeld, gHeld.load());
  }
  const auto took = std::chrono::steady_clock::now() - start;
  // The value the reader copies and the current one; each write frees the
  // one it replaced, so the writes cost the same however many came before.
  EXPECT_EQ(mostHeld, 2);
  EXPECT_LT(took, std::chrono::seconds(20));
  stuck.release();
  setting.set(Counted(20000));
  EXPECT_EQ(gHeld.load(), 1);
  EXPECT_EQ(setting.get().number, 20000);
}

TEST(SettingMemory, AChildForkedDuringAParentsReadFreesWhatItReplaces) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  Setting<Counted> setting(Counted(0));
  setting.set(Counted(1));
  StuckReader stuck(setting);
  const pid_t child = ::fork();
  if (child == 0) {
    // The parent's reader is not here: only the value it was copying stays.
    bool bounded = true;
    for (long i = 2; i <= 20000; ++i) {
      setting.set(Counted(i));
      if (gHeld.load() > 2) bounded = false;
      if (setting.get().number != i) bounded = false;
    }
    ::_exit(bounded && gHeld.load() == 2 ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  EXPECT_EQ(testing::waitForChild(child, std::chrono::seconds(30)), 0);
  stuck.release();
  EXPECT_EQ(setting.get().number, 1);
  EXPECT_EQ(gHeld.load(), 1);
}

TEST(SettingMemory, AReplacedValueGoesAtTheFirstWriteAfterItsLastRead) {
  Setting<Counted> setting(Counted(0));
  StuckReader stuck(setting);
  setting.set(Counted(1));
  setting.set(Counted(2));
  EXPECT_EQ(gHeld.load(), 2);  // the reader still copies 0
  stuck.release();
  setting.reset();
  EXPECT_EQ(setting.get().number, 0);
  EXPECT_EQ(gHeld.load(), 1);
}

}  // namespace
}  // namespace vantrel
