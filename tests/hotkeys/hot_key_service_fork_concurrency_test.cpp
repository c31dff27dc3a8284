// Children forked while threads of the parent use the hot-key services: a
// parent thread may be choosing the application's service (opening an X
// connection, under the choice's lock), making the shared manager, or
// changing the handlers and registrations of a service the program chose.
// Each child's own call returns: the shared manager, the application's
// service, the calls on a service the program chose (carried into the
// child), with an X server of the test's own and without one.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/busy_forks.h"
#include "tests/support/fork_during_calls.h"
#include "tests/support/spawn_self.h"
#include "vantrel/hotkeys/hot_key_manager.h"
#include "vantrel/platform/hotkeys/hot_key_service.h"
#include "vantrel/platform/hotkeys/in_process_hot_key_service.h"
#include "vantrel/platform/hotkeys/x11_hot_key_service.h"
#include "vantrel/text/random_strings.h"
#include "xvfb_support.h"  // last: the X headers define None, Bool, Status...

namespace vantrel {
namespace {

using hotkeys::HotKeyStatus;

constexpr const char* kAloneVariable = "VANTREL_HOT_KEY_FORK_ALONE";
// A child's calls take milliseconds (an X connection of its own too); the
// bound is for a child that hangs, on a loaded machine.
constexpr std::chrono::seconds kChildLimit{30};
constexpr int kForks = 20;  // half of the children call, half end at once

// The child's use of the shared manager and of the application's service.
int sharedManagerWorks() {
  return HotKeyManager::si() != nullptr && hotkeys::applicationHotKeyService() != nullptr ? 0 : 1;
}

// A parent thread chooses the application's service again and again (with
// a display: an X connection opened under the choice's lock each time).
void churnTheChoice(testing::RepeatingThreads& parent) {
  parent.add([] {
    hotkeys::setApplicationHotKeyService(nullptr);
    (void)hotkeys::applicationHotKeyService();
  });
}

// A parent thread changes the handlers and registrations of `service`.
void churnTheService(testing::RepeatingThreads& parent, std::shared_ptr<hotkeys::HotKeyService> service) {
  parent.add([service] {
    hotkeys::EventHandlerRef handler;
    if (service->installEventHandler(hotkeys::kHotKeyPressedEventType, [](const hotkeys::HotKeyEvent&) {}, handler) ==
        HotKeyStatus::success) {
      (void)service->removeEventHandler(handler);
    }
    hotkeys::EventHotKeyRef key;
    if (service->registerEventHotKey(0, 0x1100, {fourCharCode("fork"), 1}, key) == HotKeyStatus::success) {
      (void)service->unregisterEventHotKey(key);
    }
  });
}

void expectNoFailures(const testing::ForkFigures& figures) {
  EXPECT_TRUE(testing::everyChildEndedWell(figures, kForks));
}

TEST(HotKeyServiceFork, ChildrenMakeTheSharedManagerWhileAParentThreadChoosesWithoutADisplay) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;  // first: its exit hook runs after the library's
  ASSERT_EQ(std::getenv("DISPLAY"), nullptr);
  testing::RepeatingThreads parent;
  churnTheChoice(parent);
  ASSERT_TRUE(parent.waitForSteps(2));
  expectNoFailures(forks.run(
      kForks,
      [](int, bool) {
        if (sharedManagerWorks() != 0) return 1;
        // The child's own choice stands.
        const auto own = hotkeys::InProcessHotKeyService::create();
        hotkeys::setApplicationHotKeyService(own);
        return hotkeys::applicationHotKeyService() == own ? 0 : 2;
      },
      kChildLimit));
}

TEST(HotKeyServiceFork, ChildrenMakeTheSharedManagerWhileAParentThreadOpensDisplays) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;
  VANTREL_REQUIRE_XVFB(server);
  ::setenv("DISPLAY", server->displayName().c_str(), 1);  // before any thread: read by the choice
  testing::RepeatingThreads parent;
  churnTheChoice(parent);
  ASSERT_TRUE(parent.waitForSteps(2));
  expectNoFailures(forks.run(kForks, [](int, bool) { return sharedManagerWorks(); }, kChildLimit));
  parent.stop();
  hotkeys::setApplicationHotKeyService(nullptr);
  ::unsetenv("DISPLAY");
}

// A service the program chose goes with the child, whose calls on it
// return: an in-process one works there; an X one answers `unavailable`
// (its thread and connection are the parent's), never waiting.
TEST(HotKeyServiceFork, ChildrenUseTheServiceTheProgramChoseWhileAParentThreadChangesIt) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;
  VANTREL_REQUIRE_XVFB(server);
  const auto inProcess = hotkeys::InProcessHotKeyService::create();
  const auto x11 = hotkeys::X11HotKeyService::open(server->displayName());
  ASSERT_TRUE(x11);
  struct Case {
    const char* name;
    std::shared_ptr<hotkeys::HotKeyService> service;
    HotKeyStatus inChild;  // what installing and registering answer in the child
  };
  for (const Case& c : {Case{"in-process", inProcess, HotKeyStatus::success},
                        Case{"X11", x11, HotKeyStatus::unavailable}}) {
    SCOPED_TRACE(c.name);
    hotkeys::setApplicationHotKeyService(c.service);
    testing::RepeatingThreads parent;
    churnTheService(parent, c.service);
    churnTheService(parent, c.service);
    ASSERT_TRUE(parent.waitForSteps(2));
    expectNoFailures(forks.run(
        kForks,
        [&c](int index, bool) {
          const auto service = hotkeys::applicationHotKeyService();
          if (service != c.service) return 2;
          hotkeys::EventHandlerRef handler;
          if (service->installEventHandler(hotkeys::kHotKeyPressedEventType, [](const hotkeys::HotKeyEvent&) {},
                                           handler) != c.inChild) {
            return 3;
          }
          hotkeys::EventHotKeyRef key;
          // A combination of its own: the parent's threads may hold theirs at the fork.
          if (service->registerEventHotKey(1 + static_cast<std::uint32_t>(index), 0x1000, {fourCharCode("chld"), 1},
                                           key) != c.inChild) {
            return 4;
          }
          if (c.inChild == HotKeyStatus::success &&
              (service->unregisterEventHotKey(key) != HotKeyStatus::success ||
               service->removeEventHandler(handler) != HotKeyStatus::success)) {
            return 5;
          }
          return 0;
        },
        kChildLimit));
  }
  hotkeys::setApplicationHotKeyService(nullptr);
}

// The service the program set, with the handler and the hot key it
// installed, goes with a child forked while threads of the parent read
// them again and again (each read under the lock the child used to find
// held, and then lost the service for one the library chose).
TEST(HotKeyServiceFork, AChildKeepsTheServiceTheProgramSetWhileParentThreadsReadIt) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;
  const auto service = hotkeys::InProcessHotKeyService::create();
  hotkeys::EventHandlerRef handler;
  ASSERT_EQ(service->installEventHandler(hotkeys::kHotKeyPressedEventType, [](const hotkeys::HotKeyEvent&) {}, handler),
            HotKeyStatus::success);
  hotkeys::EventHotKeyRef key;
  ASSERT_EQ(service->registerEventHotKey(7, 0x1000, {fourCharCode("kept"), 1}, key), HotKeyStatus::success);
  hotkeys::setApplicationHotKeyService(service);
  {
    testing::RepeatingThreads parent;
    parent.add([] { (void)hotkeys::applicationHotKeyService(); });
    parent.add([&service] { (void)service->press(7, 0x1000); });
    ASSERT_TRUE(parent.waitForSteps(100));
    constexpr int kReadForks = 40;
    const testing::ForkFigures figures = forks.run(
        kReadForks,
        [&service](int, bool) {
          if (hotkeys::applicationHotKeyService() != service) return 2;
          return service->handlerCount() == 1 && service->registrations().size() == 1 ? 0 : 3;
        },
        kChildLimit);
    parent.stop();
    EXPECT_TRUE(testing::everyChildEndedWell(figures, kReadForks));
  }
  hotkeys::setApplicationHotKeyService(nullptr);
}

// Run alone (a program that never used the hot keys): a thread makes the
// first call while the program forks; the child makes the same call.
TEST(HotKeyServiceFork, FirstCallsAlone) {
  if (std::getenv(kAloneVariable) == nullptr) GTEST_SKIP() << "runs as a program of its own only";
  const auto first = [](const char* what) {
    SCOPED_TRACE(what);
    const testing::FirstCallFigures figures = testing::forkDuringFirstCalls(
        [] { (void)HotKeyManager::si(); }, [] { return sharedManagerWorks(); }, 20, kChildLimit);
    EXPECT_TRUE(testing::everyChildEndedWell(figures));
  };
  first("without a display");
  VANTREL_REQUIRE_XVFB(server);
  ::setenv("DISPLAY", server->displayName().c_str(), 1);  // one thread: the scenes come after
  first("with a display");
}

TEST(HotKeyServiceFork, ChildrenMakeTheSharedManagerWhileAParentThreadMakesItFirst) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::expectPassesAlone("HotKeyServiceFork.FirstCallsAlone", kAloneVariable);
}

}  // namespace
}  // namespace vantrel
