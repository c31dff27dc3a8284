#include "vantrel/platform/foundation/defaults/user_defaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "tests/foundation/localization_test_support.h"
#include "tests/support/comma_locale.h"
#include "tests/support/spawn_self.h"
#include "vantrel/core/console.h"
#include "vantrel/core/console_loggers.h"
#include "vantrel/platform/posix/unique_fd.h"

namespace vantrel::user_defaults_test {
namespace {

using testing::readWholeFile;
using testing::TemporaryDirectory;
using testing::writeWholeFile;

// glibc's setlocale keeps the LOCPATH it was given in a block it never frees
// (44 bytes); LeakSanitizer must not charge that to the test.
class CommaLocale {
 public:
  CommaLocale() {
    LeakCheckPause pause;
    locale_.emplace();
  }
  ~CommaLocale() {
    LeakCheckPause pause;
    locale_.reset();
  }
  bool active() const { return locale_->active(); }

 private:
#if defined(__SANITIZE_ADDRESS__)
  using LeakCheckPause = __lsan::ScopedDisabler;
#else
  struct LeakCheckPause {
    LeakCheckPause() {}  // user-provided: an unused empty pause is not a warning
  };
#endif
  std::optional<testing::ScopedCommaDecimalLocale> locale_;
};

TEST(UserDefaultsTest, TypedValuesSurviveANewStore) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  const DefaultsValue::Date date{std::chrono::seconds(1'700'000'000) + std::chrono::microseconds(123456)};
  {
    auto defaults = UserDefaults::create("com.example.app");
    EXPECT_TRUE(defaults->set("text", "de"));
    EXPECT_TRUE(defaults->set("int", 42));
    EXPECT_TRUE(defaults->set("double", 2.0));
    EXPECT_TRUE(defaults->set("flag", true));
    EXPECT_TRUE(defaults->set("date", date));
    EXPECT_TRUE(defaults->set("data", DefaultsValue::Data{0, 1, 2, 255}));
    EXPECT_TRUE(defaults->set("list", std::vector<std::string>{"de", "en"}));
    EXPECT_TRUE(defaults->set("dict", DefaultsValue::Dictionary{{"a", 1}, {"b", "x"}}));
  }
  auto reread = UserDefaults::create("com.example.app");
  EXPECT_EQ(reread->stringForKey("text"), "de");
  EXPECT_EQ(reread->integerForKey("int"), 42);
  // 2.0 stays a double, 42 an integer.
  ASSERT_TRUE(reread->object("double"));
  EXPECT_NE(reread->object("double")->get<double>(), nullptr);
  EXPECT_NE(reread->object("int")->get<std::int64_t>(), nullptr);
  EXPECT_TRUE(reread->boolForKey("flag"));
  EXPECT_EQ(reread->dateForKey("date"), date);
  EXPECT_EQ(reread->dataForKey("data"), (DefaultsValue::Data{0, 1, 2, 255}));
  EXPECT_EQ(reread->stringArrayForKey("list"), (std::vector<std::string>{"de", "en"}));
  EXPECT_EQ(reread->object("dict"), DefaultsValue(DefaultsValue::Dictionary{{"a", 1}, {"b", "x"}}));
  EXPECT_EQ(reread->filePath(), (temp.path() / "com.example.app.json").string());
}

TEST(UserDefaultsTest, MissingAndMismatchedValues) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  auto defaults = UserDefaults::create("d");
  defaults->set("text", "x");
  defaults->set("mixed", DefaultsValue::Array{"a", 1});
  EXPECT_EQ(defaults->stringForKey("missing"), std::nullopt);
  EXPECT_EQ(defaults->integerForKey("missing"), 0);
  EXPECT_EQ(defaults->integerForKey("text"), 0);
  EXPECT_EQ(defaults->stringArrayForKey("mixed"), std::nullopt);
  EXPECT_TRUE(defaults->removeObject("text"));
  EXPECT_EQ(UserDefaults::create("d")->object("text"), std::nullopt);
}

TEST(UserDefaultsTest, ReadsFallThroughToTheGlobalDomain) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  UserDefaults::create("NSGlobalDomain")->set("AppleInterfaceStyle", "Dark");
  auto app = UserDefaults::create("app");
  EXPECT_EQ(app->stringForKey("AppleInterfaceStyle"), "Dark");
  app->set("AppleInterfaceStyle", "Light");
  EXPECT_EQ(app->stringForKey("AppleInterfaceStyle"), "Light");
  EXPECT_EQ(app->dictionaryRepresentation().size(), 1u);
}

TEST(UserDefaultsTest, TheSharedStoreFollowsTheTestDirectory) {
  TemporaryDirectory first;
  TemporaryDirectory second;
  {
    ScopedUserDefaultsDirectory scope(first.path().string());
    UserDefaults::standard()->set("where", "first");
    EXPECT_EQ(UserDefaults::directory(), first.path().string());
  }
  ScopedUserDefaultsDirectory scope(second.path().string());
  EXPECT_EQ(UserDefaults::standard()->stringForKey("where"), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(first.path() / (UserDefaults::standard()->domain() + ".json")));
}

TEST(UserDefaultsTest, WritesKeepChangesMadeThroughAnotherStore) {
  // Two stores of one domain stand for two processes: each has its own
  // copy, and only the file joins them.
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  auto mine = UserDefaults::create("shared");
  auto theirs = UserDefaults::create("shared");
  mine->set("mine", 1);
  theirs->set("theirs", 2);
  EXPECT_EQ(mine->object("theirs"), std::nullopt);  // not read yet
  mine->set("again", 3);
  EXPECT_TRUE(mine->synchronize());  // writes, then reads the file again
  EXPECT_EQ(mine->integerForKey("theirs"), 2);
  EXPECT_EQ(mine->integerForKey("mine"), 1);
  EXPECT_TRUE(theirs->synchronize());
  EXPECT_EQ(theirs->integerForKey("again"), 3);
}

TEST(UserDefaultsTest, ChangesAreReadableAtOnceAndOnDiskAfterSynchronize) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  auto defaults = UserDefaults::create("d");
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(defaults->set("k", i));
  EXPECT_EQ(defaults->integerForKey("k"), 99);
  EXPECT_TRUE(defaults->removeObject("gone"));
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(readWholeFile(temp.path() / "d.json"), "{\"k\":{\"type\":\"integer\",\"value\":99}}\n");
}

// The store writes "1.5" whatever the locale; it must read it back the same
// way, or the next write would count the file as damaged.
TEST(UserDefaultsTest, ValuesRoundTripUnderACommaDecimalLocale) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  CommaLocale comma;
  ASSERT_TRUE(comma.active());
  const DefaultsValue::Date date{std::chrono::milliseconds(1'700'000'000'250)};
  const std::vector<std::pair<std::string, DefaultsValue>> values = {
      {"half", 1.5},
      {"negative", -0.25},
      {"small", 1e-05},
      {"large", 1.5e300},
      {"whole", 3.0},
      {"infinite", std::numeric_limits<double>::infinity()},
      {"int", 42},
      {"flag", true},
      {"text", "1,5"},
      {"date", date},
      {"list", DefaultsValue::Array{2.75, "x"}},
      {"dict", DefaultsValue::Dictionary{{"ratio", 0.5}}},
  };
  auto writer = UserDefaults::create("locale");
  for (const auto& [key, value] : values) writer->set(key, value);
  EXPECT_TRUE(writer->synchronize());
  const std::string file = readWholeFile(temp.path() / "locale.json");
  EXPECT_NE(file.find("\"value\":1.5}"), std::string::npos) << file;
  ConsoleCapture capture;
  auto reader = UserDefaults::create("locale");
  for (const auto& [key, value] : values) EXPECT_EQ(reader->object(key), value) << key;
  // A change through the new store keeps every other value.
  reader->set("more", 0.125);
  EXPECT_TRUE(reader->synchronize());
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "locale.json.corrupt"));
  EXPECT_EQ(UserDefaults::create("locale")->dictionaryRepresentation().size(), values.size() + 1);
  EXPECT_EQ(capture.standardOutput(), "");
}

TEST(UserDefaultsTest, NotANumberIsStoredAndReadBack) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  UserDefaults::create("nan")->set("x", std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(UserDefaults::create("nan")->doubleForKey("x")));
}

TEST(UserDefaultsTest, AnUnreadableFileIsReportedAndKeptAside) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  const auto path = temp.path() / "bad.json";
  writeWholeFile(path, "{not json");
  ConsoleCapture capture;
  auto defaults = UserDefaults::create("bad");
  EXPECT_EQ(defaults->object("x"), std::nullopt);
  EXPECT_FALSE(defaults->synchronize());
  EXPECT_TRUE(defaults->set("x", 1));
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(readWholeFile(temp.path() / "bad.json.corrupt"), "{not json");
  EXPECT_EQ(UserDefaults::create("bad")->integerForKey("x"), 1);
  const std::string out = capture.standardOutput();
  EXPECT_NE(out.find("User defaults file \"" + path.string() + "\" cannot be read; its values are ignored"),
            std::string::npos);
  EXPECT_NE(out.find("kept as \"" + path.string() + ".corrupt\""), std::string::npos);
}

// A file damaged after the store read it: the next write keeps the damaged
// file under a name never used before and writes every value the store
// knows, not just the one change.
TEST(UserDefaultsTest, AFileDamagedLaterLosesNoValueTheStoreHasRead) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  const auto path = temp.path() / "app.json";
  auto defaults = UserDefaults::create("app");
  defaults->set("volume", 0.75);
  defaults->set("name", "me");
  ASSERT_TRUE(defaults->synchronize());
  writeWholeFile(temp.path() / "app.json.corrupt", "an older damaged file");
  ConsoleCapture capture;
  for (const std::string damage : {"{\"volume\":", "\x01\x02"}) {
    writeWholeFile(path, damage);
    EXPECT_FALSE(defaults->synchronize());         // cannot be read ...
    EXPECT_EQ(defaults->doubleForKey("volume"), 0.75);  // ... and nothing is forgotten
    defaults->set("count", 3);
    EXPECT_TRUE(defaults->synchronize());
    auto reread = UserDefaults::create("app");
    EXPECT_EQ(reread->doubleForKey("volume"), 0.75);
    EXPECT_EQ(reread->stringForKey("name"), "me");
    EXPECT_EQ(reread->integerForKey("count"), 3);
  }
  EXPECT_EQ(readWholeFile(temp.path() / "app.json.corrupt"), "an older damaged file");
  EXPECT_EQ(readWholeFile(temp.path() / "app.json.corrupt-2"), "{\"volume\":");
  EXPECT_EQ(readWholeFile(temp.path() / "app.json.corrupt-3"), "\x01\x02");
}

// The same when the write that meets the damaged file is one no store
// makes: a new store's write of the changes of a store let go of puts in
// place of the damaged file every value the domain's stores had read.
TEST(UserDefaultsTest, AWriteNoStoreMakesPutsWhatWasReadInPlaceOfADamagedFile) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  const auto path = temp.path() / "app.json";
  auto defaults = UserDefaults::create("app");
  defaults->set("volume", 0.75);
  defaults->set("name", "me");
  ASSERT_TRUE(defaults->synchronize());
  writeWholeFile(path, "{\"volume\":");
  ConsoleCapture capture;
  // The lock file a folder: the store's writes fail, and its change waits
  // with the domain once it is let go of.
  std::filesystem::remove(temp.path() / "app.json.lock");
  ASSERT_TRUE(std::filesystem::create_directory(temp.path() / "app.json.lock"));
  EXPECT_TRUE(defaults->set("count", 3));
  EXPECT_FALSE(defaults->synchronize());
  const std::weak_ptr<UserDefaults> letGo = defaults;
  defaults.reset();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!letGo.expired() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(letGo.expired());
  std::filesystem::remove(temp.path() / "app.json.lock");
  const auto made = UserDefaults::create("app");
  EXPECT_EQ(readWholeFile(path),
            "{\"count\":{\"type\":\"integer\",\"value\":3},\"name\":{\"type\":\"string\",\"value\":\"me\"},"
            "\"volume\":{\"type\":\"double\",\"value\":0.75}}\n");
  EXPECT_EQ(readWholeFile(temp.path() / "app.json.corrupt"), "{\"volume\":");
  EXPECT_EQ(made->doubleForKey("volume"), 0.75);
}

// Entries this version cannot read are kept, unchanged, through writes.
TEST(UserDefaultsTest, UnreadableEntriesAreKeptAndTheRestIsRead) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  const auto path = temp.path() / "mixed.json";
  writeWholeFile(path,
                 "{\"good\":{\"type\":\"integer\",\"value\":7},"
                 "\"future\":{\"type\":\"colour\",\"value\":[1,2,3]},"
                 "\"broken\":{\"type\":\"date\",\"value\":\"soon\"}}");
  ConsoleCapture capture;
  auto defaults = UserDefaults::create("mixed");
  EXPECT_EQ(defaults->integerForKey("good"), 7);
  EXPECT_EQ(defaults->object("future"), std::nullopt);
  defaults->set("broken", "fixed");
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(readWholeFile(path),
            "{\"broken\":{\"type\":\"string\",\"value\":\"fixed\"},"
            "\"future\":{\"type\":\"colour\",\"value\":[1,2,3]},"
            "\"good\":{\"type\":\"integer\",\"value\":7}}\n");
  EXPECT_NE(capture.standardOutput().find("User defaults file \"" + path.string() +
                                          "\": entries that cannot be read are kept unchanged: broken, future"),
            std::string::npos);
}

TEST(UserDefaultsTest, AFailedWriteIsReportedAndTheValueStaysReadable) {
  TemporaryDirectory temp;
  // A file where the folder should be: the folder cannot be made.
  writeWholeFile(temp.path() / "blocked", "");
  ScopedUserDefaultsDirectory scope((temp.path() / "blocked" / "defaults").string());
  ConsoleCapture capture;
  auto defaults = UserDefaults::create("d");
  EXPECT_TRUE(defaults->set("k", "v"));
  EXPECT_FALSE(defaults->synchronize());
  EXPECT_EQ(defaults->stringForKey("k"), "v");
  EXPECT_NE(capture.standardOutput().find("Couldn't save user defaults to"), std::string::npos);
}

// Another holder of "<file>.lock": its own open file description, which an
// flock of the store's descriptor waits for as it would for another
// process's.
posix::UniqueFd holdLock(const std::string& file) {
  posix::UniqueFd fd(::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  EXPECT_TRUE(fd);
  EXPECT_EQ(::flock(fd.get(), LOCK_EX), 0);
  return fd;
}

TEST(UserDefaultsTest, ALockHeldElsewhereFailsTheWriteWithinTheBoundAndALaterOneWritesAll) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  auto defaults = UserDefaults::create("locked");
  posix::UniqueFd holder = holdLock(defaults->filePath());
  {
    ConsoleCapture capture;
    EXPECT_TRUE(defaults->set("a", 1));
    EXPECT_TRUE(defaults->set("b", "two"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(defaults->synchronize());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, UserDefaults::kFileLockWaitBound);
    EXPECT_LT(waited, UserDefaults::kFileLockWaitBound + std::chrono::seconds(3));
    // The write `set` queued may hold the domain's turn meanwhile: the call
    // then gives up first, and that write says why once its own bound
    // passes, which on a loaded machine may come a little later.
    const std::string expected = "Couldn't save user defaults to \"" + defaults->filePath() + "\": \"" +
                                 defaults->filePath() + ".lock\" stayed locked by another process";
    const auto said = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (capture.standardOutput().find(expected) == std::string::npos && std::chrono::steady_clock::now() < said) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_NE(capture.standardOutput().find(expected), std::string::npos) << capture.standardOutput();
  }
  EXPECT_FALSE(std::filesystem::exists(defaults->filePath()));
  EXPECT_EQ(defaults->integerForKey("a"), 1);
  EXPECT_TRUE(defaults->removeObject("b"));
  EXPECT_TRUE(defaults->set("c", true));

  holder.reset();
  EXPECT_TRUE(defaults->synchronize());
  EXPECT_EQ(readWholeFile(defaults->filePath()),
            "{\"a\":{\"type\":\"integer\",\"value\":1},\"c\":{\"type\":\"bool\",\"value\":true}}\n");
}

// What one round of the next test cost: stores of one domain made, changed
// and let go of while the write queue is held busy, in a folder that can
// never be made.
struct FloodRound {
  std::size_t stores = 0;
  std::size_t lines = 0;         // message lines naming the unwritable folder
  std::size_t failedWrites = 0;  // of those, the failed writes of the domain's file
  std::size_t writtenEarly = 0;  // stores let go of before the last was made
  double loopSeconds = 0;        // this thread's processor time making, changing and letting go of the stores
  double allSeconds = 0;         // the process's, from the first store made to the last queued write's end
  [[nodiscard]] double perStore(double figure) const { return figure / static_cast<double>(stores); }
  [[nodiscard]] std::string figures() const {
    return std::to_string(stores) + " stores: " + std::to_string(lines) + " lines, " + std::to_string(failedWrites) +
           " failed writes, " + std::to_string(loopSeconds) + " s making them, " + std::to_string(allSeconds) +
           " s in all, " + std::to_string(writtenEarly) + " written before the last was made";
  }
};

double cpuSeconds(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The lines of `text` that hold `part`.
std::vector<std::string_view> linesHolding(std::string_view text, std::string_view part) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (text.substr(start, end - start).find(part) != std::string_view::npos) {
      lines.push_back(text.substr(start, end + 1 - start));
    }
    start = end + 1;
  }
  return lines;
}

bool waitFor(std::chrono::seconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

// A line `qlog.error` prints.
std::string errorLine(const std::string& text) {
  return std::string(QLog::ESCAPE) + "fg255,0,0;" + text + std::string(QLog::RESET) + "\n";
}

// `stores` stores of the domain "flooded", each setting one of ten keys and
// let go of at once, in a folder under a regular file, while the one write
// queue is held busy: stores of other domains, in a folder that can be
// written, wait there one after the other for their lock files, which this
// test holds. So every store's queued write is still waiting when the last
// store is made, as on a loaded processor whose write queue does not keep
// up. Then the lock files are let go of and the queue runs every write.
// The next new store of the domain tries once more, in one write; and once
// the folder can be made, the next write brings every key's newest value
// to the file.
FloodRound floodRound(const std::filesystem::path& root, std::size_t stores) {
  FloodRound round;
  round.stores = stores;
  const std::string tag = std::to_string(stores);
  const auto blockedFile = root / ("blocked" + tag);
  writeWholeFile(blockedFile, "");
  const std::string unwritable = (blockedFile / "defaults").string();
  const std::string file = unwritable + "/flooded.json";
  const std::string failedWrite = errorLine("Couldn't save user defaults to \"" + file + "\":Not a directory");
  const auto writableFolder = root / ("writable" + tag);
  std::filesystem::create_directory(writableFolder);
  ScopedUserDefaultsDirectory writable(writableFolder.string());
  // Each holds the queue for at most its bound (5 s): 60 of them, 300 s.
  constexpr int kBlockers = 60;
  std::vector<std::shared_ptr<UserDefaults>> blockers;
  std::vector<posix::UniqueFd> holders;
  for (int k = 0; k < kBlockers; ++k) {
    blockers.push_back(UserDefaults::create("blocker" + std::to_string(k)));
    holders.push_back(holdLock(blockers.back()->filePath()));
  }
  ScopedUserDefaultsDirectory scope(unwritable);
  for (const auto& blocker : blockers) EXPECT_TRUE(blocker->set("held", 1));
  {
    ConsoleCapture capture;
    std::vector<std::weak_ptr<UserDefaults>> letGo;
    const double start = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double loopStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    for (std::size_t i = 0; i < stores; ++i) {
      auto store = UserDefaults::create("flooded");
      EXPECT_TRUE(store->set("key" + std::to_string(i % 10), static_cast<int>(i)));
      letGo.push_back(store);
    }
    round.loopSeconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - loopStart;
    const auto written = [&letGo] {
      return static_cast<std::size_t>(
          std::count_if(letGo.begin(), letGo.end(), [](const auto& store) { return store.expired(); }));
    };
    round.writtenEarly = written();
    holders.clear();
    EXPECT_TRUE(waitFor(std::chrono::seconds(300), [&] { return written() == stores; }))
        << "the let-go stores' queued writes did not end";
    // The queue is serial: once a write queued now has reached its file,
    // every block queued before it has ended.
    EXPECT_TRUE(blockers[0]->set("probe", 1));
    EXPECT_TRUE(waitFor(std::chrono::seconds(300), [&] {
      return readWholeFile(blockers[0]->filePath()).find("\"probe\"") != std::string::npos;
    })) << "the write queue did not end";
    round.allSeconds = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
    const std::string said = capture.standardOutput();
    round.lines = linesHolding(said, unwritable).size();
    const auto failed = linesHolding(said, "Couldn't save user defaults to \"" + file + "\"");
    round.failedWrites = failed.size();
    // Every failed write says the same, byte for byte.
    const auto other =
        std::find_if(failed.begin(), failed.end(), [&](std::string_view line) { return line != failedWrite; });
    EXPECT_EQ(other == failed.end() ? std::string_view(failedWrite) : *other, failedWrite);
  }
  {
    // The changes of all the stores let go of, in one write and one
    // message; then the new store reads its file and the global domain's.
    ConsoleCapture capture;
    (void)UserDefaults::create("flooded");
    EXPECT_EQ(capture.standardOutput(),
              failedWrite +
                  errorLine("User defaults file \"" + unwritable + "/NSGlobalDomain.json\" cannot be read; its "
                            "values are ignored") +
                  errorLine("User defaults file \"" + file + "\" cannot be read; its values are ignored"));
  }
  // Nothing was lost: once the folder can be made, the next write of the
  // domain writes every key's newest change.
  std::filesystem::remove(blockedFile);
  std::string expected = "{";
  for (std::size_t key = 0; key < 10; ++key) {
    expected += std::string(key ? "," : "") + "\"key" + std::to_string(key) + "\":{\"type\":\"integer\",\"value\":" +
                std::to_string(stores - 10 + key) + "}";
  }
  const auto reader = UserDefaults::create("flooded");
  EXPECT_EQ(readWholeFile(file), expected + "}\n");
  EXPECT_EQ(reader->integerForKey("key9"), static_cast<std::int64_t>(stores - 1));
  return round;
}

// In a folder that can never be written, stores let go of while their
// writes are still queued (the write queue of a loaded processor) cost the
// same each, in messages and in time, for 100 stores and for 1,000: each
// store's failed write is said once, and a later write of the domain
// writes the pending changes of all of them together, in one attempt and
// one message. Processor time, not wall time, and a generous ratio: a
// loaded machine takes the processor away, not the work.
TEST(UserDefaultsTest, StoresLetGoOfWhileTheirWritesAreQueuedCostTheSameEachInAFolderThatCannotBeWritten) {
  TemporaryDirectory temp;
  const FloodRound small = floodRound(temp.path(), 100);
  const FloodRound large = floodRound(temp.path(), 1000);
  SCOPED_TRACE(small.figures() + "; " + large.figures());
  RecordProperty("figures", small.figures() + "; " + large.figures());
  for (const FloodRound* round : {&small, &large}) {
    EXPECT_EQ(round->writtenEarly, 0u) << "the write queue did not stay busy while the stores were made";
    // Each store's own queued write, and the write of the others' changes
    // made with each new store.
    EXPECT_LE(round->failedWrites, 2 * round->stores + 2);
    // Those, and each store's reading of its file and the global domain's.
    EXPECT_LE(round->lines, 4 * round->stores + 4);
  }
  EXPECT_LE(large.perStore(static_cast<double>(large.lines)), small.perStore(static_cast<double>(small.lines)) + 0.05);
  EXPECT_LT(large.perStore(large.loopSeconds), 3 * small.perStore(small.loopSeconds));
  EXPECT_LT(large.perStore(large.allSeconds), 3 * small.perStore(small.allSeconds));
}

// Another holder of the lock file past the bound, and three stores of the
// domain with changes, whose queued writes wait for it in turn (each
// holding the domain's write lock meanwhile): `create`, `standard()` and
// `synchronize()`, made at once so that the test waits one bound, each
// give up within the bound (one limit for the whole call, the wait for the
// write lock included). Once the lock is let go of, every change reaches
// the file.
TEST(UserDefaultsTest, ABusyDomainIsWaitedForOnlyWithinTheBoundOfEachCall) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  const std::string domain = UserDefaults::standard()->domain();
  UserDefaults::resetStandardUserDefaults();  // made again by the call below
  const std::string path = (temp.path() / (domain + ".json")).string();
  posix::UniqueFd holder = holdLock(path);
  ConsoleCapture capture;
  // Made first: a store made later waits for the others' changes.
  const std::vector<std::shared_ptr<UserDefaults>> stores = {
      UserDefaults::create(domain), UserDefaults::create(domain), UserDefaults::create(domain)};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(stores[static_cast<std::size_t>(i)]->set("store" + std::to_string(i), i));
  std::shared_ptr<UserDefaults> made;
  std::shared_ptr<UserDefaults> standard;
  bool synchronized = true;
  struct Call {
    const char* name;
    std::function<void()> run;
  };
  const Call calls[] = {
      {"create", [&] { made = UserDefaults::create(domain); }},
      {"standard()", [&] { standard = UserDefaults::standard(); }},
      {"synchronize()", [&] { synchronized = stores[0]->synchronize(); }},
  };
  std::vector<std::chrono::steady_clock::duration> took(std::size(calls));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    threads.emplace_back([&, i] {
      const auto start = std::chrono::steady_clock::now();
      calls[i].run();
      took[i] = std::chrono::steady_clock::now() - start;
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < std::size(calls); ++i) {
    EXPECT_LT(took[i], UserDefaults::kFileLockWaitBound + std::chrono::seconds(2)) << calls[i].name;
  }
  EXPECT_FALSE(synchronized);
  EXPECT_NE(capture.standardOutput().find("Couldn't save user defaults to \"" + path + "\""), std::string::npos);
  ASSERT_TRUE(made && standard);
  EXPECT_TRUE(made->set("made", 3));
  EXPECT_TRUE(standard->set("standard", 4));

  holder.reset();
  EXPECT_TRUE(made->synchronize());  // writes the other stores' changes too
  EXPECT_EQ(readWholeFile(path),
            "{\"made\":{\"type\":\"integer\",\"value\":3},"
            "\"standard\":{\"type\":\"integer\",\"value\":4},"
            "\"store0\":{\"type\":\"integer\",\"value\":0},"
            "\"store1\":{\"type\":\"integer\",\"value\":1},"
            "\"store2\":{\"type\":\"integer\",\"value\":2}}\n");
}

// Two stores of one domain in one process, each holding its own values:
// whichever of them synchronizes first, the change the process made last
// is what the file and, once each has read the file, both stores hold.
TEST(UserDefaultsTest, TheChangeMadeLastWinsAcrossStoresOfOneDomain) {
  enum class Store { made, standard };
  struct Case {
    const char* name;
    Store first;      // sets k = 1
    Store second;     // then sets k = 2, or removes k
    bool removes;
    bool secondSynchronizesFirst;
  };
  const Case cases[] = {
      {"two stores made; the first setter synchronizes first", Store::made, Store::made, false, false},
      {"two stores made; the last setter synchronizes first", Store::made, Store::made, false, true},
      {"standard() first, a store made with its domain last", Store::standard, Store::made, false, false},
      {"a store made with standard()'s domain first, standard() last", Store::made, Store::standard, false, false},
      {"standard() last, and synchronizes first", Store::made, Store::standard, false, true},
      {"the last change removes the key", Store::made, Store::made, true, false},
      {"standard() removes the key last, and synchronizes first", Store::made, Store::standard, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory temp;
    ScopedUserDefaultsDirectory scope(temp.path().string());
    const std::string domain = UserDefaults::standard()->domain();
    const auto path = temp.path() / (domain + ".json");
    writeWholeFile(path, "{\"k\":{\"type\":\"integer\",\"value\":0}}");
    UserDefaults::resetStandardUserDefaults();  // made again below, after the file
    const auto storeOf = [&](Store kind) {
      return kind == Store::standard ? UserDefaults::standard() : UserDefaults::create(domain);
    };
    const auto x = storeOf(c.first);
    const auto y = storeOf(c.second);
    ASSERT_NE(x, y);
    for (int round = 0; round < 3; ++round) {
      EXPECT_TRUE(x->set("k", 1));
      EXPECT_TRUE(c.removes ? y->removeObject("k") : y->set("k", 2));
      const auto& [early, late] = c.secondSynchronizesFirst ? std::pair(y, x) : std::pair(x, y);
      EXPECT_TRUE(early->synchronize());
      EXPECT_TRUE(late->synchronize());
      const auto held = [](const std::shared_ptr<UserDefaults>& store) {
        const auto value = store->object("k");
        return value ? value->description() : "absent";
      };
      EXPECT_EQ(readWholeFile(path), c.removes ? "{}\n" : "{\"k\":{\"type\":\"integer\",\"value\":2}}\n");
      EXPECT_EQ(held(x), c.removes ? "absent" : "2") << "round " << round;
      EXPECT_EQ(held(y), c.removes ? "absent" : "2") << "round " << round;
    }
  }
}

// synchronize() answers false when a write it relies on failed: that of
// another store of the domain, or of the global domain, not only its own.
// The failed changes stay pending, and a later synchronize writes them.
// The lock file made a folder fails a write at once; another holder of
// the lock fails it after `kFileLockWaitBound` (the one case that waits).
TEST(UserDefaultsTest, SynchronizeAnswersFalseWhenAWriteItReliesOnFailed) {
  struct Case {
    const char* name;
    const char* writer;  // the domain of the store whose write fails
    bool lockHeld;       // else the lock file is a folder
  };
  const Case cases[] = {
      {"another store of the domain", "app", false},
      {"a store of the global domain", "NSGlobalDomain", false},
      {"another store of the domain, while another holder has the lock", "app", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory temp;
    ScopedUserDefaultsDirectory scope(temp.path().string());
    const auto synchronizing = UserDefaults::create("app");
    const auto writer = UserDefaults::create(c.writer);
    const std::string lockPath = writer->filePath() + ".lock";
    posix::UniqueFd holder;
    if (c.lockHeld) {
      holder = holdLock(writer->filePath());
    } else {
      std::filesystem::create_directory(lockPath);
    }
    {
      ConsoleCapture capture;
      EXPECT_TRUE(writer->set("written", 7));
      const auto start = std::chrono::steady_clock::now();
      EXPECT_FALSE(synchronizing->synchronize());
      EXPECT_LT(std::chrono::steady_clock::now() - start, UserDefaults::kFileLockWaitBound + std::chrono::seconds(3));
      EXPECT_NE(capture.standardOutput().find("Couldn't save user defaults to \"" + writer->filePath() + "\""),
                std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(writer->filePath()));
    if (c.lockHeld) {
      holder.reset();
    } else {
      std::filesystem::remove(lockPath);
    }
    EXPECT_TRUE(synchronizing->synchronize());
    EXPECT_EQ(readWholeFile(writer->filePath()), "{\"written\":{\"type\":\"integer\",\"value\":7}}\n");
    EXPECT_EQ(synchronizing->integerForKey("written"), 7);
  }
}

constexpr const char* kExitChildVariable = "VANTREL_DEFAULTS_EXIT_CHILD";

// Runs only inside the child process of the next test: sets a value in the
// shared store and ends, leaving its write to the exit hook.
TEST(UserDefaultsTest, ExitChildSetsAndEnds) {
  const char* directory = std::getenv(kExitChildVariable);
  if (directory == nullptr) GTEST_SKIP() << "runs as a child process only";
  UserDefaults::setDirectoryForTesting(directory);
  EXPECT_TRUE(UserDefaults::standard()->set("k", 1));
}

// A program that sets defaults and ends while another process holds the
// lock ends within the exit bound, and says that its values were not saved.
TEST(UserDefaultsTest, AtExitALockHeldElsewhereIsWaitedForOnlyWithinTheExitBound) {
  if (std::getenv(kExitChildVariable) != nullptr) GTEST_SKIP() << "not inside a child";
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  const std::string file = UserDefaults::standard()->filePath();  // the child's, of the same program
  posix::UniqueFd holder = holdLock(file);

  const std::string output = (temp.path() / "child.out").string();
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = testing::spawnThisProgram("UserDefaultsTest.ExitChildSetsAndEnds",
                                              std::string(kExitChildVariable) + "=" + temp.path().string(), output);
  ASSERT_GT(pid, 0);

  // Polled with a limit of its own, so a child that waits for the lock
  // cannot hang the test: it is let go and reported.
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
    ::usleep(20'000);
  }
  const auto took = std::chrono::steady_clock::now() - start;
  if (ended == 0) {
    holder.reset();
    ::waitpid(pid, &status, 0);
  }
  ASSERT_EQ(ended, pid) << "the child still waited after 30 s";
  EXPECT_LT(took, UserDefaults::kExitWriteBound + std::chrono::seconds(5));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  const std::string said = readWholeFile(output);
  const bool reported = said.find("User defaults for \"" + file + "\" not saved at exit") != std::string::npos ||
                        said.find("Couldn't save user defaults to \"" + file + "\"") != std::string::npos;
  EXPECT_TRUE(reported) << said;
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(UserDefaultsTest, DomainsBecomeSafeFileNames) {
  TemporaryDirectory temp;
  ScopedUserDefaultsDirectory scope(temp.path().string());
  EXPECT_EQ(UserDefaults::create("../evil/x")->filePath(), (temp.path() / "_.._evil_x.json").string());
  EXPECT_EQ(UserDefaults::create("")->filePath(), (temp.path() / "_.json").string());
}

}  // namespace
}  // namespace vantrel::user_defaults_test
