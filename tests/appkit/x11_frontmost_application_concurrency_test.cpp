// Threads asking for the frontmost application of several X servers at
// once, more servers than the process keeps threads for: each answer is
// right while the least recently asked servers let their threads go and
// are asked afresh (skipped when Xvfb is missing or the build has no X11).
#include <gtest/gtest.h>

#if VANTREL_TESTS_WITH_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/appkit/x11_active_window_support.h"
#include "tests/support/xvfb_server.h"
#include "vantrel/platform/kit/proc_running_applications.h"

namespace vantrel::x11_frontmost_application_concurrency_test {
namespace {

using Clock = std::chrono::steady_clock;
using testing::makeActiveWindow;
using testing::threadCount;

// Two servers asked from two threads each, by two names each, while a fifth
// thread asks displays that have no server, one after the other: eight
// servers in all, so kept threads are let go of and started again all the
// while.
TEST(X11FrontmostApplicationConcurrency, ThreadsAskingMoreServersThanAreKeptGetRightAnswers) {
  VANTREL_REQUIRE_XVFB(first);
  VANTREL_REQUIRE_XVFB(second);
  Display* firstDisplay = XOpenDisplay(first->displayName().c_str());
  ASSERT_NE(firstDisplay, nullptr);
  Display* secondDisplay = XOpenDisplay(second->displayName().c_str());
  ASSERT_NE(secondDisplay, nullptr);
  makeActiveWindow(firstDisplay);
  makeActiveWindow(secondDisplay);
  const int threadsBefore = threadCount();
  const pid_t self = ::getpid();

  const std::vector<std::vector<std::string>> namesOfThreads = {
      {first->displayName(), first->displayName() + ".0"},
      {second->displayName(), "unix" + second->displayName()},
      {first->displayName() + ".0", second->displayName()},
      {second->displayName() + ".0", first->displayName()},
  };
  // A bound on the run, not a wait: each thread asks at least once.
  const auto until = Clock::now() + std::chrono::seconds(1);
  std::atomic<int> wrong{0};
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (const auto& names : namesOfThreads) {
    threads.emplace_back([&, names] {
      std::vector<std::shared_ptr<ProcRunningApplications>> sources;
      for (const auto& name : names) sources.push_back(ProcRunningApplications::create(name));
      do {
        for (const auto& source : sources) {
          const auto frontmost = source->frontmostApplication();
          if (frontmost == nullptr || frontmost->processIdentifier() != self) ++wrong;
          ++answered;
        }
      } while (Clock::now() < until);
    });
  }
  threads.emplace_back([&] {
    int number = 0;
    do {
      const auto nowhere = ProcRunningApplications::create(":" + std::to_string(7101 + number));
      if (nowhere->frontmostApplication() != nullptr) ++wrong;
      number = (number + 1) % 6;
    } while (Clock::now() < until);
  });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0) << answered.load() << " answers";
  // Once every question has been answered, the process keeps at most four
  // servers' threads (the threads ending that were let go of take their
  // time on a loaded machine).
  const auto settled = Clock::now() + std::chrono::seconds(60);
  while (threadCount() > threadsBefore + 4 && Clock::now() < settled) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LE(threadCount(), threadsBefore + 4);
  XCloseDisplay(secondDisplay);
  XCloseDisplay(firstDisplay);
}

}  // namespace
}  // namespace vantrel::x11_frontmost_application_concurrency_test
#endif
