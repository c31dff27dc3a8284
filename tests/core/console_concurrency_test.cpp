#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/busy_forks.h"
#include "tests/support/fixtures.h"
#include "tests/support/spawn_self.h"
#include "vantrel/core/console.h"
#include "vantrel/core/console_loggers.h"
#include "vantrel/core/random.h"

namespace vantrel::console_concurrency_test {
namespace {

constexpr int kThreads = 8;
constexpr int kLines = 300;

// Standard output sent to a new file for a scope, and put back by
// `restore()` or at the end of the scope.
class StandardOutputToFile {
 public:
  explicit StandardOutputToFile(const std::filesystem::path& path) {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd_ >= 0) ::dup2(fd_, STDOUT_FILENO);
  }
  ~StandardOutputToFile() { restore(); }
  StandardOutputToFile(const StandardOutputToFile&) = delete;
  StandardOutputToFile& operator=(const StandardOutputToFile&) = delete;

  [[nodiscard]] bool opened() const { return fd_ >= 0; }
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    if (fd_ >= 0) {
      ::dup2(saved_, STDOUT_FILENO);
      ::close(fd_);
    }
    ::close(saved_);
    saved_ = -1;
  }

 private:
  int saved_ = -1;
  int fd_ = -1;
};

void printFromThreads() {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        qlog.green("thread " + std::to_string(t) + " line " + std::to_string(i) +
                   std::string(static_cast<std::size_t>(i % 50), '.'));
      }
    });
  }
  for (auto& th : threads) th.join();
}

// Every line arrives whole, and each thread's lines in its own order.
void expectWholeLines(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::vector<int> next(kThreads, 0);
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    int t = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "\x1b[fg0,255,0;thread %d line %d", &t, &i), 2) << line;
    ASSERT_TRUE(t >= 0 && t < kThreads);
    EXPECT_EQ(i, next[t]++);
    const std::string want = "\x1b[fg0,255,0;thread " + std::to_string(t) + " line " +
                             std::to_string(i) + std::string(static_cast<std::size_t>(i % 50), '.') +
                             "\x1b[;";
    ASSERT_EQ(line, want);
  }
  EXPECT_EQ(count, kThreads * kLines);
}

TEST(ConsoleConcurrency, CapturedLinesNeverInterleave) {
  ConsoleCapture capture;
  printFromThreads();
  expectWholeLines(capture.standardOutput());
}

// A child forked while its parent's threads print into a capture (the
// sink's lock taken at every line) prints its own line to its standard
// output at once: the capture, and the lock, are the parent's.
TEST(ConsoleConcurrency, AChildForkedWhileThreadsPrintPrintsToItsOwnOutput) {
  ConsoleCapture capture;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&stop] {
      while (!stop.load(std::memory_order_relaxed)) consolePrint("parent");
    });
  }
  int wrong = 0;
  for (int i = 0; i < 10; ++i) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::fflush(stdout);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      consolePrint("child");
      std::fflush(stdout);
      ::_exit(0);
    }
    ::close(fds[1]);
    // A bound for a child that hangs on the parent's lock; the next ones
    // would too.
    const int status = testing::waitForChild(child, std::chrono::seconds(60));
    char buffer[64] = {};
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer - 1);
    ::close(fds[0]);
    if (status != 0 || n != 6 || std::string(buffer) != "child\n") ++wrong;
    if (status == -1) break;
  }
  stop = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(capture.standardOutput().find("child"), std::string::npos);
}

TEST(ConsoleConcurrency, StandardOutputLinesNeverInterleave) {
  testing::TemporaryDirectory dir;
  const auto path = dir.path() / "out.txt";
  StandardOutputToFile redirected(path);
  ASSERT_TRUE(redirected.opened());
  printFromThreads();
  redirected.restore();
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  expectWholeLines(text.str());
}

// A child that calls `exit` flushes the copy of stdio's buffer it was
// forked with. The console leaves nothing of its lines there: a parent's
// line printed while children come and go is in the file once, and whole.
TEST(ConsoleConcurrency, ChildrenThatCallExitWriteNoneOfTheParentsLines) {
  constexpr std::size_t kLineLength = 3000;
  testing::BusyForks forks;
  testing::TemporaryDirectory dir;
  const auto path = dir.path() / "out.txt";
  StandardOutputToFile redirected(path);
  ASSERT_TRUE(redirected.opened());

  std::string line(kLineLength, '.');
  std::atomic<bool> stop{false};
  std::atomic<int> printed{0};
  std::thread printer([&] {
    for (int i = 0; !stop.load(); ++i) {
      char head[32];
      const int length = std::snprintf(head, sizeof head, "parent line %06d ", i);
      std::memcpy(line.data(), head, static_cast<std::size_t>(length));
      consolePrint(line);
      printed.store(i + 1);
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  });
  const testing::ForkFigures figures = forks.run(40, [](int, bool) { return 0; });
  stop = true;
  printer.join();
  redirected.restore();

  std::ifstream file(path);
  std::string text;
  std::vector<int> seen(static_cast<std::size_t>(printed.load()), 0);
  int wrong = 0;
  std::string firstWrong;
  while (std::getline(file, text)) {
    int number = -1;
    const bool whole = text.size() == kLineLength && std::sscanf(text.c_str(), "parent line %d ", &number) == 1 &&
                       number >= 0 && number < printed.load() &&
                       text.find_first_not_of('.', 19) == std::string::npos;
    if (whole) {
      ++seen[static_cast<std::size_t>(number)];
    } else if (wrong++ == 0) {
      firstWrong = text.substr(0, 40);
    }
  }
  int twice = 0;
  int missing = 0;
  for (int count : seen) {
    if (count > 1) ++twice;
    if (count == 0) ++missing;
  }
  EXPECT_TRUE(figures.failures.empty()) << figures.describe() << "; first: " << figures.failures.front();
  EXPECT_GT(printed.load(), 0);
  EXPECT_EQ(twice, 0) << "lines written more than once, of " << printed.load();
  EXPECT_EQ(missing, 0) << "lines never written whole, of " << printed.load();
  EXPECT_EQ(wrong, 0) << "fragments; the first: \"" << firstWrong << "\"";
}

TEST(RandomConcurrency, SystemSourceFromManyThreads) {
  std::vector<std::thread> threads;
  std::vector<std::uint32_t> maxima(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) maxima[t] = std::max(maxima[t], randomUniform(100));
    });
  }
  for (auto& th : threads) th.join();
  for (auto m : maxima) EXPECT_LT(m, 100u);
}

}  // namespace
}  // namespace vantrel::console_concurrency_test
