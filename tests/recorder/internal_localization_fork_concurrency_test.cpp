// Children forked while a thread of the parent makes the recorder's shared
// table (under its lock, reading the preferred languages), again and again
// or for the first time. Each child's own table answers.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/busy_forks.h"
#include "tests/support/fork_during_calls.h"
#include "tests/support/spawn_self.h"
#include "vantrel/shortcuts/recorder/internal/internal_localization.h"

namespace vantrel {
namespace {

using recorder_internal::resetInternalLocalizationForTesting;

constexpr const char* kAloneVariable = "VANTREL_INTERNAL_LOCALIZATION_FORK_ALONE";
constexpr std::chrono::seconds kChildLimit{20};  // for a child that hangs, on a loaded machine

// The child's use: the table answers in one of its two languages.
int tableAnswers() {
  const std::string cancel = VantrelInternalLocalization::si().localize("Cancel");
  return cancel == "Cancel" || cancel == "Abbrechen" ? 0 : 1;
}

TEST(InternalLocalizationFork, ChildrenUseTheTableWhileAParentThreadMakesItAgainAndAgain) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;  // first: its exit hook runs after the library's
  testing::RepeatingThreads parent;
  // Each table made anew, from languages that take a moment to read (under
  // the table's lock).
  parent.add([] {
    resetInternalLocalizationForTesting([] {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      return std::vector<std::string>{"de"};
    });
    (void)VantrelInternalLocalization::si();
  });
  ASSERT_TRUE(parent.waitForSteps(2));
  const testing::ForkFigures figures = forks.run(20, [](int, bool) { return tableAnswers(); }, kChildLimit);
  parent.stop();
  resetInternalLocalizationForTesting();
  EXPECT_TRUE(testing::everyChildEndedWell(figures, 20));
}

// Run alone (a program that never made the table): a thread makes it first
// while the program forks; the child makes its own.
TEST(InternalLocalizationFork, FirstCallsAlone) {
  if (std::getenv(kAloneVariable) == nullptr) GTEST_SKIP() << "runs as a program of its own only";
  const testing::FirstCallFigures figures = testing::forkDuringFirstCalls(
      [] { (void)VantrelInternalLocalization::si(); }, tableAnswers, 20, kChildLimit);
  EXPECT_TRUE(testing::everyChildEndedWell(figures));
}

TEST(InternalLocalizationFork, ChildrenUseTheTableWhileAParentThreadMakesItFirst) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::expectPassesAlone("InternalLocalizationFork.FirstCallsAlone", kAloneVariable);
}

}  // namespace
}  // namespace vantrel
