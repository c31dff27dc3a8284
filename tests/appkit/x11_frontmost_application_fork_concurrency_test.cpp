// A program whose threads ask for the frontmost application (and the
// screens) of a private Xvfb display again and again, from their first
// calls on, forks at random moments: each child asks on a thread and a
// connection of its own, its current application is its own, and none
// waits for a lock or a thread of its parent's (skipped when Xvfb is
// missing or the build has no X11).
#include <gtest/gtest.h>

#if VANTREL_TESTS_WITH_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/busy_forks.h"
#include "tests/support/spawn_self.h"
#include "tests/support/xvfb_server.h"
#include "vantrel/platform/kit/proc_running_applications.h"
#include "vantrel/platform/kit/screen_provider.h"

namespace vantrel::x11_frontmost_application_fork_test {
namespace {

constexpr const char* kAloneVariable = "VANTREL_FRONTMOST_FORK_PROGRAM";
constexpr const char* kDisplayVariable = "VANTREL_FRONTMOST_FORK_DISPLAY";
constexpr int kForks = 40;  // half end at once, half ask

// The forking program (started by the case below, alone in a program of
// its own): its first calls are under way while the first children are
// forked.
TEST(X11FrontmostApplicationFork, ForkingProgram) {
  if (std::getenv(kAloneVariable) == nullptr) GTEST_SKIP() << "runs as a program of its own only";
  testing::BusyForks forks;  // first: its exit hook runs after the library's
  const char* name = std::getenv(kDisplayVariable);
  ASSERT_NE(name, nullptr);
  const std::string display = name;
  const pid_t parent = ::getpid();

  // The active window, owned by this process.
  Display* x = XOpenDisplay(display.c_str());
  ASSERT_NE(x, nullptr);
  const Window root = DefaultRootWindow(x);
  const Window window = XCreateSimpleWindow(x, root, 0, 0, 10, 10, 0, 0, 0);
  const auto owner = static_cast<unsigned long>(parent);
  XChangeProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&owner), 1);
  XChangeProperty(x, root, XInternAtom(x, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&window), 1);
  XSync(x, False);

  const auto source = ProcRunningApplications::create(display);
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      while (!stop.load()) {
        if (t == 2) {
          if (X11ScreenProvider::create(display)->screens().size() != 1) ++wrong;
        } else {
          const auto frontmost = source->frontmostApplication();
          if (frontmost == nullptr || frontmost->processIdentifier() != parent) ++wrong;
        }
      }
    });
  }
  const testing::ForkFigures figures = forks.run(kForks, [&](int, bool) {
    int status = 0;
    if (source->currentApplication()->processIdentifier() != ::getpid()) status = 1;
    const auto frontmost = source->frontmostApplication();
    if (frontmost == nullptr || frontmost->processIdentifier() != parent) status = 2;
    return status;
  });
  stop.store(true);
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(figures.failures.empty()) << figures.failures.front();
  EXPECT_GT(figures.worked, 0);
  EXPECT_EQ(wrong.load(), 0);
  std::cout << figures.describe() << std::endl;
  XCloseDisplay(x);
}

TEST(X11FrontmostApplicationFork, ChildrenOfAParentAskingAskOnTheirOwn) {
  if (std::getenv(kAloneVariable) != nullptr) GTEST_SKIP() << "not inside the forking program";
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer's allocator keeps its locks across a fork: a child
  // forked while a parent thread allocates may wait in malloc for good.
  GTEST_SKIP() << "AddressSanitizer's allocator is not fork-safe";
#endif
#if defined(__SANITIZE_THREAD__)
  // A working child starts a thread, which ThreadSanitizer ends the child
  // for in a child of a parent with threads. The optimised build runs this.
  GTEST_SKIP() << "ThreadSanitizer stops a child of a threaded parent that starts a thread";
#endif
  VANTREL_REQUIRE_XVFB(server);
  ::setenv(kDisplayVariable, server->displayName().c_str(), 1);
  testing::expectPassesAlone("X11FrontmostApplicationFork.ForkingProgram", kAloneVariable);
  ::unsetenv(kDisplayVariable);
}

}  // namespace
}  // namespace vantrel::x11_frontmost_application_fork_test
#endif
