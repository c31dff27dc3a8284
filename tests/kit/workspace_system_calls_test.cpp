// What the shared workspace's answers about this process and the frontmost
// application cost a program that asks them in a loop: system calls counted
// per call (tests/support/system_call_count.h), and the same answers in a
// forked child.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/spawn_self.h"
#include "tests/support/system_call_count.h"
#include "vantrel/platform/kit/proc_running_applications.h"
#include "vantrel/platform/kit/running_application.h"
#include "vantrel/platform/kit/screen.h"
#include "vantrel/platform/kit/workspace.h"

namespace vantrel {
namespace {

// This process's application does not change while it runs: asked again,
// it is not read again.
TEST(WorkspaceSystemCalls, TheCurrentApplicationAskedAgainMakesNone) {
  if (const int rounds = testing::systemCallRounds()) {
    const auto& workspace = Workspace::shared();
    const pid_t self = ::getpid();  // once: getpid is a system call
    int wrong = 0;
    for (int i = 0; i < rounds; ++i) {
      if (workspace->currentApplication()->processIdentifier() != self) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    return;
  }
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  const auto calls = testing::systemCallsPerCall("WorkspaceSystemCalls.TheCurrentApplicationAskedAgainMakesNone",
                                                 2000, 12000);
  ASSERT_TRUE(calls.available) << calls.why;
  EXPECT_LT(calls.total(), 0.01) << calls.describe();
}

// With no display to ask ($DISPLAY unset or empty) there is no frontmost
// application, and nothing is started to find that out.
TEST(WorkspaceSystemCalls, TheFrontmostApplicationWithoutADisplayMakesNone) {
  if (const int rounds = testing::systemCallRounds()) {
    // The counted run alone, before any thread of the library's.
    ASSERT_EQ(::unsetenv("DISPLAY"), 0);
    const auto& workspace = Workspace::shared();
    int wrong = 0;
    for (int i = 0; i < rounds; ++i) {
      if (i % 2 == 1) ::setenv("DISPLAY", "", 1);  // empty: the same
      if (workspace->frontmostApplication() != nullptr) ++wrong;
      if (i % 2 == 1) ::unsetenv("DISPLAY");
    }
    EXPECT_EQ(wrong, 0);
    return;
  }
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  const auto calls = testing::systemCallsPerCall(
      "WorkspaceSystemCalls.TheFrontmostApplicationWithoutADisplayMakesNone", 2000, 12000);
  ASSERT_TRUE(calls.available) << calls.why;
  EXPECT_LT(calls.total(), 0.01) << calls.describe();
  EXPECT_LT(calls.of("clone") + calls.of("clone3"), 0.01) << calls.describe();
}

// The screens, with no display to ask: the same answer each time, and no
// thread or connection started to find that there is no display.
TEST(WorkspaceSystemCalls, TheScreensWithoutADisplayMakeNone) {
  if (const int rounds = testing::systemCallRounds()) {
    ASSERT_EQ(::unsetenv("DISPLAY"), 0);
    const std::size_t first = Screen::screens().size();
    int wrong = 0;
    for (int i = 0; i < rounds; ++i) {
      if (Screen::screens().size() != first) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    return;
  }
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  const auto calls =
      testing::systemCallsPerCall("WorkspaceSystemCalls.TheScreensWithoutADisplayMakeNone", 2000, 12000);
  ASSERT_TRUE(calls.available) << calls.why;
  EXPECT_LT(calls.total(), 0.01) << calls.describe();
}

// A child forked after the parent asked is another process: its current
// application is its own, read there; its frontmost application is asked
// as the parent's is.
TEST(WorkspaceForkedChild, TheChildsCurrentApplicationIsItsOwn) {
  const char* display = std::getenv("DISPLAY");
  const bool hadDisplay = display != nullptr;
  const std::string saved = hadDisplay ? display : "";
  ::unsetenv("DISPLAY");
  const auto& workspace = Workspace::shared();
  const pid_t parent = ::getpid();
  ASSERT_EQ(workspace->currentApplication()->processIdentifier(), parent);
  EXPECT_EQ(workspace->frontmostApplication(), nullptr);
  const auto parentsApplication = workspace->currentApplication();

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int failures = 0;
    const auto own = workspace->currentApplication();
    if (own->processIdentifier() != ::getpid() || own->processIdentifier() == parent) ++failures;
    // Asked again: the child's, kept.
    if (workspace->currentApplication() != own) ++failures;
    if (!own->executableURL() || own->executableURL() != parentsApplication->executableURL()) ++failures;
    if (workspace->frontmostApplication() != nullptr) ++failures;
    // The child's answer, read from /proc, is the one a fresh source reads.
    const auto read = ProcRunningApplications::create()->applicationWithProcessIdentifier(::getpid());
    if (read == nullptr || read->launchDate() != own->launchDate()) ++failures;
    ::_exit(failures);
  }
  EXPECT_EQ(testing::waitForChild(child, std::chrono::seconds(60)), 0);
  // The parent's answer is still its own.
  EXPECT_EQ(workspace->currentApplication(), parentsApplication);
  if (hadDisplay) ::setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace vantrel
