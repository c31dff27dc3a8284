// What the program set in the state the library keeps for the process (an
// identifier it registered, a language it chose, an observer it added, a
// block it ran once) goes on in a child forked while a thread of the parent
// reads that state again and again, under the state's lock. A child used
// to keep it only when no parent thread held the lock at the fork, and
// silently lost it otherwise.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "tests/foundation/config_home_folder.h"
#include "tests/foundation/localization_test_support.h"
#include "tests/support/busy_forks.h"
#include "tests/support/fork_during_calls.h"
#include "vantrel/dispatch/dispatch_helpers.h"
#include "vantrel/foundation/localization/localization.h"
#include "vantrel/foundation/localization/localization_debug.h"
#include "vantrel/foundation/process/command_line_main_loop.h"
#include "vantrel/platform/foundation/bundles/main_bundle.h"
#include "vantrel/platform/foundation/defaults/user_defaults.h"
#include "vantrel/platform/foundation/notifications/notification_center.h"
#include "vantrel/platform/foundation/pasteboard/pasteboard.h"
#include "vantrel/platform/foundation/process/operating_system_version.h"

namespace vantrel::carried_state_fork_test {
namespace {

namespace VL = VantrelLocalization;

// A child that works ends in milliseconds; the bound is for one that hangs,
// on a heavily loaded machine.
constexpr std::chrono::seconds kChildLimit{30};
// Half the children check (BusyForks): with a parent thread inside the
// reading call most of the time, a child that can lose the state does.
constexpr int kForks = 60;

constexpr const char* kIdentifier = "com.example.carried";

struct Case {
  const char* id;
  // What the program sets, before the parent's thread starts; what it
  // answers is kept until the case ends.
  std::function<std::shared_ptr<void>()> set;
  std::function<void()> read;  // the parent's thread, again and again
  std::function<bool()> kept;  // whether this process has what was set
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.id; }

// Runs `undo` when the case ends.
std::shared_ptr<void> undoing(std::function<void()> undo) {
  return std::shared_ptr<void>(nullptr, [undo = std::move(undo)](void*) { undo(); });
}

std::shared_ptr<void> registerIdentifier() {
  registerMainBundleIdentifier(kIdentifier);
  return undoing([] { registerMainBundleIdentifier(std::nullopt); });
}

std::atomic<int> gObserved{0};

// The store of the defaults case, made by its `set`.
std::shared_ptr<UserDefaults> gStore;

std::shared_ptr<void> writeItem() {
  PasteboardItem item;
  item.setString("carried", PasteboardType::string());
  Pasteboard::general().clearContents();
  Pasteboard::general().writeItems({item});
  return undoing([] { Pasteboard::general().clearContents(); });
}

std::shared_ptr<void> setDefaultsValue() {
  gStore = UserDefaults::create("com.example.carried.values");
  gStore->set("kept", DefaultsValue(std::string("carried")));
  return undoing([] { gStore.reset(); });
}

std::atomic<std::int64_t> gChanges{0};

const Case kCases[] = {
    {"RegisteredIdentifier", registerIdentifier, [] { (void)mainBundleIdentifier(); },
     [] { return mainBundleIdentifier() == kIdentifier; }},
    // The standard store is made by the child (the parent has none), for
    // the domain the identifier names, not for the executable's name.
    {"StandardDefaultsDomain",
     [] {
       UserDefaults::setDirectoryForTesting(std::nullopt);  // lets go of the parent's
       return registerIdentifier();
     },
     [] { (void)mainBundleIdentifier(); },
     [] { return UserDefaults::standard()->domain() == kIdentifier; }},
    {"LanguageAndMainBundle",
     [] {
       auto world = std::make_shared<testing::LocalizationWorld>();
       VL::setCurrentLanguage("de");
       return std::shared_ptr<void>(world);
     },
     [] { (void)VL::localizedStringFor("greeting"); },
     [] { return VL::currentLanguage() == "de" && VL::localizedStringFor("greeting") == "Hallo"; }},
    {"DebugOptions",
     [] {
       VL::setDebugOptions(true, false);
       return undoing([] { VL::setDebugOptions(false, false); });
     },
     [] { (void)VL::getDebugOptions(); }, [] { return VL::getDebugOptions() == VL::DebugOptions{true, false}; }},
    {"DefaultCenterObserver",
     [] {
       auto owner = std::make_shared<int>(0);
       const std::uint64_t token = NotificationCenter::defaultCenter().addObserver(
           owner, "carried.fork", [](const Notification&) { ++gObserved; });
       return undoing([owner, token] { NotificationCenter::defaultCenter().removeObserver(token); });
     },
     [] { NotificationCenter::defaultCenter().post("carried.other"); },
     [] {
       const int before = gObserved.load();
       NotificationCenter::defaultCenter().post("carried.fork");
       return gObserved.load() == before + 1;
     }},
    {"OnceToken",
     [] {
       once("carried.once", [] {});
       return std::shared_ptr<void>();
     },
     [] { once("carried.once", [] {}); },
     [] {
       bool ran = false;
       once("carried.once", [&ran] { ran = true; });
       return !ran;
     }},
    {"OperatingSystemVersion",
     [] { return std::shared_ptr<void>(std::make_shared<foundation_internal::ScopedOperatingSystemVersion>(
              OperatingSystemVersion{11, 2, 3})); },
     [] { (void)operatingSystemVersion(); },
     [] { return operatingSystemVersion() == OperatingSystemVersion{11, 2, 3}; }},
    {"MainLoopOnEnding",
     [] {
       CommandLineMainLoop::setOnEnding([] {});
       return undoing([] { CommandLineMainLoop::setOnEnding(nullptr); });
     },
     [] { (void)CommandLineMainLoop::onEnding(); }, [] { return static_cast<bool>(CommandLineMainLoop::onEnding()); }},
    // The parent's thread changes the same state (another flag of the
    // pasteboard, another key of the store, which the store writes and
    // reads back meanwhile): what was set before stays whole in the child.
    {"PasteboardItems", writeItem, [] { Pasteboard::general().setTypesAbsent(false); },
     [] { return Pasteboard::general().stringForType(PasteboardType::string()) == "carried"; }},
    {"DefaultsValues", setDefaultsValue, [] { gStore->set("changing", DefaultsValue(std::int64_t{++gChanges})); },
     [] { return gStore->stringForKey("kept") == "carried"; }},
};

class CarriedStateFork : public ::testing::TestWithParam<Case> {};

TEST_P(CarriedStateFork, AChildKeepsWhatTheProgramSetWhileAParentThreadReadsIt) {
  VANTREL_SKIP_FORKS_UNDER_SANITIZERS();
  testing::BusyForks forks;  // first: its exit hook runs after the library's
  const testing::ConfigHomeFolder folder;
  const Case& c = GetParam();
  const std::shared_ptr<void> set = c.set();
  {
    testing::RepeatingThreads parent;
    parent.add(c.read);
    ASSERT_TRUE(parent.waitForSteps(100));
    const testing::ForkFigures figures =
        forks.run(kForks, [&c](int, bool) { return c.kept() ? 0 : 1; }, kChildLimit);
    parent.stop();
    EXPECT_TRUE(testing::everyChildEndedWell(figures, kForks)) << c.id;
  }
  EXPECT_TRUE(c.kept()) << "in the parent";
}

INSTANTIATE_TEST_SUITE_P(States, CarriedStateFork, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.id); });

}  // namespace
}  // namespace vantrel::carried_state_fork_test
