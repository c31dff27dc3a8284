// Children forked while threads of the parent read and replace the
// process-wide settings, or make their first call. Each child's own read
// and write returns; the value the program set before the fork goes with
// the child.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/busy_forks.h"
#include "tests/support/fork_during_calls.h"
#include "tests/support/spawn_self.h"
#include "vantrel/drawing/geometry_helpers.h"
#include "vantrel/drawing/layout_builders.h"

namespace vantrel {
namespace {

constexpr const char* kAloneVariable = "VANTREL_SETTINGS_FORK_ALONE";
constexpr std::chrono::seconds kChildLimit{20};  // for a child that hangs, on a loaded machine

// A setting's reads and writes, as the parent's threads make them and as
// the child makes them (0: it worked).
using Call = testing::ForkCall;

const Call kCalls[] = {
    {"edgeInsetsZero().get()", [] { (void)edgeInsetsZero().get(); },
     [] {
       const EdgeInsets seen = edgeInsetsZero().get();
       return seen == EdgeInsets(seen.top) ? 0 : 1;
     }},
    {"edgeInsetsZero().set()", [] { edgeInsetsZero().set(EdgeInsets(3)); },
     [] {
       edgeInsetsZero().set(EdgeInsets(5));
       return edgeInsetsZero().get() == EdgeInsets(5) ? 0 : 1;
     }},
    {"PointFromString()()", [] { (void)PointFromString()("{1, 2}"); },
     [] { return PointFromString()("{1, 2}") == Point(1, 2) ? 0 : 1; }},
    {"PointFromString().set()",
     [] { PointFromString().set([](std::string_view) { return Point(1, 2); }); },
     [] {
       PointFromString().set([](std::string_view) { return Point(7, 7); });
       return PointFromString()("{1, 2}") == Point(7, 7) ? 0 : 1;
     }},
    {"LayoutPriorityDefaultLow().reset()", [] { LayoutPriorityDefaultLow().reset(); },
     [] {
       LayoutPriorityDefaultLow().reset();
       return LayoutPriorityDefaultLow().get() == 250.0f ? 0 : 1;
     }},
};

TEST(SettingsFork, ChildrenCallWhileParentThreadsCallAgainAndAgain) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;  // first: its exit hook runs after the library's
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
  edgeInsetsZero().reset();
  PointFromString().reset();
}

TEST(SettingsFork, AChildKeepsTheValueTheProgramSet) {
  VtCGRectDefaultRectView().set(Rect(1, 2, 3, 4));
  const pid_t child = ::fork();
  if (child == 0) ::_exit(VtCGRectDefaultRectView().get() == Rect(1, 2, 3, 4) ? 0 : 1);
  ASSERT_GT(child, 0);
  EXPECT_EQ(testing::waitForChild(child, kChildLimit), 0);
  VtCGRectDefaultRectView().reset();
}

// Run alone (a program that never used the settings): a thread makes the
// first call while the program forks; the child makes the same call.
TEST(SettingsFork, FirstCallsAlone) {
  if (std::getenv(kAloneVariable) == nullptr) GTEST_SKIP() << "runs as a program of its own only";
  testing::expectChildrenEndWellDuringFirstCalls(kCalls, 20, kChildLimit);
}

TEST(SettingsFork, ChildrenCallWhileAParentThreadMakesTheFirstCall) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::expectPassesAlone("SettingsFork.FirstCallsAlone", kAloneVariable);
}

}  // namespace
}  // namespace vantrel
