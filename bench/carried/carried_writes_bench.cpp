// The calls that change what a program set in the library's per-process
// states (observers, `once` tokens, registered and loaded bundles, the
// localization's choices, the keyboard layout and its selection hooks, the
// pasteboard's items, a defaults store's values, an in-process hot-key
// service, the application's hot-key service, the screen list, the test
// scopes, the main bundle's identifier, the command-line loop's ending
// closure), a few calls that read them, and one pass of a run loop holding
// timers. A forked child copies such a state whole, so a write may cost
// more than the work it does; these cases show what it costs, where it
// depends on the size kept at 10 and 10,000 items.
//
// Four ways to run it:
//   carried_writes_bench [Google Benchmark flags]    wall time per call
//   carried_writes_bench --count-instructions [--only=TEXT]
//       under `valgrind --tool=callgrind --instr-atstart=no`: each case is
//       set up, warmed up, then its calls are counted, and the counts are
//       dumped under the case's name (count_instructions.sh reads them);
//       prints "case <name> <calls> <limit>" per case
//   carried_writes_bench --peak-memory=CASE
//       runs that case alone and prints "peak <name> <KiB> <limit>": the
//       process's peak resident size (run it in a process of its own)
//   carried_writes_bench --list-cases
//       "<name> <calls> <limit> <peak limit or ->" per case
//
// A case's calls may need the state put back between them (an observer
// added by the last call removed again, a cleared pasteboard): that
// preparation is left out of what is measured (of the count: callgrind's
// collection is toggled off around it on the calling thread; of the time:
// each call is timed alone). Writes whose work continues on another thread
// (a defaults store's write) wait for it inside the call (the store's
// queued write, then `synchronize`), and callgrind counts every thread.
// Some states only grow (`once` tokens, loaded bundles): their cases run
// in the order listed, the small size first, and their timed runs have a
// fixed number of calls. The fixed date and the random device's path are
// set through the library's test scopes, whose headers are internal: no
// public call sets them.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vantrel/collections/internal/dev_random_path.h"
#include "vantrel/dispatch/dispatch_helpers.h"
#include "vantrel/foundation/bundles/bundle_information.h"
#include "vantrel/foundation/localization/localization.h"
#include "vantrel/foundation/process/command_line_main_loop.h"
#include "vantrel/foundation/time/internal/current_date.h"
#include "vantrel/platform/dispatch/run_loop.h"
#include "vantrel/platform/foundation/bundles/bundle.h"
#include "vantrel/platform/foundation/bundles/main_bundle.h"
#include "vantrel/platform/foundation/defaults/user_defaults.h"
#include "vantrel/platform/foundation/notifications/notification_center.h"
#include "vantrel/platform/foundation/pasteboard/pasteboard.h"
#include "vantrel/platform/foundation/process/operating_system_version.h"
#include "vantrel/platform/keyboard/keyboard_layout.h"
#include "vantrel/platform/kit/screen.h"
#if VANTREL_BENCH_HOTKEYS
#include "vantrel/platform/hotkeys/hot_key_service.h"
#include "vantrel/platform/hotkeys/in_process_hot_key_service.h"
#endif

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VANTREL_BENCH_CALLGRIND 1
#else
#define VANTREL_BENCH_CALLGRIND 0
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

namespace {

namespace fs = std::filesystem;
using vantrel::Bundle;
using vantrel::Data;
using vantrel::DefaultsValue;
using vantrel::NotificationCenter;
using vantrel::Pasteboard;
using vantrel::PasteboardItem;
using vantrel::PasteboardName;
using vantrel::PasteboardType;
using vantrel::RunLoop;
using vantrel::RunLoopTimer;
using vantrel::Screen;
using vantrel::UserDefaults;
namespace keyboard = vantrel::keyboard;

// How much a case may exceed its instruction count at the commit before
// the states were kept twice (the ratio count_instructions.sh checks).
enum class Guard { observers, pasteboard, defaults, runLoop, read, write };

double instructionLimit(Guard guard) {
  switch (guard) {
    case Guard::observers: return 1.5;
    case Guard::pasteboard: return 1.5;
    case Guard::defaults: return 1.15;
    case Guard::runLoop: return 1.05;
    case Guard::read: return 1.05;
    case Guard::write: return 2.0;
  }
  return 1.0;
}

// The peak resident size, for the cases that hold large values.
double peakLimit(Guard guard) {
  switch (guard) {
    case Guard::pasteboard: return 1.1;
    case Guard::defaults: return 1.05;
    default: return 1.0;
  }
}

// One set-up case: `call(i)` is the call measured, `prepare(i)` (may be
// empty) what puts the state back before it. What the closures hold is
// the case's state; letting go of them tears the case down.
struct Steps {
  std::function<void(std::int64_t)> prepare;
  std::function<void(std::int64_t)> call;
};

struct Case {
  std::string name;
  Guard guard;
  bool prepares;              // whether its steps have a `prepare`
  int calls;                  // calls counted (and run in a peak-memory run)
  int warmUp;                 // calls made before counting or timing
  std::int64_t timedCalls;    // calls of a timed run; 0: Google Benchmark chooses
  bool peak;                  // also measured for its peak resident size
  std::function<Steps()> make;
};

// What went wrong in a case (a write that did not reach the disk, a bundle
// that did not load); empty while all is well.
std::string gFailure;

void fail(std::string what) {
  if (gFailure.empty()) gFailure = std::move(what);
}

// The scratch folder of this run: bundles, strings tables, defaults files.
fs::path gScratch;

fs::path scratchFolder(const std::string& relative) {
  fs::path path = gScratch / relative;
  fs::create_directories(path);
  return path;
}

const std::function<void()> kNothing = [] {};

// ---- Notification centre ----

void keepObservers(NotificationCenter& center, const std::shared_ptr<int>& owner, std::size_t kept) {
  for (std::size_t k = 0; k < kept; ++k) {
    center.addObserver(owner, std::string("bench.kept"), [](const vantrel::Notification&) {});
  }
}

struct Observers {
  NotificationCenter center;
  std::shared_ptr<int> owner = std::make_shared<int>(0);
  std::shared_ptr<const void> nextOwner;
  std::optional<std::uint64_t> token;
  int posted = 0;
};

Steps observersAdd(std::size_t kept) {
  auto s = std::make_shared<Observers>();
  keepObservers(s->center, s->owner, kept);
  return {[s](std::int64_t) {
            if (s->token) s->center.removeObserver(*s->token);
            s->token.reset();
          },
          [s](std::int64_t) {
            s->token = s->center.addObserver(s->owner, std::string("bench.added"), [](const vantrel::Notification&) {});
          }};
}

Steps observersRemoveByToken(std::size_t kept) {
  auto s = std::make_shared<Observers>();
  keepObservers(s->center, s->owner, kept);
  return {[s](std::int64_t) {
            s->token = s->center.addObserver(s->owner, std::string("bench.added"), [](const vantrel::Notification&) {});
          },
          [s](std::int64_t) { s->center.removeObserver(*s->token); }};
}

Steps observersRemoveByOwner(std::size_t kept) {
  auto s = std::make_shared<Observers>();
  keepObservers(s->center, s->owner, kept);
  return {[s](std::int64_t) {
            s->nextOwner = std::make_shared<int>(1);
            s->center.addObserver(s->nextOwner, std::string("bench.added"), [](const vantrel::Notification&) {});
          },
          [s](std::int64_t) { s->center.removeObserver(s->nextOwner); }};
}

// A post that one of the observers kept matches.
Steps observersPost(std::size_t kept) {
  auto s = std::make_shared<Observers>();
  keepObservers(s->center, s->owner, kept - 1);
  s->center.addObserver(s->owner, std::string("bench.posted"), [raw = s.get()](const vantrel::Notification&) {
    ++raw->posted;
  });
  return {{}, [s](std::int64_t) { s->center.post("bench.posted"); }};
}

// ---- once ----

std::int64_t gOnceTokens = 0;  // the tokens this program has taken

std::string onceToken(std::int64_t k) { return "bench.once." + std::to_string(k); }

void takeOnceTokensUpTo(std::int64_t kept) {
  while (gOnceTokens < kept) vantrel::once(onceToken(gOnceTokens++), kNothing);
}

Steps onceNewToken(std::int64_t kept) {
  takeOnceTokensUpTo(kept);
  auto token = std::make_shared<std::string>();
  return {[token](std::int64_t) { *token = onceToken(gOnceTokens++); },
          [token](std::int64_t) { vantrel::once(*token, kNothing); }};
}

Steps onceTakenToken() {
  takeOnceTokensUpTo(1);
  auto token = std::make_shared<const std::string>(onceToken(0));
  return {{}, [token](std::int64_t) { vantrel::once(*token, kNothing); }};
}

// ---- Bundles ----

std::int64_t gLoadedFolders = 0;  // the bundle folders this program has loaded

std::string bundleFolder(std::int64_t k) { return scratchFolder("bundles/" + std::to_string(k)).string(); }

void loadBundlesUpTo(std::int64_t kept) {
  while (gLoadedFolders < kept) {
    if (!Bundle::bundleWithPath(bundleFolder(gLoadedFolders++))) fail("a bundle folder did not load");
  }
}

// Each call registers a bundle again under one of the identifiers kept.
Steps bundlesRegister(std::size_t kept) {
  const auto bundle = Bundle::bundleWithPath(scratchFolder("registered").string());
  if (!bundle) fail("the registered bundle's folder did not load");
  auto identifiers = std::make_shared<std::vector<std::string>>();
  for (std::size_t k = 0; k < kept; ++k) {
    identifiers->push_back("org.vantrel.bench.bundle" + std::to_string(k));
    vantrel::registerBundle(identifiers->back(), bundle);
  }
  return {{}, [identifiers, bundle](std::int64_t i) {
            vantrel::registerBundle((*identifiers)[static_cast<std::size_t>(i) % identifiers->size()], bundle);
          }};
}

Steps bundlesLoadNew(std::int64_t kept) {
  loadBundlesUpTo(kept);
  auto path = std::make_shared<std::string>();
  return {[path](std::int64_t) { *path = bundleFolder(gLoadedFolders++); },
          [path](std::int64_t) {
            if (!Bundle::bundleWithPath(*path)) fail("a bundle folder did not load");
          }};
}

Steps bundlesLoadKnown(std::int64_t kept) {
  loadBundlesUpTo(kept);
  auto path = std::make_shared<const std::string>(bundleFolder(kept / 2));
  return {{}, [path](std::int64_t) {
            if (!Bundle::bundleWithPath(*path)) fail("a bundle folder did not load");
          }};
}

// ---- Localization ----

// An application folder with English, German and French strings tables.
std::shared_ptr<Bundle> applicationBundle(const std::string& name) {
  for (const char* language : {"en", "de", "fr"}) {
    const fs::path folder = scratchFolder(name + "/" + language + ".lproj");
    std::ofstream(folder / "Localizable.strings") << "\"bench\" = \"" << language << "\";\n";
  }
  auto bundle = Bundle::bundleWithPath(scratchFolder(name).string());
  if (!bundle) fail("the application folder did not load");
  return bundle;
}

// Puts the localization back on the main bundle when the case ends.
struct LocalizationBundles {
  std::shared_ptr<Bundle> first = applicationBundle("application");
  std::shared_ptr<Bundle> second = applicationBundle("application-2");
  ~LocalizationBundles() { vantrel::VantrelLocalization::setMainBundle(nullptr); }
};

Steps localizationSetMainBundle() {
  auto s = std::make_shared<LocalizationBundles>();
  return {{}, [s](std::int64_t i) { vantrel::VantrelLocalization::setMainBundle(i % 2 ? s->first : s->second); }};
}

// Each call switches between German and French: the folder chosen, the
// choice stored in the standard defaults (written before it returns), the
// change posted.
Steps localizationSetLanguage() {
  auto s = std::make_shared<LocalizationBundles>();
  vantrel::VantrelLocalization::setMainBundle(s->first);
  return {{}, [s](std::int64_t i) { vantrel::VantrelLocalization::setCurrentLanguage(i % 2 ? "de" : "fr"); }};
}

Steps localizationCurrentLanguage() {
  auto s = std::make_shared<LocalizationBundles>();
  vantrel::VantrelLocalization::setMainBundle(s->first);
  vantrel::VantrelLocalization::setCurrentLanguage("de");
  return {{}, [s](std::int64_t) {
            std::string language = vantrel::VantrelLocalization::currentLanguage();
            benchmark::DoNotOptimize(language);
          }};
}

// ---- Keyboard layout and its selection hooks ----

const keyboard::KeyboardLayout kGerman{"de", ""};
const keyboard::KeyboardLayout kUnitedStates{"us", ""};

// Goes back to the configured layout when the case ends.
struct ChosenLayout {
  ~ChosenLayout() { keyboard::setCurrentKeyboardLayout(std::nullopt); }
};

Steps keyboardSetLayout() {
  auto s = std::make_shared<ChosenLayout>();
  return {{}, [s](std::int64_t i) { keyboard::setCurrentKeyboardLayout(i % 2 ? kGerman : kUnitedStates); }};
}

// A scope made and ended: two choices.
Steps keyboardScopedLayout() {
  auto s = std::make_shared<ChosenLayout>();
  return {{}, [s](std::int64_t) { keyboard::ScopedKeyboardLayout scope(kGerman); }};
}

Steps keyboardCurrentLayout() {
  auto s = std::make_shared<ChosenLayout>();
  keyboard::setCurrentKeyboardLayout(kGerman);
  return {{}, [s](std::int64_t) {
            keyboard::KeyboardLayout layout = keyboard::currentKeyboardLayout();
            benchmark::DoNotOptimize(layout);
          }};
}

// The hooks the case added, removed when it ends.
struct SelectionHooks {
  std::vector<std::uint64_t> kept;
  std::optional<std::uint64_t> token;
  explicit SelectionHooks(std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) kept.push_back(keyboard::addKeyboardSelectionHook([] {}));
  }
  ~SelectionHooks() {
    for (const std::uint64_t t : kept) keyboard::removeKeyboardSelectionHook(t);
    if (token) keyboard::removeKeyboardSelectionHook(*token);
  }
};

Steps keyboardAddHook(std::size_t kept) {
  auto s = std::make_shared<SelectionHooks>(kept);
  return {[s](std::int64_t) {
            if (s->token) keyboard::removeKeyboardSelectionHook(*s->token);
            s->token.reset();
          },
          [s](std::int64_t) { s->token = keyboard::addKeyboardSelectionHook([] {}); }};
}

Steps keyboardRemoveHook(std::size_t kept) {
  auto s = std::make_shared<SelectionHooks>(kept);
  return {[s](std::int64_t) { s->token = keyboard::addKeyboardSelectionHook([] {}); },
          [s](std::int64_t) {
            keyboard::removeKeyboardSelectionHook(*s->token);
            s->token.reset();
          }};
}

// ---- Pasteboard ----

const PasteboardType kBenchType("application/x-vantrel-bench");

PasteboardItem pasteboardItem(std::size_t bytes) {
  PasteboardItem item;
  item.setData(Data(bytes, 0x5a), kBenchType);
  item.setString("bench", PasteboardType::string());
  return item;
}

struct Board {
  Pasteboard board{PasteboardName(std::string("org.vantrel.bench"))};
  std::vector<PasteboardItem> source;  // what each write writes
  std::vector<PasteboardItem> next;    // a copy of it, made before the call
  PasteboardType stringType = PasteboardType::string();
};

// Each call writes `count` items of `bytes` bytes onto an empty pasteboard.
Steps pasteboardWrite(std::size_t count, std::size_t bytes) {
  auto s = std::make_shared<Board>();
  s->source.assign(count, pasteboardItem(bytes));
  return {[s](std::int64_t) {
            s->board.clearContents();
            s->next = s->source;
          },
          [s](std::int64_t) { s->board.writeItems(std::move(s->next)); }};
}

// Each call clears a pasteboard holding `count` items.
Steps pasteboardClear(std::size_t count) {
  auto s = std::make_shared<Board>();
  s->source.assign(count, pasteboardItem(10));
  return {[s](std::int64_t) { s->board.writeItems(s->source); }, [s](std::int64_t) { s->board.clearContents(); }};
}

Steps pasteboardStringForType(std::size_t count) {
  auto s = std::make_shared<Board>();
  s->board.writeItems(std::vector<PasteboardItem>(count, pasteboardItem(10)));
  return {{}, [s](std::int64_t) {
            std::optional<std::string> text = s->board.stringForType(s->stringType);
            if (!text) fail("the pasteboard holds no string");
            benchmark::DoNotOptimize(text);
          }};
}

// ---- User defaults ----

// A store of `domain` whose file holds `keys` values, written beforehand in
// the store's own format (setting them one by one would write the file
// `keys` times), and put in place whole: a write of the domain that a store
// of an earlier run left queued may read it at any time. The case leaves
// nothing pending when it ends.
struct Store {
  std::shared_ptr<UserDefaults> store;
  std::vector<std::string> keys;
  std::optional<DefaultsValue> next;
  Data blob;

  Store(const std::string& domain, std::size_t count) {
    const fs::path path = fs::path(UserDefaults::directory()) / (domain + ".json");
    const fs::path written = path.string() + ".bench";
    {
      std::ofstream out(written);
      out << '{';
      for (std::size_t k = 0; k < count; ++k) {
        keys.push_back("key" + std::to_string(k));
        out << (k ? "," : "") << '"' << keys.back() << "\":{\"type\":\"double\",\"value\":" << k << ".5}";
      }
      out << "}\n";
    }
    fs::rename(written, path);
    store = UserDefaults::create(domain);
  }
  ~Store() {
    if (!store->synchronize()) fail("a defaults write failed");
  }
};

// The file's inode: a write puts a new file in place of the old one.
ino_t fileInode(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// `set`, then `synchronize` once the store's queued write has replaced the
// file, so that the same thread writes every time: the queued write (it
// reads the file, lays the change over it, writes it, keeps what it
// wrote), then `synchronize` (it reads the file again). Left to race, the
// queued write or `synchronize` writes, and the other reads the file or
// does nothing: the work would differ from one call to the next, and under
// valgrind, which runs one thread at a time, `synchronize` can spend its
// whole bound waiting for a write of 10 MB. The wait itself is not counted
// (on this thread: the writing thread's work is).
void setAndSynchronize(UserDefaults& store, std::string_view key, DefaultsValue value) {
  const ino_t before = fileInode(store.filePath());
  store.set(key, std::move(value));
  CALLGRIND_TOGGLE_COLLECT;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (fileInode(store.filePath()) == before) {
    if (std::chrono::steady_clock::now() > deadline) {
      fail("the store's queued write did not replace its file");
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  CALLGRIND_TOGGLE_COLLECT;
  if (!store.synchronize()) fail("a defaults write failed");
}

// Each call sets one of the keys kept and waits until the file has it.
Steps defaultsSetSynchronize(std::size_t kept) {
  auto s = std::make_shared<Store>("bench-" + std::to_string(kept), kept);
  return {{}, [s](std::int64_t i) {
            setAndSynchronize(*s->store, s->keys[static_cast<std::size_t>(i) % s->keys.size()], i);
          }};
}

// Each call sets a 10 MB data value (a byte differs from the last one's)
// and waits until the file has it.
Steps defaultsSetData(std::size_t bytes) {
  auto s = std::make_shared<Store>("bench-data", 10);
  s->blob.assign(bytes, 0x5a);
  return {[s](std::int64_t i) {
            s->blob[0] = static_cast<std::uint8_t>(i);
            s->next.emplace(s->blob);
          },
          [s](std::int64_t) { setAndSynchronize(*s->store, "blob", std::move(*s->next)); }};
}

// A value read from the file when the store was made: no write, on this
// thread or another, ever replaces the values (where they lie in memory
// changes what comparing the keys costs).
Steps defaultsIntegerForKey(std::size_t kept) {
  auto s = std::make_shared<Store>("bench-read-" + std::to_string(kept), kept);
  const auto middle = static_cast<std::int64_t>(kept / 2);
  return {{}, [s, middle, key = s->keys[kept / 2]](std::int64_t) {
            if (s->store->integerForKey(key) != middle) fail("the defaults read missed its value");
          }};
}

// ---- Hot keys ----

#if VANTREL_BENCH_HOTKEYS
namespace hotkeys = vantrel::hotkeys;

constexpr std::uint32_t kBenchSignature = 0x76746e62;  // "vtnb"

struct HotKeys {
  std::shared_ptr<hotkeys::InProcessHotKeyService> service = hotkeys::InProcessHotKeyService::create();
  hotkeys::EventHandlerRef handler;
  hotkeys::EventHotKeyRef hotKey;
  bool held = false;  // whether `handler` / `hotKey` names one the last step made
};

void installHandlers(hotkeys::InProcessHotKeyService& service, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    hotkeys::EventHandlerRef ref;
    service.installEventHandler(hotkeys::kHotKeyPressedEventType, [](const hotkeys::HotKeyEvent&) {}, ref);
  }
}

// Key codes from 1000 on with command: none of them the one a case adds.
void registerHotKeys(hotkeys::InProcessHotKeyService& service, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    hotkeys::EventHotKeyRef ref;
    service.registerEventHotKey(static_cast<std::uint32_t>(1000 + k), 0x100,
                                {kBenchSignature, static_cast<std::uint32_t>(k)}, ref);
  }
}

void checked(hotkeys::HotKeyStatus status) {
  if (status != hotkeys::HotKeyStatus::success) fail("a hot-key call failed");
}

Steps hotKeysInstallHandler(std::size_t kept) {
  auto s = std::make_shared<HotKeys>();
  installHandlers(*s->service, kept);
  return {[s](std::int64_t) {
            if (s->held) checked(s->service->removeEventHandler(s->handler));
            s->held = false;
          },
          [s](std::int64_t) {
            checked(s->service->installEventHandler(hotkeys::kHotKeyPressedEventType,
                                                        [](const hotkeys::HotKeyEvent&) {}, s->handler));
            s->held = true;
          }};
}

Steps hotKeysRemoveHandler(std::size_t kept) {
  auto s = std::make_shared<HotKeys>();
  installHandlers(*s->service, kept);
  return {[s](std::int64_t) {
            checked(s->service->installEventHandler(hotkeys::kHotKeyPressedEventType,
                                                        [](const hotkeys::HotKeyEvent&) {}, s->handler));
          },
          [s](std::int64_t) { checked(s->service->removeEventHandler(s->handler)); }};
}

Steps hotKeysRegister(std::size_t kept) {
  auto s = std::make_shared<HotKeys>();
  registerHotKeys(*s->service, kept);
  return {[s](std::int64_t) {
            if (s->held) checked(s->service->unregisterEventHotKey(s->hotKey));
            s->held = false;
          },
          [s](std::int64_t i) {
            checked(s->service->registerEventHotKey(1, 0x1100, {kBenchSignature, static_cast<std::uint32_t>(i)},
                                                        s->hotKey));
            s->held = true;
          }};
}

Steps hotKeysUnregister(std::size_t kept) {
  auto s = std::make_shared<HotKeys>();
  registerHotKeys(*s->service, kept);
  return {[s](std::int64_t i) {
            checked(s->service->registerEventHotKey(1, 0x1100, {kBenchSignature, static_cast<std::uint32_t>(i)},
                                                        s->hotKey));
          },
          [s](std::int64_t) { checked(s->service->unregisterEventHotKey(s->hotKey)); }};
}

// Lets the application choose its service again when the case ends.
struct ApplicationServices {
  std::shared_ptr<hotkeys::HotKeyService> first = hotkeys::InProcessHotKeyService::create();
  std::shared_ptr<hotkeys::HotKeyService> second = hotkeys::InProcessHotKeyService::create();
  ~ApplicationServices() { hotkeys::setApplicationHotKeyService(nullptr); }
};

Steps hotKeysSetApplicationService() {
  auto s = std::make_shared<ApplicationServices>();
  return {{}, [s](std::int64_t i) { hotkeys::setApplicationHotKeyService(i % 2 ? s->first : s->second); }};
}

Steps hotKeysApplicationService() {
  auto s = std::make_shared<ApplicationServices>();
  hotkeys::setApplicationHotKeyService(s->first);
  return {{}, [s](std::int64_t) {
            if (hotkeys::applicationHotKeyService() != s->first) fail("another hot-key service answered");
          }};
}
#endif

// ---- Screens ----

struct Screens {
  vantrel::ScopedScreens scope{{}};  // the list before the case, put back when it ends
  std::vector<Screen::Ptr> source;
  std::vector<Screen::Ptr> next;
  explicit Screens(std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      const double x = 1920.0 * static_cast<double>(k);
      source.push_back(Screen::create(vantrel::Rect(x, 0, 1920, 1080), vantrel::Rect(x, 0, 1920, 1050), 1.0,
                                      static_cast<std::uint32_t>(k + 1)));
    }
  }
};

Steps screensSet(std::size_t count) {
  auto s = std::make_shared<Screens>(count);
  return {[s](std::int64_t) { s->next = s->source; }, [s](std::int64_t) { Screen::setScreens(std::move(s->next)); }};
}

Steps screensMainScreen(std::size_t count) {
  auto s = std::make_shared<Screens>(count);
  Screen::setScreens(s->source);
  return {{}, [s](std::int64_t) {
            if (Screen::mainScreen() != s->source.front()) fail("another main screen answered");
          }};
}

// ---- Test scopes ----

Steps scopeFixedDate() {
  const vantrel::Date date = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 51));
  return {{}, [date](std::int64_t) { vantrel::foundation_internal::ScopedCurrentDate scope(date); }};
}

Steps scopeOperatingSystemVersion() {
  return {{}, [](std::int64_t) {
            vantrel::foundation_internal::ScopedOperatingSystemVersion scope(vantrel::OperatingSystemVersion{14, 2, 1});
          }};
}

Steps scopeDevRandomPath() {
  auto path = std::make_shared<const std::string>((gScratch / "random").string());
  return {{}, [path](std::int64_t) { vantrel::collections_internal::ScopedDevRandomPath scope(*path); }};
}

Steps operatingSystemVersionRead() {
  auto scope = std::make_shared<vantrel::foundation_internal::ScopedOperatingSystemVersion>(
      vantrel::OperatingSystemVersion{14, 2, 1});
  return {{}, [scope](std::int64_t) {
            if (vantrel::operatingSystemVersion().majorVersion != 14) fail("another version answered");
          }};
}

// ---- Main bundle identifier ----

struct RegisteredIdentifiers {
  std::optional<std::string> first = "org.vantrel.bench.first";
  std::optional<std::string> second = "org.vantrel.bench.second";
  ~RegisteredIdentifiers() { vantrel::registerMainBundleIdentifier(std::nullopt); }
};

Steps mainBundleRegisterIdentifier() {
  auto s = std::make_shared<RegisteredIdentifiers>();
  return {{}, [s](std::int64_t i) { vantrel::registerMainBundleIdentifier(i % 2 ? s->first : s->second); }};
}

Steps mainBundleIdentifier() {
  auto s = std::make_shared<RegisteredIdentifiers>();
  vantrel::registerMainBundleIdentifier(s->first);
  return {{}, [s](std::int64_t) {
            if (vantrel::mainBundleIdentifier() != s->first) fail("another identifier answered");
          }};
}

// ---- Command-line loop's ending ----

struct Endings {
  std::function<void()> first = [] {};
  std::function<void()> second = [] {};
  ~Endings() { vantrel::CommandLineMainLoop::setOnEnding(nullptr); }
};

Steps commandLineSetOnEnding() {
  auto s = std::make_shared<Endings>();
  return {{}, [s](std::int64_t i) { vantrel::CommandLineMainLoop::setOnEnding(i % 2 ? s->first : s->second); }};
}

Steps commandLineOnEnding() {
  auto s = std::make_shared<Endings>();
  vantrel::CommandLineMainLoop::setOnEnding(s->first);
  return {{}, [s](std::int64_t) {
            if (!vantrel::CommandLineMainLoop::onEnding()) fail("no ending closure answered");
          }};
}

// ---- Run loop ----

// The calling thread's loop holding `count` timers due a day from now;
// when the case ends they are invalidated and a pass lets go of them.
struct Timers {
  std::shared_ptr<RunLoop> loop = RunLoop::current();
  std::vector<std::shared_ptr<RunLoopTimer>> timers;
  explicit Timers(std::size_t count) {
    const auto due = RunLoopTimer::Clock::now() + std::chrono::hours(24);
    for (std::size_t k = 0; k < count; ++k) {
      timers.push_back(RunLoopTimer::create(due, {}, [](const std::shared_ptr<RunLoopTimer>&) {}));
      loop->addTimer(timers.back());
    }
  }
  ~Timers() {
    for (const auto& timer : timers) timer->invalidate();
    loop->run(RunLoop::Clock::time_point{});
  }
};

// One pass that fires nothing: a run whose deadline has passed makes
// exactly one.
Steps runLoopPass(std::size_t count) {
  auto s = std::make_shared<Timers>(count);
  return {{}, [s](std::int64_t) { s->loop->run(RunLoop::Clock::time_point{}); }};
}

// ---- The cases, in the order they run ----

std::vector<Case> makeCases() {
  std::vector<Case> cases;
  // Calls counted: fewer where a call does more. Calls timed: a fixed
  // number where the preparation costs far more than the call (Google
  // Benchmark would make as many calls as fill its time with calls alone).
  const auto add = [&cases](std::string name, Guard guard, bool prepares, int calls, std::function<Steps()> make,
                            std::int64_t timedCalls = 0, bool peak = false) {
    const int warmUp = calls >= 20 ? 3 : 1;
    cases.push_back(Case{std::move(name), guard, prepares, calls, warmUp, timedCalls, peak, std::move(make)});
  };
  const auto sized = [](std::size_t kept) { return kept >= 10000 ? 20 : 100; };
  const auto timed = [](std::size_t kept) -> std::int64_t { return kept >= 10000 ? 2000 : 0; };

  for (const std::size_t n : {10, 10000}) {
    const std::string size = "/" + std::to_string(n);
    add("observers/add" + size, Guard::observers, true, sized(n), [n] { return observersAdd(n); }, timed(n));
    add("observers/remove-by-token" + size, Guard::observers, true, sized(n),
        [n] { return observersRemoveByToken(n); }, timed(n));
    add("observers/remove-by-owner" + size, Guard::observers, true, sized(n),
        [n] { return observersRemoveByOwner(n); }, timed(n));
    add("observers/post" + size, Guard::read, false, sized(n), [n] { return observersPost(n); });
  }

  for (const std::int64_t n : {10, 10000}) {
    add("once/new-token/" + std::to_string(n), Guard::write, true, 100, [n] { return onceNewToken(n); }, 1000);
  }
  add("once/taken-token", Guard::read, false, 100, [] { return onceTakenToken(); });

  // Before the loaded bundles grow: a language's folder is looked up among them.
  add("localization/set-main-bundle", Guard::write, false, 100, [] { return localizationSetMainBundle(); });
  add("localization/set-language", Guard::write, false, 20, [] { return localizationSetLanguage(); });
  add("localization/current-language", Guard::read, false, 100, [] { return localizationCurrentLanguage(); });

  add("keyboard/set-layout", Guard::write, false, 100, [] { return keyboardSetLayout(); });
  add("keyboard/scoped-layout", Guard::write, false, 100, [] { return keyboardScopedLayout(); });
  add("keyboard/current-layout", Guard::read, false, 100, [] { return keyboardCurrentLayout(); });
  for (const std::size_t n : {10, 10000}) {
    const std::string size = "/" + std::to_string(n);
    add("keyboard/add-hook" + size, Guard::write, true, sized(n), [n] { return keyboardAddHook(n); }, timed(n));
    add("keyboard/remove-hook" + size, Guard::write, true, sized(n), [n] { return keyboardRemoveHook(n); },
        timed(n));
  }

  add("pasteboard/write-10B-item", Guard::pasteboard, true, 100, [] { return pasteboardWrite(1, 10); });
  add("pasteboard/write-10MB-item", Guard::pasteboard, true, 10, [] { return pasteboardWrite(1, 10'000'000); }, 200,
      true);
  add("pasteboard/write-items/10", Guard::pasteboard, true, 100, [] { return pasteboardWrite(10, 10); }, 100000);
  add("pasteboard/clear/10", Guard::pasteboard, true, 100, [] { return pasteboardClear(10); });
  add("pasteboard/write-items/10000", Guard::pasteboard, true, 20, [] { return pasteboardWrite(10000, 10); }, 200);
  add("pasteboard/clear/10000", Guard::pasteboard, true, 20, [] { return pasteboardClear(10000); }, 200);
  add("pasteboard/string-for-type/10", Guard::read, false, 100, [] { return pasteboardStringForType(10); });

  add("defaults/set-synchronize/10", Guard::defaults, false, 20, [] { return defaultsSetSynchronize(10); });
  add("defaults/set-synchronize/10000", Guard::defaults, false, 4, [] { return defaultsSetSynchronize(10000); });
  add("defaults/set-synchronize/100000", Guard::defaults, false, 2, [] { return defaultsSetSynchronize(100000); },
      10, true);
  add("defaults/set-10MB-data", Guard::defaults, true, 2, [] { return defaultsSetData(10'000'000); }, 10, true);
  add("defaults/integer-for-key/10000", Guard::read, false, 100, [] { return defaultsIntegerForKey(10000); });

#if VANTREL_BENCH_HOTKEYS
  for (const std::size_t n : {10, 10000}) {
    const std::string size = "/" + std::to_string(n);
    add("hotkeys/install-handler" + size, Guard::write, true, sized(n), [n] { return hotKeysInstallHandler(n); },
        timed(n));
    add("hotkeys/remove-handler" + size, Guard::write, true, sized(n), [n] { return hotKeysRemoveHandler(n); },
        timed(n));
    add("hotkeys/register" + size, Guard::write, true, sized(n), [n] { return hotKeysRegister(n); }, timed(n));
    add("hotkeys/unregister" + size, Guard::write, true, sized(n), [n] { return hotKeysUnregister(n); }, timed(n));
  }
  add("hotkeys/set-application-service", Guard::write, false, 100, [] { return hotKeysSetApplicationService(); });
  add("hotkeys/application-service", Guard::read, false, 100, [] { return hotKeysApplicationService(); });
#endif

  for (const std::size_t n : {10, 10000}) {
    add("screens/set/" + std::to_string(n), Guard::write, true, sized(n), [n] { return screensSet(n); }, timed(n));
  }
  add("screens/main-screen/10", Guard::read, false, 100, [] { return screensMainScreen(10); });

  add("scopes/fixed-date", Guard::write, false, 100, [] { return scopeFixedDate(); });
  add("scopes/os-version", Guard::write, false, 100, [] { return scopeOperatingSystemVersion(); });
  add("scopes/dev-random-path", Guard::write, false, 100, [] { return scopeDevRandomPath(); });
  add("scopes/os-version-read", Guard::read, false, 100, [] { return operatingSystemVersionRead(); });

  add("main-bundle/register-identifier", Guard::write, false, 100, [] { return mainBundleRegisterIdentifier(); });
  add("main-bundle/identifier", Guard::read, false, 100, [] { return mainBundleIdentifier(); });

  add("command-line/set-on-ending", Guard::write, false, 100, [] { return commandLineSetOnEnding(); });
  add("command-line/on-ending", Guard::read, false, 100, [] { return commandLineOnEnding(); });

  for (const std::size_t n : {10, 10000}) {
    add("bundles/register/" + std::to_string(n), Guard::write, false, sized(n), [n] { return bundlesRegister(n); });
  }
  for (const std::int64_t n : {10, 10000}) {
    add("bundles/load-new/" + std::to_string(n), Guard::write, true, 20, [n] { return bundlesLoadNew(n); }, 200);
  }
  add("bundles/load-known/10000", Guard::read, false, 20, [] { return bundlesLoadKnown(10000); });

  for (const std::size_t n : {10, 100, 10000}) {
    add("run-loop/pass/" + std::to_string(n), Guard::runLoop, false, sized(n), [n] { return runLoopPass(n); });
  }
  return cases;
}

Steps madeSteps(const Case& c) {
  Steps steps = c.make();
  if (static_cast<bool>(steps.prepare) != c.prepares) {
    std::fprintf(stderr, "carried_writes_bench: case %s says it %s a preparation but %s one\n", c.name.c_str(),
                 c.prepares ? "has" : "has no", steps.prepare ? "has" : "has no");
    std::exit(2);
  }
  return steps;
}

void runStep(const Steps& steps, std::int64_t i) {
  if (steps.prepare) steps.prepare(i);
  steps.call(i);
}

// ---- Instruction counts (under callgrind) ----

int countInstructions(const std::vector<Case>& cases, std::string_view only) {
  for (const Case& c : cases) {
    if (c.name.find(only) == std::string::npos) continue;
    std::int64_t i = 0;
    {
      const Steps steps = madeSteps(c);
      for (int w = 0; w < c.warmUp; ++w) runStep(steps, i++);
      // Work the set-up left queued on other threads (a store's write that
      // finds its change already written) ends before the count starts:
      // every thread's instructions count.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      CALLGRIND_START_INSTRUMENTATION;
      CALLGRIND_ZERO_STATS;
      for (int n = 0; n < c.calls; ++n, ++i) {
        if (steps.prepare) {
          CALLGRIND_TOGGLE_COLLECT;
          steps.prepare(i);
          CALLGRIND_TOGGLE_COLLECT;
        }
        steps.call(i);
      }
      CALLGRIND_DUMP_STATS_AT(c.name.c_str());
      CALLGRIND_STOP_INSTRUMENTATION;
    }
    if (!gFailure.empty()) {
      std::fprintf(stderr, "carried_writes_bench: %s: %s\n", c.name.c_str(), gFailure.c_str());
      return 1;
    }
    std::printf("case %s %d %.2f\n", c.name.c_str(), c.calls, instructionLimit(c.guard));
    std::fflush(stdout);
  }
  return 0;
}

// ---- Peak resident size ----

int peakMemory(const std::vector<Case>& cases, std::string_view name) {
  for (const Case& c : cases) {
    if (c.name != name) continue;
    if (!c.peak) {
      std::fprintf(stderr, "carried_writes_bench: %s has no peak-memory measure\n", c.name.c_str());
      return 2;
    }
    {
      const Steps steps = madeSteps(c);
      for (std::int64_t i = 0; i < c.warmUp + c.calls; ++i) runStep(steps, i);
    }
    if (!gFailure.empty()) {
      std::fprintf(stderr, "carried_writes_bench: %s: %s\n", c.name.c_str(), gFailure.c_str());
      return 1;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak %s %ld %.2f\n", c.name.c_str(), usage.ru_maxrss, peakLimit(c.guard));
    return 0;
  }
  std::fprintf(stderr, "carried_writes_bench: no case named %.*s\n", static_cast<int>(name.size()), name.data());
  return 2;
}

// ---- Wall time (Google Benchmark) ----

void timeCase(benchmark::State& state, const Case& c) {
  gFailure.clear();
  const Steps steps = madeSteps(c);
  std::int64_t i = 0;
  for (int w = 0; w < c.warmUp; ++w) runStep(steps, i++);
  if (steps.prepare) {
    // Each call timed alone: the preparation between calls is left out.
    for (auto _ : state) {
      steps.prepare(i);
      const auto start = std::chrono::steady_clock::now();
      steps.call(i);
      const auto end = std::chrono::steady_clock::now();
      state.SetIterationTime(std::chrono::duration<double>(end - start).count());
      ++i;
    }
  } else {
    for (auto _ : state) steps.call(i++);
  }
  if (!gFailure.empty()) state.SkipWithError(gFailure.c_str());
}

void registerTimedCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    auto* bench = benchmark::RegisterBenchmark(("BM_Carried/" + c.name).c_str(),
                                               [&c](benchmark::State& state) { timeCase(state, c); });
    if (c.prepares) bench->UseManualTime();
    if (c.timedCalls > 0) bench->Iterations(c.timedCalls);
  }
}

struct ScratchFolder {
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-carried-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("carried_writes_bench: mkdtemp");
      std::exit(2);
    }
    gScratch = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(gScratch, ignored);
  }
};

}  // namespace

int main(int argc, char** argv) {
  enum class Mode { time, count, peak, list } mode = Mode::time;
  std::string only;
  std::string peakCase;
  // This program's own flags; the rest go to Google Benchmark.
  int kept = 1;
  for (int a = 1; a < argc; ++a) {
    const std::string_view arg = argv[a];
    if (arg == "--count-instructions") {
      mode = Mode::count;
    } else if (arg.starts_with("--only=")) {
      only = arg.substr(7);
    } else if (arg.starts_with("--peak-memory=")) {
      mode = Mode::peak;
      peakCase = arg.substr(14);
    } else if (arg == "--list-cases") {
      mode = Mode::list;
    } else {
      argv[kept++] = argv[a];
    }
  }
  argc = kept;

  const std::vector<Case> cases = makeCases();
  if (mode == Mode::list) {
    for (const Case& c : cases) {
      if (c.peak) {
        std::printf("%s %d %.2f %.2f\n", c.name.c_str(), c.calls, instructionLimit(c.guard), peakLimit(c.guard));
      } else {
        std::printf("%s %d %.2f -\n", c.name.c_str(), c.calls, instructionLimit(c.guard));
      }
    }
    return 0;
  }
  if (mode == Mode::count && !VANTREL_BENCH_CALLGRIND) {
    std::fprintf(stderr, "carried_writes_bench: built without valgrind/callgrind.h: no instruction counts\n");
    return 2;
  }

  const ScratchFolder scratch;
  // Every store, the standard one included, in the scratch folder.
  UserDefaults::setDirectoryForTesting(scratchFolder("defaults").string());
  int status = 0;
  if (mode == Mode::count) {
    status = countInstructions(cases, only);
  } else if (mode == Mode::peak) {
    status = peakMemory(cases, peakCase);
  } else {
    registerTimedCases(cases);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  // Nothing of the scratch folder's is written after this.
  UserDefaults::resetStandardUserDefaults();
  return status;
}
