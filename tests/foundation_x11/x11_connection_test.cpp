#include "vantrel/platform/desktop/internal/x11_connection.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/foundation/files_test_support.h"
#include "tests/foundation_x11/dropping_x_server.h"
#include "tests/support/spawn_self.h"
#include "tests/support/xvfb_server.h"

#include <X11/Xlib.h>  // last: the X headers define None, Bool, Status...

namespace vantrel::desktop_internal {
namespace {

using testing::ScopedEnv;

// Another Xlib user of the process with its own error handler, put in place
// before the library's (each case runs in a process of its own).
struct ForeignErrors {
  static inline Display* display = nullptr;
  static inline int error = 0;
  static inline XErrorHandler previous = nullptr;

  static int onError(Display* d, XErrorEvent* e) {
    if (d == display) {
      error = e->error_code;
      return 0;
    }
    return previous != nullptr ? previous(d, e) : 0;
  }
  static void install() {
    static const XErrorHandler found = XSetErrorHandler(onError);
    previous = found;
  }
};

// A request that fails with BadWindow: no client owns that id.
void mapMissingWindow(Display* display) {
  XMapWindow(display, static_cast<Window>(0x3ffffff));
  XSync(display, False);
}

class X11ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    server = vantrel::testing::XvfbServer::start(whyNot);
    if (!server) GTEST_SKIP() << whyNot << "; X11 test skipped";
    ForeignErrors::install();
    ForeignErrors::error = 0;  // each case counts its own, also when the cases share a process
  }
  std::unique_ptr<vantrel::testing::XvfbServer> server;
};

TEST_F(X11ConnectionTest, FailedRequestsAreRecordedOnTheirConnectionOnly) {
  Display* foreign = XOpenDisplay(server->displayName().c_str());
  ASSERT_NE(foreign, nullptr);
  ForeignErrors::display = foreign;
  {
    X11Connection connection(server->displayName());
    ASSERT_TRUE(connection.isOpen());
    EXPECT_EQ(connection.takeError(), 0);
    mapMissingWindow(connection.display());
    EXPECT_EQ(connection.takeError(), BadWindow);
    EXPECT_EQ(connection.takeError(), 0);  // taken
    EXPECT_EQ(ForeignErrors::error, 0);

    // The other user's errors still reach its handler while ours is open.
    mapMissingWindow(foreign);
    EXPECT_EQ(ForeignErrors::error, BadWindow);
    EXPECT_EQ(connection.takeError(), 0);
  }
  ForeignErrors::error = 0;
  mapMissingWindow(foreign);
  EXPECT_EQ(ForeignErrors::error, BadWindow);
  XCloseDisplay(foreign);
  ForeignErrors::display = nullptr;
}

TEST_F(X11ConnectionTest, NestedConnectionsEachKeepTheirErrors) {
  X11Connection outer(server->displayName());
  ASSERT_TRUE(outer.isOpen());
  {
    X11Connection inner(server->displayName());
    ASSERT_TRUE(inner.isOpen());
    mapMissingWindow(outer.display());
    XUngrabKey(inner.display(), 9, 0, static_cast<Window>(0x3ffffff));  // BadWindow too
    XSync(inner.display(), False);
    EXPECT_EQ(outer.takeError(), BadWindow);
    EXPECT_EQ(inner.takeError(), BadWindow);
  }
  // The outer one is still the thread's after the inner one closed.
  mapMissingWindow(outer.display());
  EXPECT_EQ(outer.takeError(), BadWindow);
  EXPECT_EQ(ForeignErrors::error, 0);
}

TEST_F(X11ConnectionTest, ALostServerEndsTheConnectionNotTheProcess) {
  X11Connection connection(server->displayName());
  ASSERT_TRUE(connection.isOpen());
  server->stop();
  XSync(connection.display(), False);
  EXPECT_TRUE(connection.isLost());
  EXPECT_FALSE(connection.isOpen());
  XSync(connection.display(), False);  // returns at once from now on
  EXPECT_TRUE(connection.isLost());
}

// XOpenDisplay talks to the server before it hands the display out; a
// server lost then (an end of input, or a write meeting a closed socket,
// which raises SIGPIPE) would end the process through libX11's default
// handlers. Here the connection is not open, the process goes on, nothing
// is left held (the next open works, on this thread and another one), and
// no SIGPIPE is left pending. In a child that ends with `_exit`: the
// half-made displays are kept unfreed on purpose (LeakSanitizer would
// count the pieces libX11 had not linked to them yet).
int openThroughDroppingServers(const std::string& realDisplay) {
  using vantrel::testing::DroppingXServer;
  {
    // Kept open: Xvfb starts over when its last client leaves, refusing the
    // relay's next connection meanwhile.
    const X11Connection kept(realDisplay);
    if (!kept.isOpen()) return 40;
    int step = 1;
    for (const DroppingXServer::Drop drop :
         {DroppingXServer::Drop::afterSetUp, DroppingXServer::Drop::afterFirstRequest}) {
      const auto dropping = DroppingXServer::start(realDisplay, drop);
      if (dropping == nullptr) return step;
      for (int i = 0; i < 3; ++i) {
        X11Connection connection(dropping->displayName());
        if (connection.isOpen() || connection.display() != nullptr) return step + 1;
      }
      // The relay counts a client once it has dropped it, maybe after the
      // open returned (the limit is for a broken run).
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (dropping->dropped() < 3 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      if (dropping->dropped() != 3) return step + 2;
      if (!X11Connection(realDisplay).isOpen()) return step + 3;
      bool openedElsewhere = false;
      std::thread([&] { openedElsewhere = X11Connection(realDisplay).isOpen(); }).join();
      if (!openedElsewhere) return step + 4;
      step += 10;
    }
  }
  // Once the thread's last connection closed: nothing pending, the mask as it was.
  sigset_t pending;
  if (sigpending(&pending) != 0 || sigismember(&pending, SIGPIPE) != 0) return 30;
  sigset_t mask;
  if (pthread_sigmask(SIG_BLOCK, nullptr, &mask) != 0 || sigismember(&mask, SIGPIPE) != 0) return 31;
  return 0;
}

TEST_F(X11ConnectionTest, AServerLostWhileTheConnectionOpensEndsOnlyThatOpen) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(openThroughDroppingServers(server->displayName()));
  // 0: as above; -1: a signal (SIGPIPE) or an exit of libX11's ended it, or
  // it hung (a bound for a broken run).
  EXPECT_EQ(vantrel::testing::waitForChild(child, std::chrono::seconds(180)), 0);
}

// A server killed while threads open, use and close connections: each
// connection ends, the process never does.
TEST_F(X11ConnectionTest, AServerKilledWhileThreadsConnectLeavesTheProcess) {
  constexpr int kThreads = 4;
  std::atomic<bool> stop{false};
  std::atomic<int> opened{0};
  std::atomic<int> refusedThreads{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      bool refused = false;
      while (!stop) {
        X11Connection connection(server->displayName());
        if (!connection.isOpen()) {
          if (!refused) ++refusedThreads;
          refused = true;
          continue;
        }
        ++opened;
        XInternAtom(connection.display(), "VANTREL_TEST", False);
        XSync(connection.display(), False);
      }
    });
  }
  while (opened < 20) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server->kill();
  // Each thread meets the killed server: what it had open ends, and its
  // next open fails (the limit is for a broken run).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (refusedThreads < kThreads && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(refusedThreads.load(), kThreads);
  stop = true;
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(X11Connection(server->displayName()).isOpen());
}

TEST(X11ConnectionNoDisplay, NothingOpensWithoutADisplay) {
  for (const std::optional<std::string>& value : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    ScopedEnv display("DISPLAY", value);
    X11Connection connection("");
    EXPECT_FALSE(connection.isOpen());
    EXPECT_FALSE(connection.isLost());
    EXPECT_EQ(connection.display(), nullptr);
    EXPECT_EQ(connection.takeError(), 0);
  }
  X11Connection unknown(":999");
  EXPECT_FALSE(unknown.isOpen());
}

}  // namespace
}  // namespace vantrel::desktop_internal
