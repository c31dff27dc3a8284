// Children forked while threads of the parent set and read the screens and
// the screen provider, or make their first call. Each child's own call
// returns; the screens and the provider the program set go with the child
// when no parent thread was changing them.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/busy_forks.h"
#include "tests/support/fork_during_calls.h"
#include "tests/support/spawn_self.h"
#include "vantrel/platform/kit/screen.h"
#include "vantrel/platform/kit/screen_provider.h"

namespace vantrel {
namespace {

constexpr const char* kAloneVariable = "VANTREL_SCREENS_FORK_ALONE";
constexpr std::chrono::seconds kChildLimit{20};  // for a child that hangs, on a loaded machine

// Screens numbered from `first`, one per `count`.
std::vector<Screen::Ptr> screensFrom(std::uint32_t first, int count) {
  std::vector<Screen::Ptr> screens;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t number = first + static_cast<std::uint32_t>(i);
    screens.push_back(Screen::create(Rect(0, 0, 800, 600), Rect(0, 0, 800, 580), 1.0, number));
  }
  return screens;
}

class FixedScreens final : public ScreenProvider {
 public:
  explicit FixedScreens(std::uint32_t first) : first_(first) {}
  std::vector<Screen::Ptr> screens() override { return screensFrom(first_, 2); }
  std::optional<DisplayImage> createDisplayImage(std::uint32_t) override { return std::nullopt; }

 private:
  std::uint32_t first_;
};

// Each public call that takes the screens' or the provider's lock, as the
// parent's thread makes it and as the child makes it (0: it worked).
using Call = testing::ForkCall;

const Call kCalls[] = {
    // The child's answer depends on whether the list went with it; that it
    // answers is the check.
    {"Screen::screens()", [] { (void)Screen::screens(); },
     [] {
       (void)Screen::screens();
       return 0;
     }},
    {"Screen::setScreens()", [] { Screen::setScreens(screensFrom(10, 3)); },
     [] {
       Screen::setScreens(screensFrom(20, 1));
       const auto all = Screen::screens();
       return all.size() == 1 && all.front()->deviceDescription().screenNumber == 20 ? 0 : 1;
     }},
    {"ScopedScreens", [] { const ScopedScreens scoped(screensFrom(30, 2)); },
     [] {
       const ScopedScreens scoped(screensFrom(40, 4));
       return Screen::screens().size() == 4 ? 0 : 1;
     }},
    {"screenProvider()", [] { (void)screenProvider(); }, [] { return screenProvider() != nullptr ? 0 : 1; }},
    {"setScreenProvider()", [] { setScreenProvider(std::make_shared<FixedScreens>(50)); },
     [] {
       const auto own = std::make_shared<FixedScreens>(60);
       setScreenProvider(own);
       return screenProvider() == own ? 0 : 1;
     }},
    {"ScopedScreenProvider", [] { const ScopedScreenProvider scoped(std::make_shared<FixedScreens>(70)); },
     [] {
       const auto own = std::make_shared<FixedScreens>(80);
       const ScopedScreenProvider scoped(own);
       return screenProvider() == own ? 0 : 1;
     }},
};

TEST(ScreensFork, ChildrenCallWhileParentThreadsCallAgainAndAgain) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;  // first: its exit hook runs after the library's
  // Screens the program set, so that no call asks an X server.
  const ScopedScreens screens(screensFrom(1, 2));
  for (const Call& call : kCalls) {
    SCOPED_TRACE(call.name);
    testing::RepeatingThreads parent;
    parent.add(call.use);
    parent.add(call.use);
    ASSERT_TRUE(parent.waitForSteps(2));
    const testing::ForkFigures figures = forks.run(20, [&call](int, bool) { return call.inChild(); }, kChildLimit);
    parent.stop();
    EXPECT_TRUE(testing::everyChildEndedWell(figures, 20));
  }
}

// What the program set, with no thread of the parent inside, goes with the
// child.
TEST(ScreensFork, AChildKeepsTheScreensAndTheProviderTheProgramSet) {
  const ScopedScreens screens(screensFrom(7, 3));
  const auto provider = std::make_shared<FixedScreens>(90);
  const ScopedScreenProvider provided(provider);
  const pid_t child = ::fork();
  if (child == 0) {
    const auto all = Screen::screens();
    const bool kept = all.size() == 3 && all.front()->deviceDescription().screenNumber == 7 &&
                      screenProvider() == provider;
    ::_exit(kept ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  EXPECT_EQ(testing::waitForChild(child, kChildLimit), 0);
}

// Run alone (a program that never used the screens): a thread makes the
// first call while the program forks; the child makes the same call.
TEST(ScreensFork, FirstCallsAlone) {
  if (std::getenv(kAloneVariable) == nullptr) GTEST_SKIP() << "runs as a program of its own only";
  testing::expectChildrenEndWellDuringFirstCalls(kCalls, 20, kChildLimit);
}

TEST(ScreensFork, ChildrenCallWhileAParentThreadMakesTheFirstCall) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::expectPassesAlone("ScreensFork.FirstCallsAlone", kAloneVariable);
}

}  // namespace
}  // namespace vantrel
