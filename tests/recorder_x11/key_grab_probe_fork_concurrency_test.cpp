// Children forked while threads of the parent probe key grabs, a hot-key
// service of the parent grabs and releases keys (noting them as the
// process's own) and the process's own grabs are looked through, again and
// again, or while a thread makes the first probe. Each child's own
// probe answers at once: it never waits on a lock a parent thread held,
// which would hold the probe's thread until the probe gave up (5 s).
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/busy_forks.h"
#include "tests/support/fork_during_calls.h"
#include "tests/support/spawn_self.h"
#include "tests/support/xvfb_server.h"
#include "vantrel/platform/desktop/internal/own_key_grabs.h"
#include "vantrel/platform/hotkeys/x11_hot_key_service.h"
#include "vantrel/shortcuts/recorder/key_grab_probe.h"
#include "vantrel/text/random_strings.h"

#include <X11/Xlib.h>  // last: it defines None, Bool, Status...

namespace vantrel {
namespace {

constexpr const char* kAloneVariable = "VANTREL_KEY_GRAB_PROBE_FORK_ALONE";
constexpr std::chrono::seconds kChildLimit{30};  // for a child that hangs, on a loaded machine
// A probe gives up after 5 s without an answer; a child's probe that took
// that long met a lock of its parent's (the server answers in milliseconds).
constexpr std::chrono::milliseconds kProbeGaveUp{4500};

constexpr std::int64_t kKeyK = 40;
constexpr std::uint32_t kControl = 0x1000;
constexpr std::uint32_t kOption = 0x0800;

// The child's probe: 0 when it answered before giving up.
int probeAnswersAtOnce(const std::string& display) {
  const auto start = std::chrono::steady_clock::now();
  (void)probeKeyGrab(kKeyK, kControl | kOption, display);
  return std::chrono::steady_clock::now() - start < kProbeGaveUp ? 0 : 1;
}

// Waits until a probe of the display answers (at most 120 s: a server that
// takes no connection); whether one did.
bool serverAnswers(const std::string& display) {
  const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (probeKeyGrab(kKeyK, kControl | kOption, display) == KeyGrabProbe::unavailable) {
    if (std::chrono::steady_clock::now() > ready) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(KeyGrabProbeFork, ChildrenProbeWhileParentThreadsProbeAndGrabAgainAndAgain) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;  // first: its exit hook runs after the library's
  VANTREL_REQUIRE_XVFB(server);
  const std::string display = server->displayName();
  if (!serverAnswers(display)) GTEST_SKIP() << "the Xvfb server took no connection in 120 s";
  const auto service = hotkeys::X11HotKeyService::open(display);
  ASSERT_TRUE(service);
  testing::RepeatingThreads parent;
  parent.add([&display] { (void)probeKeyGrab(kKeyK, kControl, display); });
  parent.add([&display] { (void)probeKeyGrab(kKeyK + 1, kControl, display); });
  parent.add([&service] {
    hotkeys::EventHotKeyRef key;
    if (service->registerEventHotKey(0, 0x1100, {fourCharCode("grab"), 1}, key) == hotkeys::HotKeyStatus::success) {
      (void)service->unregisterEventHotKey(key);
    }
  });
  // The process's own grabs, as the hot-key service notes them, looked
  // through over and over (each look under their lock).
  Display* const noting = XOpenDisplay(display.c_str());
  ASSERT_NE(noting, nullptr);
  for (unsigned int keycode = 100; keycode < 200; ++keycode) desktop_internal::noteOwnKeyGrab(noting, keycode, 0);
  parent.add([noting] { (void)desktop_internal::isOwnKeyGrab(noting, 250, 0); });
  ASSERT_TRUE(parent.waitForSteps(2));
  const testing::ForkFigures figures =
      forks.run(20, [&display](int, bool) { return probeAnswersAtOnce(display); }, kChildLimit);
  parent.stop();
  for (unsigned int keycode = 100; keycode < 200; ++keycode) desktop_internal::forgetOwnKeyGrab(noting, keycode, 0);
  XCloseDisplay(noting);
  EXPECT_TRUE(testing::everyChildEndedWell(figures, 20));
}

// Run alone (a program that never probed): a thread makes the first probe
// while the program forks; the child probes too.
TEST(KeyGrabProbeFork, FirstCallsAlone) {
  if (std::getenv(kAloneVariable) == nullptr) GTEST_SKIP() << "runs as a program of its own only";
  VANTREL_REQUIRE_XVFB(server);
  const std::string display = server->displayName();
  const testing::FirstCallFigures figures = testing::forkDuringFirstCalls(
      [&display] { (void)probeKeyGrab(kKeyK, kControl, display); }, [&display] { return probeAnswersAtOnce(display); },
      20, kChildLimit);
  EXPECT_TRUE(testing::everyChildEndedWell(figures));
}

TEST(KeyGrabProbeFork, ChildrenProbeWhileAParentThreadProbesFirst) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::expectPassesAlone("KeyGrabProbeFork.FirstCallsAlone", kAloneVariable);
}

}  // namespace
}  // namespace vantrel
