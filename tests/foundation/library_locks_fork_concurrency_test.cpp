// The calls that take a lock in state the library keeps for the process,
// each raced against a fork: a child forked while a thread of its parent
// holds that lock makes the same call once and returns. A child that
// found the parent's lock held (by a thread it does not have) used to wait
// for ever. Two moments per call: a thread that makes the call again and
// again, and a thread that makes it for the first time in a fresh process.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/foundation/config_home_folder.h"
#include "tests/support/busy_forks.h"
#include "tests/support/fork_during_calls.h"
#include "tests/support/spawn_self.h"
#include "vantrel/collections/random_generators.h"
#include "vantrel/core/random.h"
#include "vantrel/dispatch/dispatch_helpers.h"
#include "vantrel/foundation/bundles/bundle_information.h"
#include "vantrel/foundation/defaults/vantrel_user_defaults.h"
#include "vantrel/foundation/localization/localization.h"
#include "vantrel/foundation/localization/localization_debug.h"
#include "vantrel/foundation/process/command_line_main_loop.h"
#include "vantrel/foundation/time/date_stamps.h"
#include "vantrel/platform/foundation/bundles/bundle.h"
#include "vantrel/platform/foundation/bundles/main_bundle.h"
#include "vantrel/platform/foundation/notifications/notification_center.h"
#include "vantrel/platform/foundation/pasteboard/pasteboard.h"
#include "vantrel/platform/foundation/process/operating_system_version.h"
#include "vantrel/text/characters.h"

namespace vantrel::library_locks_fork_test {
namespace {

constexpr const char* kAloneVariable = "VANTREL_LIBRARY_LOCKS_FORK_ALONE";

// A child that works returns in milliseconds; the bound is for a child that
// hangs, on a heavily loaded machine.
constexpr std::chrono::seconds kChildLimit{30};
// Forks while the parent's thread repeats the call: half the children make
// it (BusyForks), and a lock held most of the time catches most of them.
constexpr int kForks = 40;
// Forks whose moments sweep the parent thread's first call.
constexpr int kFirstCallTries = 50;

struct Call {
  const char* id;    // the case's name
  const char* name;  // the call, as failures name it
  void (*use)();     // the call, in the parent's thread and in the child
  // The parent's thread's repetition, when `use` takes the lock only once
  // per thread (null: `use`).
  void (*again)() = nullptr;
  // What the program did before (null: nothing), on a thread of its own.
  void (*before)() = nullptr;
};

// Cases are named by `id`; a parameter shows as its call.
void PrintTo(const Call& call, std::ostream* out) { *out << call.name; }

void postAndObserve() {
  NotificationCenter& center = NotificationCenter::defaultCenter();
  const auto owner = std::make_shared<int>(0);
  const auto token = center.addObserver(owner, "fork.test", [](const Notification&) {});
  center.post("fork.test");
  center.removeObserver(token);
}

const Call kCalls[] = {
    {"CurrentLanguage", "VantrelLocalization::currentLanguage()", [] { (void)VantrelLocalization::currentLanguage(); }},
    {"SetMainBundle", "VantrelLocalization::setMainBundle()", [] { VantrelLocalization::setMainBundle(nullptr); }},
    {"DebugOptions", "VantrelLocalization::getDebugOptions()", [] { (void)VantrelLocalization::getDebugOptions(); }},
    {"LocalizedString", "localize()", [] { (void)localize("fork_test_key"); }},
    {"OperatingSystemVersion", "operatingSystemVersion()", [] { (void)operatingSystemVersion(); }},
    // With an identifier registered, the call answers under the lock.
    {"MainBundleIdentifier", "mainBundleIdentifier()", [] { (void)mainBundleIdentifier(); }, nullptr,
     [] { registerMainBundleIdentifier("com.example.forked"); }},
    {"MainBundleTable", "Bundle::main()->localizedStringForKey()",
     [] { (void)Bundle::main()->localizedStringForKey("fork_test_key", std::nullopt, std::nullopt); }},
    {"AllBundles", "Bundle::allBundles()", [] { (void)Bundle::allBundles(); }},
    {"BundleWithIdentifier", "bundleWithIdentifier()", [] { (void)bundleWithIdentifier("com.example.none"); },
     nullptr, [] { registerMainBundleIdentifier("com.example.forked"); }},
    {"VantrelBundle", "vantrelBundle()", [] { (void)vantrelBundle(); }},
    {"DefaultCenter", "NotificationCenter::defaultCenter() addObserver/post", postAndObserve},
    {"FileURLType", "PasteboardType::fileURL_backwardsCompatible10_12()",
     [] { (void)PasteboardType::fileURL_backwardsCompatible10_12(); }},
    {"VantrelUserDefaults", "VantrelUserDefaults::boolForKey()",
     [] { (void)VantrelUserDefaults().boolForKey("fork_test_key"); }},
    {"CurrentDate", "beginningOfDayDate()", [] { (void)beginningOfDayDate(); }},
    {"MainLoopOnEnding", "CommandLineMainLoop::onEnding()", [] { (void)CommandLineMainLoop::onEnding(); }},
    {"Once", "once()", [] { once("fork.test", [] {}); }},
    {"SharedRandomSource", "randomUniform()", [] { (void)randomUniform(100); }},
    {"DevRandom", "DevRandom()", [] { (void)DevRandom().random64(); }},
    // A thread takes the lock at its first count only, to clone the shared
    // iterator: the parent's repetition counts on new threads. The shared
    // iterator is built first (the first build goes through ICU's own
    // one-time set-up, which a child forked in the middle of it waits for
    // inside ICU, whatever the library does), on a thread other than the
    // one that forks.
    {"CharacterCount", "characterCount()", [] { (void)characterCount("e\xcc\x81x"); },
     [] { std::thread([] { (void)characterCount("e\xcc\x81x"); }).join(); },
     [] { (void)characterCount("e\xcc\x81x"); }},
};

class LibraryLockFork : public ::testing::TestWithParam<Call> {};

TEST_P(LibraryLockFork, ChildrenMakeTheCallWhileAParentThreadRepeatsIt) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;  // first: its exit hook runs after the library's
  const testing::ConfigHomeFolder folder;
  const Call& call = GetParam();
  if (call.before != nullptr) std::thread(call.before).join();
  testing::RepeatingThreads parent;
  parent.add(call.again != nullptr ? call.again : call.use);
  ASSERT_TRUE(parent.waitForSteps(10)) << call.name;
  const testing::ForkFigures figures = forks.run(
      kForks,
      [&call](int, bool) {
        call.use();
        return 0;
      },
      kChildLimit);
  parent.stop();
  EXPECT_TRUE(testing::everyChildEndedWell(figures, kForks)) << call.name;
}

// Run alone (a program that never made the call): a thread makes it first
// while the program forks; the child makes it too.
TEST_P(LibraryLockFork, FirstCallsAlone) {
  if (std::getenv(kAloneVariable) == nullptr) GTEST_SKIP() << "runs as a program of its own only";
  const testing::ConfigHomeFolder folder;
  const Call& call = GetParam();
  if (call.before != nullptr) std::thread(call.before).join();
  const testing::FirstCallFigures figures = testing::forkDuringFirstCalls(
      call.use,
      [&call] {
        call.use();
        return 0;
      },
      kFirstCallTries, kChildLimit);
  EXPECT_TRUE(testing::everyChildEndedWell(figures)) << call.name;
}

TEST_P(LibraryLockFork, ChildrenMakeTheCallWhileAParentThreadMakesItFirst) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  testing::expectPassesAlone(std::string(test.test_suite_name()) + ".FirstCallsAlone/" + GetParam().id,
                             kAloneVariable);
}

INSTANTIATE_TEST_SUITE_P(Calls, LibraryLockFork, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<Call>& info) { return std::string(info.param.id); });

}  // namespace
}  // namespace vantrel::library_locks_fork_test
