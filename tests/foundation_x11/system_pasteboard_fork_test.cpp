// A child forked from a program that serves the clipboard copies on a
// connection of its own. It used to keep the parent's clipboard server,
// whose thread does not exist in the child: a write waited for that thread
// twice (about 10 s) and was lost, and reads answered the child's copy of
// the model as if the child served the clipboard.
#include "vantrel/platform/desktop/system_pasteboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/foundation/files_test_support.h"
#include "tests/foundation_x11/clipboard_take.h"
#include "tests/foundation_x11/xclip_runner.h"
#include "tests/support/fixtures.h"
#include "tests/support/spawn_self.h"
#include "tests/support/xvfb_server.h"
#include "vantrel/platform/desktop/internal/x11_connection.h"

namespace vantrel::system_pasteboard_fork_test {
namespace {

using testing::findXclip;
using testing::runXclip;
using testing::ScopedEnv;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kParentBeforeFork = "the parent's copy from before the fork";
constexpr std::string_view kParentAfterFork = "the parent's copy from after the fork";
constexpr std::string_view kChildText = "the child's copy";

// One direction of lines between the test and its child.
class Channel {
 public:
  Channel() {
    if (::pipe2(fds_, O_CLOEXEC) != 0) fds_[0] = fds_[1] = -1;
  }
  ~Channel() {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  [[nodiscard]] bool ok() const { return fds_[0] >= 0; }

  void send(std::string_view text) const {
    while (!text.empty()) {
      const ssize_t n = ::write(fds_[1], text.data(), text.size());
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // The next `count` lines, fewer when `limit` passes first.
  std::vector<std::string> receive(std::size_t count, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::vector<std::string> lines;
    for (;;) {
      for (std::size_t end; lines.size() < count && (end = pending_.find('\n')) != std::string::npos;) {
        lines.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
      }
      if (lines.size() == count) return lines;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return lines;
      pollfd fd{fds_[0], POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[512];
      const ssize_t n = ::read(fds_[0], buffer, sizeof buffer);
      if (n <= 0) return lines;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fds_[2] = {-1, -1};
  std::string pending_;
};

// The forked child, ended when the test leaves early.
struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  // The exit status, or -1 when it did not exit normally within `limit`.
  int wait(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

PasteboardItem stringItem(std::string_view text) {
  PasteboardItem item;
  item.setString(std::string(text), PasteboardType::string());
  return item;
}

// How long a child waits for the test's next word: the test may first run
// xclip, or copy itself, on a loaded machine. A bound for a broken run; a
// test that fails early kills its child.
constexpr std::chrono::seconds kChildWaitsForTest{240};

// In the child: what it reads, whether it owns the clipboard, how long its
// copy takes, and the same after the copy; then it serves the clipboard
// until the test is done with it. Ends with _exit: the process is a copy of
// the test's, whose exit work is not the child's.
[[noreturn]] void runChild(Channel& fromTest, Channel& toTest) {
  int status = 2;
  try {
    if (fromTest.receive(1, kChildWaitsForTest) != std::vector<std::string>{"go"}) ::_exit(3);
    auto& general = dynamic_cast<SystemPasteboard&>(Pasteboard::general());
    const std::string readBefore = general.stringForType(PasteboardType::string()).value_or("(none)");
    const bool ownedBefore = general.ownsDesktopClipboard();
    const auto start = Clock::now();
    general.clearContents();
    general.writeItems({stringItem(kChildText)});
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    const bool ownedAfter = general.ownsDesktopClipboard();
    const std::string readAfter = general.stringForType(PasteboardType::string()).value_or("(none)");
    toTest.send(readBefore + "\n" + (ownedBefore ? "owned" : "not owned") + "\n" + std::to_string(took.count()) +
                "\n" + (ownedAfter ? "owned" : "not owned") + "\n" + readAfter + "\n");
    (void)fromTest.receive(1, kChildWaitsForTest);
    status = 0;
  } catch (...) {
    status = 4;
  }
  ::_exit(status);
}

TEST(SystemPasteboardFork, AForkedChildCopiesOnItsOwnConnectionAtOnce) {
  if (findXclip().empty()) GTEST_SKIP() << "xclip is not installed; X11 clipboard test skipped";
  VANTREL_REQUIRE_XVFB(server);
  ScopedEnv display("DISPLAY", server->displayName());
  auto& general = dynamic_cast<SystemPasteboard&>(Pasteboard::general());
  general.clearContents();
  ASSERT_TRUE(testing::writeTakesClipboard(general, {stringItem(kParentBeforeFork)}));

  Channel toChild;
  Channel fromChild;
  ASSERT_TRUE(toChild.ok() && fromChild.ok());
  Child child;
  child.pid = ::fork();
  ASSERT_GE(child.pid, 0);
  if (child.pid == 0) runChild(toChild, fromChild);

  // The parent copies again: the child's copy of the model is stale now,
  // and only asking the clipboard's owner finds what it holds.
  general.clearContents();
  general.writeItems({stringItem(kParentAfterFork)});
  toChild.send("go\n");
  const std::vector<std::string> answers = fromChild.receive(5, std::chrono::seconds(60));
  ASSERT_EQ(answers.size(), 5u) << "the child did not answer";
  EXPECT_EQ(answers[0], kParentAfterFork);
  EXPECT_EQ(answers[1], "not owned");
  // A wait for the parent's thread took 5 s at a time; a copy of its own takes
  // a few round trips.
  EXPECT_LT(std::stol(answers[2]), 4000);
  EXPECT_EQ(answers[3], "owned");
  EXPECT_EQ(answers[4], kChildText);

  // Another client pastes the child's copy while the child serves it.
  const testing::XclipResult pasted = runXclip(server->displayName(), {"-selection", "clipboard", "-o"});
  EXPECT_EQ(pasted.exitStatus, 0);
  EXPECT_EQ(pasted.output, kChildText);
  // The parent learns that another client took the clipboard (the limit is
  // for a broken run).
  const auto deadline = Clock::now() + std::chrono::seconds(120);
  while (general.ownsDesktopClipboard() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(general.ownsDesktopClipboard());

  toChild.send("done\n");
  EXPECT_EQ(child.wait(std::chrono::seconds(120)), 0);

  // The general pasteboard's connection closes before the server stops.
  ScopedEnv noDisplay("DISPLAY", std::nullopt);
  general.clearContents();
}

constexpr const char* kForkWhileOpeningVariable = "VANTREL_FORK_WHILE_OPENING_FOLDER";
constexpr std::string_view kUnavailableLine =
    "X connections are unavailable in this process: it was forked while another thread was connecting to an X "
    "server\n";

// In a child forked by the next test: copies `text` and tells the test
// whether it owns the clipboard and how long the copy took, then serves it
// until the test is done. Its standard error goes to `errors`.
[[noreturn]] void copyInForkedChild(const std::string& text, const std::filesystem::path& errors, Channel& fromTest,
                                    Channel& toTest) {
  int status = 2;
  try {
    const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(3);
    auto& general = dynamic_cast<SystemPasteboard&>(Pasteboard::general());
    const auto start = Clock::now();
    general.writeItems({stringItem(text)});
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    const bool owned = general.ownsDesktopClipboard();
    // Its own reads answer, and say nothing more.
    const bool readsItsCopy = general.stringForType(PasteboardType::string()) == text;
    toTest.send(std::string(owned ? "owned" : "not owned") + "\n" + std::to_string(took.count()) + "\n" +
                (readsItsCopy ? "reads its copy" : "reads something else") + "\n");
    (void)fromTest.receive(1, kChildWaitsForTest);
    status = 0;
  } catch (...) {
    status = 4;
  }
  ::_exit(status);
}

// Runs only as the child process of the next test. A child forked while
// another thread was opening a connection used to get libX11's lock held
// and never connect: its copy never reached other programs, a copy took
// more than 2 s, and nothing said why.
TEST(SystemPasteboardFork, ChildrenForkedWhileConnectionsOpen) {
  const char* folder = std::getenv(kForkWhileOpeningVariable);
  if (folder == nullptr) GTEST_SKIP() << "runs as a child process only";
  VANTREL_REQUIRE_XVFB(answering);
  VANTREL_REQUIRE_XVFB(stopped);
  ScopedEnv display("DISPLAY", answering->displayName());

  int forked = 0;
  // Forks a child that copies; answers "works" when another program pastes
  // its copy, "unavailable" when it did not copy and said why once.
  const auto forkAndCopy = [&]() -> std::string {
    const std::string text = "the copy of child " + std::to_string(++forked);
    const std::filesystem::path errors = std::filesystem::path(folder) / ("child-" + std::to_string(forked) + ".err");
    Channel toChild;
    Channel fromChild;
    if (!toChild.ok() || !fromChild.ok()) return "no pipe";
    Child child;
    child.pid = ::fork();
    if (child.pid < 0) return "no fork";
    if (child.pid == 0) copyInForkedChild(text, errors, toChild, fromChild);
    const std::vector<std::string> answers = fromChild.receive(3, std::chrono::seconds(120));
    if (answers.size() != 3) return "no answer";
    std::string verdict;
    if (answers[0] == "owned") {
      verdict = runXclip(answering->displayName(), {"-selection", "clipboard", "-o"}).output == text
                    ? "works"
                    : "not pasted";
    } else {
      verdict = "not owned";
    }
    toChild.send("done\n");
    if (child.wait(std::chrono::seconds(120)) != 0) return "failed child";
    const std::string said = testing::readFile(errors);
    if (verdict == "works" && said.empty() && answers[2] == "reads its copy") return "works";
    if (verdict == "not owned" && said == kUnavailableLine && answers[2] == "reads its copy") return "unavailable";
    return verdict + ", " + answers[1] + " ms, " + answers[2] + ", said \"" + said + "\"";
  };

  // Another thread opens connections one after another: each child either
  // has a working clipboard or says it has none. (AddressSanitizer's
  // allocator keeps its locks across a fork, so a child forked while that
  // thread allocates may wait in malloc for good: this part runs without it.)
#if !defined(__SANITIZE_ADDRESS__)
  {
    // One connection stays open, so the server does not reset each time
    // the opening thread closes its last one.
    desktop_internal::X11Connection kept(answering->displayName());
    ASSERT_TRUE(kept.isOpen());
    std::atomic<bool> opening{true};
    std::thread opener([&] {
      while (opening) desktop_internal::X11Connection connection(answering->displayName());
    });
    for (int i = 0; i < 6; ++i) {
      const std::string verdict = forkAndCopy();
      EXPECT_TRUE(verdict == "works" || verdict == "unavailable") << verdict;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    opening = false;
    opener.join();
  }
#endif
  // A connection to a server that does not answer stays under way: each
  // child says at once that it cannot connect (well within the 5 s a write
  // would have waited for it; the rest of the bound is for a loaded
  // machine's fork and scheduling).
  stopped->pause();
  const std::set<std::string> socketsBefore = testing::openSockets();
  std::thread stuck([&] { desktop_internal::X11Connection connection(stopped->displayName()); });
  // Under way once its socket exists: it waits for the stopped server.
  const bool underWay = testing::awaitNewSocket(socketsBefore);
  EXPECT_TRUE(underWay) << "the connection to the stopped server did not begin";
  for (int i = 0; i < 2; ++i) {
    const auto start = Clock::now();
    EXPECT_EQ(forkAndCopy(), "unavailable");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
  }
  stopped->resume();
  stuck.join();
  // Once no open is under way, a child has a working clipboard again.
  EXPECT_EQ(forkAndCopy(), "works");
}

TEST(SystemPasteboardFork, AChildForkedWhileAConnectionOpensHasAWorkingClipboardOrSaysItHasNone) {
  if (std::getenv(kForkWhileOpeningVariable) != nullptr) GTEST_SKIP() << "not inside a child";
  if (findXclip().empty()) GTEST_SKIP() << "xclip is not installed; X11 clipboard test skipped";
  testing::TemporaryDirectory temp;
  const std::string output = (temp.path() / "output").string();
  Child child;
  child.pid = testing::spawnThisProgram("SystemPasteboardFork.ChildrenForkedWhileConnectionsOpen",
                                        std::string(kForkWhileOpeningVariable) + "=" + temp.path().string(), output);
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(child.wait(std::chrono::seconds(120)), 0) << testing::readFile(output);
}

// Threads of the parent copy without pause on one pasteboard while the
// test forks: each child copies on that same pasteboard at once (to another
// display, where no parent thread copies) and reads its copy back through
// the server. A turn, a lock or a wait a parent thread held at the fork is
// the parent's: the child's write neither waits for it (5 s, then the copy
// stayed in memory, unseen) nor hangs on it. (Without AddressSanitizer,
// whose allocator may keep a parent thread's lock across a fork.)
TEST(SystemPasteboardFork, ChildrenForkedWhileParentThreadsCopyCopyAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator keeps its locks across a fork";
#else
  VANTREL_REQUIRE_XVFB(parents);
  VANTREL_REQUIRE_XVFB(childrens);
  ScopedEnv display("DISPLAY", parents->displayName());
  // Kept open: a server starts over when its last client leaves.
  desktop_internal::X11Connection keptParents(parents->displayName());
  desktop_internal::X11Connection keptChildrens(childrens->displayName());
  SystemPasteboard board("");  // $DISPLAY, read at each write
  ASSERT_TRUE(testing::writeTakesClipboard(board, {stringItem(kParentBeforeFork)}));
  std::atomic<bool> copying{true};
  std::vector<std::thread> copiers;
  for (int t = 0; t < 2; ++t) {
    copiers.emplace_back([&, t] {
      for (int i = 0; copying; ++i) {
        board.clearContents();
        board.writeItems({stringItem("parent " + std::to_string(t) + " copy " + std::to_string(i))});
      }
    });
  }
  const std::string childDisplay = childrens->displayName();
  for (int n = 0; n < 8; ++n) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15 + 10 * n));
    Child child;
    child.pid = ::fork();
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
      ::setenv("DISPLAY", childDisplay.c_str(), 1);
      const std::string text = "child " + std::to_string(n);
      board.clearContents();
      board.writeItems({stringItem(text)});
      if (!board.ownsDesktopClipboard()) ::_exit(2);
      // Read through the server, from this child's own clipboard server.
      if (SystemPasteboard(childDisplay).stringForType(PasteboardType::string()) != text) ::_exit(3);
      ::_exit(0);
    }
    // At once: well within the 5 s a wait for a parent thread's turn takes
    // (the rest of the bound is for a loaded machine); the wait's own limit
    // is for a child that hangs.
    const auto start = Clock::now();
    EXPECT_EQ(child.wait(std::chrono::seconds(120)), 0) << "child " << n << " (-1: not ended in 120 s)";
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(4)) << "child " << n;
  }
  copying = false;
  for (auto& copier : copiers) copier.join();
#endif
}

}  // namespace
}  // namespace vantrel::system_pasteboard_fork_test
