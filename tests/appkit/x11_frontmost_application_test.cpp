// The frontmost application asked again and again of private Xvfb
// displays: what each call costs (system calls counted per call, see
// tests/support/system_call_count.h), also with several servers, or one
// server under several names, asked in turn; the servers kept; a server
// that stops answering; and a forked child (skipped when Xvfb is missing
// or the build has no X11).
#include <gtest/gtest.h>

#if VANTREL_TESTS_WITH_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/system_call_count.h"
#include "tests/appkit/x11_active_window_support.h"
#include "tests/support/xvfb_server.h"
#include "vantrel/platform/kit/proc_running_applications.h"
#include "vantrel/platform/kit/workspace.h"

namespace vantrel::x11_frontmost_application_test {
namespace {

using Clock = std::chrono::steady_clock;
using testing::makeActiveWindow;
using testing::threadCount;

// The longest a question waits for a server (kServerAnswerLimit), and what
// a busy machine may add to it.
constexpr auto kAnswerLimit = std::chrono::milliseconds(5000);
constexpr auto kSlack = std::chrono::milliseconds(3000);

pid_t frontmostPid(RunningApplicationsSource& source) {
  const auto frontmost = source.frontmostApplication();
  return frontmost ? frontmost->processIdentifier() : 0;
}

// The test's display, handed to its counted runs (whose main unsets
// $DISPLAY, as every test program's does).
constexpr const char* kDisplayVariable = "VANTREL_FRONTMOST_TEST_DISPLAY";

// A variable set for the scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A program that asks the shared workspace for the frontmost application in
// a loop, on $DISPLAY: each call costs the round trips to the server, not a
// connection (socket, connect, its set-up) nor a thread (clone), and it
// answers the owner of the active window each time. The server is the
// test's, started outside the counted runs (which would count its system
// calls too); each counted run makes itself the active window's owner.
TEST(X11FrontmostApplication, AskedAgainItCostsOnlyTheRoundTrips) {
  if (const int rounds = testing::systemCallRounds()) {
    // $DISPLAY names the server, as in a desktop session.
    const char* name = std::getenv(kDisplayVariable);
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(::setenv("DISPLAY", name, 1), 0);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const pid_t self = ::getpid();  // once: getpid is a system call
    makeActiveWindow(display, self);
    const auto& workspace = Workspace::shared();
    int wrong = 0;
    for (int i = 0; i < rounds; ++i) {
      const auto frontmost = workspace->frontmostApplication();
      if (frontmost == nullptr || frontmost->processIdentifier() != self) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    XCloseDisplay(display);
    return;
  }
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  VANTREL_REQUIRE_XVFB(server);
  ScopedVariable useServer(kDisplayVariable, server->displayName());
  const auto calls =
      testing::systemCallsPerCall("X11FrontmostApplication.AskedAgainItCostsOnlyTheRoundTrips", 300, 1800);
  ASSERT_TRUE(calls.available) << calls.why;
  EXPECT_LT(calls.of("socket") + calls.of("connect"), 0.01) << calls.describe();
  EXPECT_LT(calls.of("clone") + calls.of("clone3"), 0.01) << calls.describe();
  // Nothing but the round trips (a request written, its reply waited for
  // and read) and the wake-ups of the thread that asks: the answer is this
  // process, which is not read from /proc again.
  EXPECT_LT(calls.totalExcept({"writev", "sendmsg", "poll", "recvmsg", "recvfrom", "read", "futex"}), 0.01)
      << calls.describe();
}

// The display names a counted run asks in turn, separated by spaces.
constexpr const char* kNamesVariable = "VANTREL_FRONTMOST_TEST_NAMES";

// A program that asks for the frontmost application of several displays in
// turn, a source for each name: each server is asked on the connection and
// the thread kept for it, whatever the order and whatever name names it
// (":N", ":N.0" and "unix:N" are one server), so a call costs the round
// trips only, as with one display.
TEST(X11FrontmostApplication, ServersAndNamesAskedInTurnCostOnlyTheRoundTrips) {
  if (const int rounds = testing::systemCallRounds()) {
    const char* listed = std::getenv(kNamesVariable);
    ASSERT_NE(listed, nullptr);
    std::istringstream words(listed);
    std::vector<std::shared_ptr<ProcRunningApplications>> sources;
    std::vector<Display*> displays;
    const pid_t self = ::getpid();
    for (std::string name; words >> name;) {
      Display* display = XOpenDisplay(name.c_str());
      ASSERT_NE(display, nullptr) << name;
      makeActiveWindow(display, self);
      displays.push_back(display);
      sources.push_back(ProcRunningApplications::create(name));
    }
    int wrong = 0;
    for (int i = 0; i < rounds; ++i) {
      for (const auto& source : sources) {
        const auto frontmost = source->frontmostApplication();
        if (frontmost == nullptr || frontmost->processIdentifier() != self) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    for (Display* display : displays) XCloseDisplay(display);
    return;
  }
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  VANTREL_REQUIRE_XVFB(first);
  VANTREL_REQUIRE_XVFB(second);
  const std::string number = first->displayName().substr(1);
  const struct {
    const char* what;
    std::string names;
  } cases[] = {
      {"two servers", first->displayName() + " " + second->displayName()},
      {"one server, three names", ":" + number + " :" + number + ".0 unix:" + number},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.names);
    ScopedVariable names(kNamesVariable, c.names);
    const auto calls = testing::systemCallsPerCall(testing::currentTestName(), 100, 600);
    ASSERT_TRUE(calls.available) << calls.why;
    EXPECT_LT(calls.of("socket") + calls.of("connect"), 0.01) << calls.describe();
    EXPECT_LT(calls.of("clone") + calls.of("clone3"), 0.01) << calls.describe();
    EXPECT_LT(calls.totalExcept({"writev", "sendmsg", "poll", "recvmsg", "recvfrom", "read", "futex"}), 0.01)
        << calls.describe();
  }
}

// Waits at most a minute (a loaded machine's bound) until `done()`;
// whether it came.
template <typename Done>
bool awaitUntil(Done done) {
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Many servers asked in turn keep a few threads, not one each: past the
// cap the least recently asked one lets its thread and connection go, and
// is asked afresh when it is asked again. (The displays past the first
// have no server: each is asked, and answers at once.)
TEST(X11FrontmostApplication, ManyServersKeepAFewThreads) {
  VANTREL_REQUIRE_XVFB(server);
  Display* display = XOpenDisplay(server->displayName().c_str());
  ASSERT_NE(display, nullptr);
  makeActiveWindow(display, ::getpid());
  const int threadsBefore = threadCount();
  const auto socketsBefore = testing::openSockets();
  const auto source = ProcRunningApplications::create(server->displayName());
  ASSERT_EQ(frontmostPid(*source), ::getpid());
  for (int number = 7001; number <= 7012; ++number) {
    EXPECT_EQ(frontmostPid(*ProcRunningApplications::create(":" + std::to_string(number))), 0);
  }
  // At most four servers keep a thread (those of earlier cases included).
  EXPECT_TRUE(awaitUntil([&] { return threadCount() <= threadsBefore + 4; })) << threadCount();
  // The server asked first, least recently, let its connection go.
  EXPECT_TRUE(awaitUntil([&] {
    for (const auto& socket : testing::openSockets()) {
      if (socketsBefore.count(socket) == 0) return false;
    }
    return true;
  }));
  EXPECT_EQ(frontmostPid(*source), ::getpid());
  XCloseDisplay(display);
}

// A server that stops answering (SIGSTOP) bounds each call and holds at
// most one thread of the process, also when another server is asked in
// between: that one answers as usual, on its kept connection (a new one
// would wait for the stopped server's set-up, which holds every open).
// Once the stopped server goes on, it answers again.
TEST(X11FrontmostApplication, AStoppedServerBoundsEachCallAndHoldsOneThread) {
  VANTREL_REQUIRE_XVFB(server);
  VANTREL_REQUIRE_XVFB(other);
  Display* display = XOpenDisplay(server->displayName().c_str());
  ASSERT_NE(display, nullptr);
  Display* otherDisplay = XOpenDisplay(other->displayName().c_str());
  ASSERT_NE(otherDisplay, nullptr);
  makeActiveWindow(display, ::getpid());
  makeActiveWindow(otherDisplay, ::getpid());
  const auto testsSockets = testing::openSockets();
  const auto source = ProcRunningApplications::create(server->displayName());
  const auto otherSource = ProcRunningApplications::create(other->displayName());
  ASSERT_EQ(frontmostPid(*source), ::getpid());
  ASSERT_EQ(frontmostPid(*otherSource), ::getpid());
  const int threadsBefore = threadCount();
  // The process's sockets besides the test's: the two kept connections.
  const auto keptConnections = [&] {
    int count = 0;
    for (const auto& socket : testing::openSockets()) count += testsSockets.count(socket) == 0 ? 1 : 0;
    return count;
  };
  ASSERT_EQ(keptConnections(), 2);

  server->pause();
  const auto stopped = Clock::now();
  for (int i = 0; i < 6; ++i) {
    auto start = Clock::now();
    EXPECT_EQ(frontmostPid(*source), 0);
    EXPECT_LT(Clock::now() - start, kAnswerLimit + kSlack);
    // Once the thread has let the late connection go, the next question
    // opens one afresh, and waits in its set-up: every open waits then.
    if (i == 0) {
      EXPECT_TRUE(awaitUntil([&] { return keptConnections() == 1; }));
    }
    start = Clock::now();
    EXPECT_EQ(frontmostPid(*otherSource), ::getpid());
    EXPECT_LT(Clock::now() - start, kSlack);
  }
  // The first call waits for its answer, the next at most for the
  // connection made again (its set-up is not answered either); the calls
  // after those answer at once.
  EXPECT_LT(Clock::now() - stopped, 2 * kAnswerLimit + kSlack);
  EXPECT_LE(threadCount(), threadsBefore + 1);

  server->resume();
  const auto until = Clock::now() + std::chrono::seconds(120);
  bool answered = false;
  while (!answered && Clock::now() < until) {
    answered = frontmostPid(*source) == ::getpid();
    if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(answered);
  XCloseDisplay(otherDisplay);
  XCloseDisplay(display);
}

// A child forked after the parent asked asks on a connection of its own:
// its current application is its own, its frontmost application the
// active window's owner (the parent); the parent's connection is neither
// used nor closed there, and the parent goes on asking on it.
TEST(X11FrontmostApplication, AForkedChildAsksOnAConnectionOfItsOwn) {
#if defined(__SANITIZE_THREAD__)
  // The child starts a thread, which ThreadSanitizer ends the child for in
  // a child of a parent with threads. The optimised build runs this.
  GTEST_SKIP() << "ThreadSanitizer stops a child of a threaded parent that starts a thread";
#endif
  VANTREL_REQUIRE_XVFB(server);
  Display* display = XOpenDisplay(server->displayName().c_str());
  ASSERT_NE(display, nullptr);
  const pid_t parent = ::getpid();
  makeActiveWindow(display, parent);
  const auto source = ProcRunningApplications::create(server->displayName());
  ASSERT_EQ(frontmostPid(*source), parent);
  ASSERT_EQ(source->currentApplication()->processIdentifier(), parent);
  const auto sockets = testing::openSockets();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failures = 0;
    if (source->currentApplication()->processIdentifier() != ::getpid()) ++failures;
    for (int i = 0; i < 3; ++i) {
      const auto frontmost = source->frontmostApplication();
      if (frontmost == nullptr || frontmost->processIdentifier() != parent) ++failures;
    }
    ::_exit(failures);
  }
  const auto until = Clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (Clock::now() > until) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ADD_FAILURE() << "the child did not end";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frontmostPid(*source), parent);
  // Still on the connection it had.
  EXPECT_EQ(testing::openSockets(), sockets);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace vantrel::x11_frontmost_application_test
#endif
