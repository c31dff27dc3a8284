// Children forked while threads of the parent use the keyboard layouts: a
// parent thread may be compiling a keymap (a tenth of a second or more,
// under the layouts' lock) at the fork, or making its first call. Each
// child's own call returns, with a sound answer; the layout the program
// chose goes with the child whatever the parent's threads were doing.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/busy_forks.h"
#include "tests/support/fork_during_calls.h"
#include "tests/support/spawn_self.h"
#include "vantrel/platform/keyboard/internal/keymap_stats.h"
#include "vantrel/platform/keyboard/keyboard_layout.h"

namespace vantrel {
namespace {

using keyboard::KeyboardLayout;

constexpr const char* kAloneVariable = "VANTREL_KEYBOARD_FORK_ALONE";
// A child's calls take milliseconds, and a keymap compile a tenth of a
// second; the bound is for a child that hangs, on a loaded machine.
constexpr std::chrono::seconds kChildLimit{20};

const KeyboardLayout kUs{"us", ""};
const KeyboardLayout kDe{"de", ""};

// Each public call that takes the layouts' lock, and whether what it
// answered is sound (key 0 is the A key, in both layouts the parent uses).
struct Call {
  const char* name;
  std::function<void()> use;  // the parent's
  std::function<bool()> worksInChild;
};

const Call kCalls[] = {
    {"currentKeyboardLayout()", [] { (void)keyboard::currentKeyboardLayout(); },
     [] {
       const std::string layout = keyboard::currentKeyboardLayout().identifier();
       return layout == "us" || layout == "de";
     }},
    {"translateKeyCode(0)", [] { (void)keyboard::translateKeyCode(0); },
     [] {
       const keyboard::KeyTranslation a = keyboard::translateKeyCode(0);
       return a.succeeded && a.text == std::string("a");
     }},
    {"keyCodeForKeySymbol(a)", [] { (void)keyboard::keyCodeForKeySymbol(*keyboard::keySymbolNamed("a")); },
     [] { return keyboard::keyCodeForKeySymbol(*keyboard::keySymbolNamed("a")) == 0; }},
    {"setCurrentKeyboardLayout(de)", [] { keyboard::setCurrentKeyboardLayout(kDe); },
     [] {
       keyboard::setCurrentKeyboardLayout(kDe);
       return keyboard::currentKeyboardLayout() == kDe;
     }},
    {"ScopedKeyboardLayout", [] { const keyboard::ScopedKeyboardLayout scoped(kUs); },
     [] {
       const keyboard::ScopedKeyboardLayout scoped(kDe);
       return keyboard::currentKeyboardLayout() == kDe;
     }},
    {"addKeyboardSelectionHook", [] { keyboard::removeKeyboardSelectionHook(keyboard::addKeyboardSelectionHook([] {})); },
     [] {
       std::atomic<int> called{0};
       const std::uint64_t token = keyboard::addKeyboardSelectionHook([&called] { ++called; });
       keyboard::setCurrentKeyboardLayout(kUs);
       keyboard::removeKeyboardSelectionHook(token);
       return token != 0 && called.load() == 1;
     }},
};

TEST(KeyboardLayoutFork, ChildrenCallWhileParentThreadsCallAgainAndAgain) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;  // first: its exit hook runs after the library's
  for (const Call& call : kCalls) {
    SCOPED_TRACE(call.name);
    testing::RepeatingThreads parent;
    parent.add(call.use);
    // A keymap compile under the lock at nearly every moment: each switch
    // of the layout makes the next translation compile again.
    std::atomic<int> switches{0};
    parent.add([&switches] {
      keyboard::setCurrentKeyboardLayout(++switches % 2 == 0 ? kUs : kDe);
      (void)keyboard::translateKeyCode(0);
    });
    ASSERT_TRUE(parent.waitForSteps(2));
    const testing::ForkFigures figures =
        forks.run(20, [&call](int, bool) { return call.worksInChild() ? 0 : 1; }, kChildLimit);
    parent.stop();
    EXPECT_TRUE(testing::everyChildEndedWell(figures, 20));
  }
}

// The layout the program chose goes with a child forked at any moment:
// with no other thread, while a parent thread reads the layouts again and
// again, and while one compiles the keymap of the layout just chosen (the
// first translation after a change holds the layouts' lock for the whole
// compile). A keymap the parent compiled does not (the child compiles its
// own, and it translates the same).
TEST(KeyboardLayoutFork, AChildKeepsTheLayoutTheProgramChose) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;  // first: its exit hook runs after the library's
  const keyboard::ScopedKeyboardLayout scope(kDe);
  ASSERT_EQ(keyboard::translateKeyCode(16).text, std::optional<std::string>("z"));  // Y on a US keyboard
  const auto keptInChild = [] {
    return keyboard::currentKeyboardLayout() == kDe && keyboard::translateKeyCode(16).text == "z" ? 0 : 1;
  };
  const auto forkOnce = [&keptInChild] {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(keptInChild());
    return child > 0 ? testing::waitForChild(child, kChildLimit) : -1;
  };
  EXPECT_EQ(forkOnce(), 0) << "no other thread";
  {
    testing::RepeatingThreads parent;
    parent.add([] { (void)keyboard::currentKeyboardLayout(); });
    parent.add([] { (void)keyboard::translateKeyCode(0); });
    ASSERT_TRUE(parent.waitForSteps(100));
    const testing::ForkFigures figures = forks.run(40, [&keptInChild](int, bool) { return keptInChild(); }, kChildLimit);
    parent.stop();
    EXPECT_TRUE(testing::everyChildEndedWell(figures, 40)) << "a parent thread reading";
  }
  for (const auto delay : {std::chrono::milliseconds(2), std::chrono::milliseconds(5)}) {
    for (int round = 0; round < 3; ++round) {
      keyboard::setCurrentKeyboardLayout(kUs);
      (void)keyboard::translateKeyCode(0);
      keyboard::setCurrentKeyboardLayout(kDe);
      const std::uint64_t compiled = keyboard_internal::keymapCompilations();
      std::thread compiling([] { (void)keyboard::translateKeyCode(0); });
      std::this_thread::sleep_for(delay);
      const int status = forkOnce();
      compiling.join();
      EXPECT_EQ(status, 0) << "forked " << delay.count() << " ms into a parent thread's compile";
      EXPECT_EQ(keyboard_internal::keymapCompilations(), compiled + 1);
    }
  }
}

// Run alone (a program that never used the layouts): a thread makes the
// first call while the program forks; the child makes the same call.
TEST(KeyboardLayoutFork, FirstCallsAlone) {
  if (std::getenv(kAloneVariable) == nullptr) GTEST_SKIP() << "runs as a program of its own only";
  for (const Call& call : kCalls) {
    SCOPED_TRACE(call.name);
    const testing::FirstCallFigures figures =
        testing::forkDuringFirstCalls(call.use, [&call] { return call.worksInChild() ? 0 : 1; }, 20, kChildLimit);
    EXPECT_TRUE(testing::everyChildEndedWell(figures));
  }
}

TEST(KeyboardLayoutFork, ChildrenCallWhileAParentThreadMakesTheFirstCall) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::expectPassesAlone("KeyboardLayoutFork.FirstCallsAlone", kAloneVariable);
}

}  // namespace
}  // namespace vantrel
