#include "vantrel/platform/foundation/defaults/user_defaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "vantrel/core/console_loggers.h"
#include "vantrel/core/date_text.h"
#include "vantrel/core/deadline.h"
#include "vantrel/core/describe.h"
#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/core/first_use.h"
#include "vantrel/core/number_text.h"
#include "vantrel/json/json.h"
#include "vantrel/json/json_writer.h"
#include "vantrel/platform/dispatch/dispatch_queue.h"
#include "vantrel/platform/posix/lock_file.h"
#include "vantrel/platform/posix/read_file.h"
#include "vantrel/platform/posix/replace_file.h"
#include "vantrel/platform/posix/unique_fd.h"
#include "vantrel/platform/foundation/files/file_manager.h"
#include "vantrel/platform/foundation/files/folders.h"
#include "vantrel/platform/foundation/bundles/main_bundle.h"
#include "vantrel/platform/foundation/defaults/internal/defaults_file.h"

namespace vantrel {


// ---- Values ---------------------------------------------------------------

DefaultsValue::DefaultsValue(const std::vector<std::string>& texts) : storage_(Array(texts.begin(), texts.end())) {}

std::string DefaultsValue::description() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, Date>) {
          return dateTimeOffsetText(v, TimeZoneChoice::utc);
        } else if constexpr (std::is_same_v<T, Data>) {
          return fmt::format("{{length = {}}}", v.size());
        } else if constexpr (std::is_same_v<T, Array>) {
          std::string out = "[";
          for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + v[i].description();
          return out + "]";
        } else if constexpr (std::is_same_v<T, Dictionary>) {
          if (v.empty()) return "[:]";
          std::string out = "[";
          bool first = true;
          for (const auto& [key, value] : v) {
            out += (first ? "" : ", ") + key + ": " + value.description();
            first = false;
          }
          return out + "]";
        } else {
          return describe(v);
        }
      },
      storage_);
}

// ---- Envelopes ------------------------------------------------------------

namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encoded(const DefaultsValue::Data& data) {
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const unsigned n = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += kBase64[(n >> 6) & 63];
    out += kBase64[n & 63];
  }
  if (i + 1 == data.size()) {
    const unsigned n = data[i] << 16;
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == data.size()) {
    const unsigned n = (data[i] << 16) | (data[i + 1] << 8);
    out += kBase64[(n >> 18) & 63];
    out += kBase64[(n >> 12) & 63];
    out += kBase64[(n >> 6) & 63];
    out += '=';
  }
  return out;
}

std::optional<DefaultsValue::Data> base64Decoded(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  DefaultsValue::Data out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    unsigned n = 0;
    int padding = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      n <<= 6;
      if (c == '=' && i + 4 == text.size() && j >= 2) {
        ++padding;
        continue;
      }
      if (padding) return std::nullopt;
      const auto at = kBase64.find(c);
      if (at == std::string_view::npos) return std::nullopt;
      n |= static_cast<unsigned>(at);
    }
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (padding < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (padding < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

PlatformValue envelope(const DefaultsValue& value) {
  JsonDictionary object;
  const auto put = [&object](const char* type, PlatformValue v) {
    object.insertOrAssign("type", type);
    object.insertOrAssign("value", std::move(v));
  };
  std::visit(
      [&put](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
          put("string", v);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          put("integer", v);
        } else if constexpr (std::is_same_v<T, double>) {
          // JSON has no NaN or infinity: those go as text ("nan", "-inf").
          put("double", std::isfinite(v) ? PlatformValue(v) : PlatformValue(doubleText(v)));
        } else if constexpr (std::is_same_v<T, bool>) {
          put("bool", v);
        } else if constexpr (std::is_same_v<T, DefaultsValue::Date>) {
          put("date", static_cast<std::int64_t>(
                          std::chrono::duration_cast<std::chrono::nanoseconds>(v.time_since_epoch()).count()));
        } else if constexpr (std::is_same_v<T, DefaultsValue::Data>) {
          put("data", base64Encoded(v));
        } else if constexpr (std::is_same_v<T, DefaultsValue::Array>) {
          PlatformValue::Array array;
          array.reserve(v.size());
          for (const DefaultsValue& element : v) array.push_back(envelope(element));
          put("array", std::move(array));
        } else {
          JsonDictionary members;
          for (const auto& [key, member] : v) members.insertOrAssign(key, envelope(member));
          put("dictionary", std::move(members));
        }
      },
      value.storage());
  return PlatformValue(std::move(object));
}

std::optional<DefaultsValue> unwrap(const PlatformValue& node, int depth = 0) {
  if (depth > 200) return std::nullopt;  // kMaxValueNesting
  const JsonDictionary* object = node.dictionary();
  if (!object || object->size() != 2) return std::nullopt;
  const PlatformValue* type = object->find("type");
  const PlatformValue* value = object->find("value");
  if (!type || !value) return std::nullopt;
  const JsonText* name = type->text();
  if (!name) return std::nullopt;
  const JsonNumber* number = value->number();
  if (number && number->isBool()) number = nullptr;  // only "bool" takes true and false
  if (*name == "string") {
    if (const JsonText* s = value->text()) return DefaultsValue(s->str());
  } else if (*name == "integer") {
    if (number && number->kind() == JsonNumber::Kind::signedInteger) return DefaultsValue(*number->exactly<std::int64_t>());
  } else if (*name == "double") {
    if (number && number->isFinite()) return DefaultsValue(number->doubleValue());
    if (const JsonText* s = value->text()) {
      if (auto d = parseDouble(*s); d && !std::isfinite(*d)) return DefaultsValue(*d);
    }
  } else if (*name == "bool") {
    if (const JsonNumber* flag = value->number(); flag && flag->isBool()) return DefaultsValue(flag->boolValue());
  } else if (*name == "date") {
    if (number && number->kind() == JsonNumber::Kind::signedInteger) {
      return DefaultsValue(DefaultsValue::Date(std::chrono::duration_cast<DefaultsValue::Date::duration>(
          std::chrono::nanoseconds(*number->exactly<std::int64_t>()))));
    }
  } else if (*name == "data") {
    if (const JsonText* s = value->text()) {
      if (auto data = base64Decoded(*s)) return DefaultsValue(std::move(*data));
    }
  } else if (*name == "array") {
    if (const PlatformValue::Array* a = value->array()) {
      DefaultsValue::Array array;
      for (const PlatformValue& element : *a) {
        auto item = unwrap(element, depth + 1);
        if (!item) return std::nullopt;
        array.push_back(std::move(*item));
      }
      return DefaultsValue(std::move(array));
    }
  } else if (*name == "dictionary") {
    if (const JsonDictionary* o = value->dictionary()) {
      DefaultsValue::Dictionary dictionary;
      for (const auto& [key, member] : *o) {
        auto item = unwrap(member, depth + 1);
        if (!item) return std::nullopt;
        dictionary.insert_or_assign(key.str(), std::move(*item));
      }
      return DefaultsValue(std::move(dictionary));
    }
  }
  return std::nullopt;
}

// Values nested deeper than this would not read back (each level is an
// envelope of two JSON levels, within the reader's bound).
constexpr int kMaxValueNesting = 200;

int nestingDepth(const DefaultsValue& value, int depth = 0) {
  if (depth > kMaxValueNesting) return depth;
  int deepest = depth;
  if (const auto* array = value.get<DefaultsValue::Array>()) {
    for (const DefaultsValue& element : *array) deepest = std::max(deepest, nestingDepth(element, depth + 1));
  } else if (const auto* dictionary = value.get<DefaultsValue::Dictionary>()) {
    for (const auto& [key, member] : *dictionary) deepest = std::max(deepest, nestingDepth(member, depth + 1));
  }
  return deepest;
}

using Values = foundation_internal::DefaultsValues;

enum class ReadOutcome { missing, ok, unreadable };

}  // namespace

std::optional<foundation_internal::DefaultsEntries> foundation_internal::readDefaultsEntries(std::string_view text) {
  PlatformValue root;
  try {
    root = Json::fromData(text, JsonReadingOptions{}).managedJsonObject();
  } catch (const JsonReadError&) {
    return std::nullopt;
  }
  const JsonDictionary* object = root.dictionary();
  if (!object) return std::nullopt;
  DefaultsEntries entries;
  for (const auto& [key, node] : *object) {
    if (auto value = unwrap(node)) {
      entries.values.insert_or_assign(key.str(), std::move(*value));
    } else {
      entries.kept.insert_or_assign(key.str(), node);
    }
  }
  return entries;
}

std::string foundation_internal::defaultsFileText(const DefaultsValues& values,
                                                  const std::map<std::string, PlatformValue>& kept) {
  JsonDictionary object;
  for (const auto& [key, node] : kept) object.insertOrAssign(key, node);
  for (const auto& [key, value] : values) object.insertOrAssign(key, envelope(value));
  // Every number here is finite and the nesting is that of a file this
  // reader accepted, so the writer has nothing to refuse.
  return JsonWriter(std::nullopt).string(PlatformValue(std::move(object)));
}

struct foundation_internal::DefaultsFileContents {
  ReadOutcome outcome = ReadOutcome::missing;
  Values values;
  std::map<std::string, PlatformValue> kept;  // entries that are no valid envelope, as read
};

namespace {

// Reads a domain file. A file that is not a JSON object is unreadable as a
// whole; in an object, entries that are no valid envelope are kept aside as
// they are, so what can be read is read and what cannot is not lost.
foundation_internal::DefaultsFileContents readFile(const std::string& path) {
  foundation_internal::DefaultsFileContents contents;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    contents.outcome = errno == ENOENT ? ReadOutcome::missing : ReadOutcome::unreadable;
    return contents;
  }
  contents.outcome = ReadOutcome::unreadable;
  std::string text;
  if (posix::readFile(path, text)) return contents;
  auto entries = foundation_internal::readDefaultsEntries(text);
  if (!entries) return contents;
  contents.values = std::move(entries->values);
  contents.kept = std::move(entries->kept);
  contents.outcome = ReadOutcome::ok;
  return contents;
}

std::string serialize(const Values& values, const std::map<std::string, PlatformValue>& kept) {
  return foundation_internal::defaultsFileText(values, kept);
}

std::string safeDomain(std::string_view domain) {
  std::string out(domain);
  for (char& c : out) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (out.empty() || out[0] == '.') out.insert(0, "_");
  return out;
}

std::string executableName() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "vantrel";
  const std::string path(buffer, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- What each process holds ----------------------------------------------

// The part of an object (a store, the shared settings) that one process
// uses, behind a lock of its own. A forked child has a copy of its
// parent's part, whose lock a thread of the parent's (which the child does
// not have) may have held at the fork, in the middle of a change. The
// child's first call makes a part of its own, which no thread of the
// parent ever locked, with the data the parent's part showed at the fork
// (its `carried`, read with no lock): whole, whatever a thread of the
// parent was doing then (a change under way may be missing). The parents'
// parts stay as the fork left them, kept (`keepParents`), never used
// again nor destroyed.
struct ProcessPart {
  explicit ProcessPart(std::uint64_t generation) : generation(generation) {}
  const std::uint64_t generation;  // `forkGeneration()` of the process that made it
  std::mutex mutex;                // the derived part's data; one process's
};

// This process's part in `current`. A forked child's first call makes it,
// with the parent's data, then `prepare(own)`, before another thread can
// see it; it waits for no lock of the parent's.
template <class Part, class Prepare>
Part& processPart(std::atomic<Part*>& current, Prepare&& prepare) {
  const std::uint64_t generation = forkGeneration();
  Part* seen = current.load(std::memory_order_acquire);
  if (seen->generation == generation) [[likely]] return *seen;
  auto own = std::make_unique<Part>(generation, seen->carried.shown());
  prepare(*own);
  while (!current.compare_exchange_weak(seen, own.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
    if (seen->generation == generation) return *seen;  // another thread was first
  }
  keepParents(std::unique_ptr<Part>(seen));
  return *own.release();
}

// Ends an object's use of its parts: its own is destroyed, a parent's
// (an object this child never used) is kept as it is.
template <class Part>
void dropProcessPart(std::atomic<Part*>& current) {
  Part* part = current.load(std::memory_order_acquire);
  if (part->generation == forkGeneration()) {
    delete part;
  } else {
    keepParents(std::unique_ptr<Part>(part));
  }
}

// The shared store, per process: a forked child goes on with its parent's.
struct SharedPart : ProcessPart {
  explicit SharedPart(std::uint64_t generation) : ProcessPart(generation) {}
  SharedPart(std::uint64_t generation, const std::shared_ptr<UserDefaults>& parents)
      : ProcessPart(generation), carried(parents) {}
  Carried<std::shared_ptr<UserDefaults>> carried;  // the standard store, once made
};

SharedPart& shared() {
  // Used by exit-time code; never destroyed.
  static constinit FirstUse<std::atomic<SharedPart*>> current;
  return processPart(current.get([] { return new SharedPart(forkGeneration()); }), [](SharedPart&) {});
}

// The folder tests chose (nullopt: the usual one), read without a lock: a
// forked child goes on with its parent's, whatever a thread of the parent
// was doing at the fork (a child that lost it would read and write the
// user's own files instead, and no write would fail). Each choice is made
// whole before it is published and never destroyed (a reader may still be
// copying an older one); each points to the one before, so all stay
// reachable.
struct DirectoryChoice {
  std::optional<std::string> path;
  const DirectoryChoice* previous = nullptr;
};

constinit std::atomic<const DirectoryChoice*> gDirectoryChoice{nullptr};

std::optional<std::string> chosenDirectory() {
  const DirectoryChoice* choice = gDirectoryChoice.load(std::memory_order_acquire);
  return choice ? choice->path : std::nullopt;
}

void chooseDirectory(std::optional<std::string> path) {
  auto* choice = new DirectoryChoice{std::move(path), gDirectoryChoice.load(std::memory_order_relaxed)};
  while (!gDirectoryChoice.compare_exchange_weak(choice->previous, choice, std::memory_order_acq_rel,
                                                 std::memory_order_relaxed)) {
  }
}

// Whether a store was let go of (its changes still waiting then are
// "orphaned": no store of theirs will ask for them again).
struct StoreLife {
  std::atomic<bool> letGo{false};
};

// A change made in memory, numbered in the order the process made it. The
// store that made it and its domain each hold it until it is written; the
// value is shared, not copied.
struct Change {
  std::shared_ptr<const std::optional<DefaultsValue>> value;  // nullopt: removed
  std::uint64_t order = 0;
  std::shared_ptr<const StoreLife> store;  // the store that made it
};
using Changes = std::map<std::string, Change, std::less<>>;
using Written = std::map<std::string, std::uint64_t, std::less<>>;

// A domain file's entries as read or written. Never changed once made, so
// the domain and its store share them, and so do both copies of what the
// store holds for a forked child: reading the file back after a write
// copies nothing.
using FileValues = std::shared_ptr<const foundation_internal::DefaultsEntries>;

FileValues sharedFileValues(Values&& values, std::map<std::string, PlatformValue>&& kept) {
  return std::make_shared<const foundation_internal::DefaultsEntries>(
      foundation_internal::DefaultsEntries{std::move(values), std::move(kept)});
}

// A store's changes laid over the file it last read, by key: the value
// each change shares with the store's pending one (nullopt: removed).
using LaidChanges = std::map<std::string, std::shared_ptr<const std::optional<DefaultsValue>>, std::less<>>;

constinit std::atomic<std::uint64_t> gLastChange{0};

// The process (`forkGeneration`) whose exit hook has written what it
// could: changes orphaned after that are lost, and said so at once.
constinit std::atomic<std::uint64_t> gExitWrittenIn{0};

// The domains this process's stores write, each kept while a store holds
// it, changes of it wait, a write of it is under way or queued. A forked
// child has its own: its exit hook owes nothing to the parent's stores,
// nor to their changes.
struct Registry {
  // What this process's stores of one domain file share: one write or
  // re-read of the file at a time, for each key the number of the newest
  // change of this process that reached the file, and every change made
  // through a store of the domain that no write has written yet, the newest
  // of each key ("pending"). Every write of the domain takes all of them, in
  // one attempt (a store's queued write, `synchronize`, `create`, a write
  // queued when a store is let go of, the exit hook), and what it fails to
  // write goes back, under any newer change of its key made meanwhile. So a
  // write costs the same however many stores made the changes, and a change
  // that a later one of its key replaced (a value set or a key removed,
  // through any store) is never written over it, whichever store writes.
  //
  // The write lock is taken in turns, in the order callers ask for it, each
  // caller giving up at its own deadline: its holder may wait for the lock
  // file as long as its own bound, and a caller must not wait past its own
  // (nor lose its turn, again and again, to those that came after it).
  struct DomainWrites {
    DomainWrites(std::string directory, std::string domain, std::string path)
        : directory(std::move(directory)), domain(std::move(domain)), path(std::move(path)) {}

    const std::string directory;
    const std::string domain;  // as in the file's name
    const std::string path;
    // The turns below, held only to take or give one, and what follows them;
    // taken after the registry's and after a store's (a change), never
    // before.
    std::mutex mutex;
    std::condition_variable turnFree;
    bool taken = false;
    std::uint64_t lastTicket = 0;
    std::deque<std::uint64_t> waiting;  // tickets, in the order asked
    Written written;                    // by the holder of the turn
    // Under `mutex`: the pending changes; whether a write that no store
    // makes waits on the write queue; the file as a store of the domain
    // last read or wrote it (a write that no store makes puts it, under the
    // changes, in place of a damaged file, as a store's write puts the
    // store's values), shared with that store (null: none read yet).
    Changes pending;
    bool writeQueued = false;
    FileValues known;
  };

  std::mutex mutex;  // before a domain's
  std::map<std::string, std::shared_ptr<DomainWrites>, std::less<>> domains;
};
using DomainWrites = Registry::DomainWrites;

// Adds `change` to `into`, unless a newer change of its key is there.
void mergeNewest(Changes& into, const std::string& key, Change change) {
  const auto [at, added] = into.try_emplace(key, change);
  if (!added && at->second.order < change.order) at->second = std::move(change);
}

// Whether changes wait to be written, or a write holds the turn.
bool pendingOrBusy(DomainWrites& domain) {
  std::lock_guard lock(domain.mutex);
  return !domain.pending.empty() || domain.taken;
}

// Says which orphaned changes of `domain` are lost: the process ends
// without writing them. Takes them, so that they are said once.
void reportOrphanedLost(DomainWrites& domain) {
  std::string keys;
  {
    std::lock_guard lock(domain.mutex);
    std::erase_if(domain.pending, [&keys](const auto& entry) {
      if (!entry.second.store->letGo.load(std::memory_order_acquire)) return false;
      keys += (keys.empty() ? "" : ", ") + entry.first;
      return true;
    });
  }
  if (keys.empty()) return;
  qlog.error(fmt::format(
      "Changes to user defaults domain \"{}\" lost at exit: their stores were let go of and \"{}\" could not be "
      "written: {}",
      domain.domain, domain.path, keys));
}

// Puts back the changes a write took and could not write; a newer change
// of a key made meanwhile stays. After the exit hook nothing writes those
// of stores let go of any more.
void putBack(DomainWrites& domain, Changes&& changes) {
  {
    std::lock_guard lock(domain.mutex);
    for (auto& [key, change] : changes) mergeNewest(domain.pending, key, std::move(change));
  }
  if (gExitWrittenIn.load(std::memory_order_seq_cst) == forkGeneration()) reportOrphanedLost(domain);
}

void reportBusyWriting(const std::string& path) {
  qlog.error(fmt::format("Couldn't save user defaults to \"{}\": another write of it was still waiting for \"{}.lock\"",
                         path, path));
}

// The domain's write lock, held while alive when `held()`: taken unless
// `deadline` passes first (a deadline already past still takes a free one).
class DomainTurn {
 public:
  DomainTurn(DomainWrites& domain, std::chrono::steady_clock::time_point deadline) : domain_(domain) {
    std::unique_lock lock(domain_.mutex);
    if (!domain_.taken && domain_.waiting.empty()) {
      domain_.taken = true;
      held_ = true;
      return;
    }
    const std::uint64_t ticket = ++domain_.lastTicket;
    domain_.waiting.push_back(ticket);
    held_ = domain_.turnFree.wait_until(lock, deadline,
                                        [&] { return !domain_.taken && domain_.waiting.front() == ticket; });
    if (held_) {
      domain_.waiting.pop_front();
      domain_.taken = true;
      return;
    }
    domain_.waiting.erase(std::find(domain_.waiting.begin(), domain_.waiting.end(), ticket));
    // The next in line may have been waiting behind this caller only.
    if (!domain_.taken && !domain_.waiting.empty()) domain_.turnFree.notify_all();
  }
  ~DomainTurn() {
    if (!held_) return;
    {
      std::lock_guard lock(domain_.mutex);
      domain_.taken = false;
    }
    domain_.turnFree.notify_all();
  }
  DomainTurn(const DomainTurn&) = delete;
  DomainTurn& operator=(const DomainTurn&) = delete;

  [[nodiscard]] bool held() const { return held_; }

 private:
  DomainWrites& domain_;
  bool held_ = false;
};

constinit PerProcess<Registry> gRegistry;
// The last process (`forkGeneration`) that made a store: the exit hook of
// a process that has none does nothing at all (a forked child that never
// used the library allocates nothing at exit).
constinit std::atomic<std::uint64_t> gStoresIn{0};

void writeAllAtExit();

Registry& registry() {
  // Registered after the statics made so far, so it runs before their
  // destructors; what it touches later is never destroyed. A forked child
  // has its parent's hook.
  static constinit FirstUse<const bool> hooked;
  (void)hooked.get([] { return std::atexit(writeAllAtExit) == 0; });
  return gRegistry.get();
}

std::shared_ptr<DomainWrites> domainWrites(const std::string& directory, const std::string& domain,
                                           const std::string& path) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Those nothing needs. Only this list hands them out, under its lock:
  // one that it alone holds stays so.
  std::erase_if(r.domains, [](const auto& entry) {
    if (entry.second.use_count() != 1) return false;
    DomainWrites& writes = *entry.second;
    std::lock_guard domainLock(writes.mutex);
    return writes.pending.empty() && !writes.taken && !writes.writeQueued;
  });
  std::shared_ptr<DomainWrites>& writes = r.domains[path];
  if (!writes) writes = std::make_shared<DomainWrites>(directory, domain, path);
  gStoresIn.store(forkGeneration(), std::memory_order_release);
  return writes;
}

// The domains whose changes wait for a write or that a write holds (only
// that of `path`, when given).
std::vector<std::shared_ptr<DomainWrites>> domainsToWrite(const std::string* path = nullptr) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::shared_ptr<DomainWrites>> found;
  if (path != nullptr) {
    if (const auto entry = r.domains.find(*path); entry != r.domains.end() && pendingOrBusy(*entry->second)) {
      found.push_back(entry->second);
    }
    return found;
  }
  for (const auto& [domainPath, writes] : r.domains) {
    if (pendingOrBusy(*writes)) found.push_back(writes);
  }
  return found;
}

// The one queue on which every store's changes are written.
const std::shared_ptr<DispatchQueue>& writeQueue() {
  static constinit FirstUse<const std::shared_ptr<DispatchQueue>> queue;
  return queue.get([] { return std::shared_ptr<DispatchQueue>(DispatchQueue::create("VantrelUserDefaults")); });
}

// The limit of a write that has no caller's limit: another process may hold
// the lock file for as long as it likes.
std::chrono::steady_clock::time_point writeDeadline() { return deadlineAfter(UserDefaults::kFileLockWaitBound); }

// Applies `changes`, except those older than a change of the same key
// that this process has already written: the newer one stays.
void applyChanges(Values& values, std::map<std::string, PlatformValue>* kept, const Changes& changes,
                  const Written& written) {
  for (const auto& [key, change] : changes) {
    if (const auto newer = written.find(key); newer != written.end() && newer->second > change.order) continue;
    if (kept) kept->erase(key);
    if (const std::optional<DefaultsValue>& value = *change.value) {
      values.insert_or_assign(key, *value);
    } else if (auto found = values.find(key); found != values.end()) {
      values.erase(found);
    }
  }
}

}  // namespace

// This process's part of a store.
struct UserDefaults::Part : ProcessPart {
  // The store's values, which a forked child keeps: those it had at the
  // fork (the changes pending then are the parent's to write). They are the
  // file as the store last read it, shared, with the changes made through
  // the store since laid over it; so a change costs what adding its key
  // does, and reading the file back replaces the file and those changes,
  // never copying the store.
  struct Read {
    FileValues file;      // null until the store has read its file
    LaidChanges changed;  // the store's changes not in `file`
    bool reportedUnreadable = false;
    bool reportedUnreadableEntries = false;

    // The value of `key`, or null when the store has none.
    [[nodiscard]] const DefaultsValue* find(std::string_view key) const {
      if (const auto laid = changed.find(key); laid != changed.end()) {
        return laid->second->has_value() ? &**laid->second : nullptr;
      }
      if (!file) return nullptr;
      const auto found = file->values.find(key);
      return found != file->values.end() ? &found->second : nullptr;
    }
    // Every value, into `Map`.
    template <class Map>
    [[nodiscard]] Map values() const {
      Map out;
      if (file) out.insert(file->values.begin(), file->values.end());
      for (const auto& [key, value] : changed) {
        if (value->has_value()) {
          out.insert_or_assign(key, **value);
        } else if (const auto found = out.find(key); found != out.end()) {
          out.erase(found);
        }
      }
      return out;
    }
    // The file's entries that cannot be read, but those the store changed
    // (what the store has for a key wins).
    [[nodiscard]] std::map<std::string, PlatformValue> kept() const {
      std::map<std::string, PlatformValue> out;
      if (!file) return out;
      for (const auto& entry : file->kept) {
        if (!changed.contains(entry.first)) out.insert(out.end(), entry);
      }
      return out;
    }
  };
  explicit Part(std::uint64_t generation) : ProcessPart(generation) {}
  Part(std::uint64_t generation, const Read& parents) : ProcessPart(generation), carried(parents) {}

  std::shared_ptr<DomainWrites> domain;  // one process's, set before the part is used
  const std::shared_ptr<StoreLife> life = std::make_shared<StoreLife>();
  // Under `mutex`:
  Carried<Read> carried;
  // The changes made through this store that it has not seen written yet
  // (each also pending with the domain until a write, any store's, writes
  // it): laid over the file whenever the store reads it.
  Changes pending;
  bool writeScheduled = false;
};

struct UserDefaultsInternals {
  // Waits for nothing past `deadline`, the one limit of the whole call
  // (the global domain's store it makes included).
  static std::shared_ptr<UserDefaults> make(std::string domain, std::string directory,
                                            std::chrono::steady_clock::time_point deadline) {
    const std::string path = directory + "/" + domain + ".json";
    // Changes this process made through other stores of the domain (live
    // or let go of) reach the file first, all in one write, so the new
    // store reads them.
    for (const auto& writes : domainsToWrite(&path)) writeDomain(*writes, deadline);
    return std::make_shared<UserDefaults>(UserDefaults::Passkey{}, std::move(domain), std::move(directory), deadline);
  }

  static void writeAll() {
    const auto deadline = writeDeadline();
    for (const auto& writes : domainsToWrite()) writeDomain(*writes, deadline);
  }

  // A write of the domain that no store makes.
  static bool writeDomain(DomainWrites& domain, std::chrono::steady_clock::time_point deadline) {
    const DomainTurn turn(domain, deadline);
    if (!turn.held()) {
      reportBusyWriting(domain.path);
      return false;
    }
    return writeLocked(domain, nullptr, nullptr, deadline);
  }

  // Queues a write of the domain that no store makes, unless one waits
  // on the queue already.
  static void queueDomainWrite(const std::shared_ptr<DomainWrites>& domain) {
    {
      std::lock_guard lock(domain->mutex);
      if (domain->writeQueued) return;
      domain->writeQueued = true;
    }
    writeQueue()->async([domain] {
      {
        std::lock_guard lock(domain->mutex);
        domain->writeQueued = false;
      }
      writeDomain(*domain, writeDeadline());
    });
  }

  // At exit: the pending changes of every domain, each domain in one
  // write, within the bound in all. A write still busy elsewhere (a file
  // lock held by another process) is waited for until the bound, never
  // longer, and so is the file lock itself; the changes of stores let go
  // of that cannot be written then are lost, and said so. Only domains
  // this process used are known here: in a forked child the parent's
  // changes, and a write of the parent's in progress, are the parent's.
  static void writeAllBounded(std::chrono::steady_clock::time_point deadline) {
    for (const auto& writes : domainsToWrite()) {
      {
        // Taken even with nothing pending: a write in progress on the
        // queue holds it, and the process must not end in the middle of
        // that write.
        const DomainTurn turn(*writes, deadline);
        if (turn.held()) {
          (void)writeLocked(*writes, nullptr, nullptr, deadline);
        } else {
          qlog.error(fmt::format("User defaults for \"{}\" not saved at exit: still busy writing", writes->path));
        }
      }
      reportOrphanedLost(*writes);
    }
    // Changes orphaned from now on (a store another thread lets go of, a
    // write under way that fails) are said lost at once; those orphaned
    // while the loop above ran, here.
    gExitWrittenIn.store(forkGeneration(), std::memory_order_seq_cst);
    for (const auto& writes : domainsToWrite()) reportOrphanedLost(*writes);
  }

  // A store let go of: its changes that no write has written stay with its
  // domain, and a write of the domain is queued for them (after the exit
  // hook, made here, and what it cannot write is said lost). Changes of it
  // that a write under way holds, or that a newer change of their key
  // replaced, need nothing more.
  static void letGo(UserDefaults::Part& own) {
    own.life->letGo.store(true, std::memory_order_release);
    std::vector<std::pair<std::string, std::uint64_t>> mine;
    {
      std::lock_guard lock(own.mutex);
      for (const auto& [key, change] : own.pending) mine.emplace_back(key, change.order);
    }
    if (mine.empty()) return;
    DomainWrites& domain = *own.domain;
    {
      std::lock_guard lock(domain.mutex);
      const bool waiting = std::any_of(mine.begin(), mine.end(), [&domain](const auto& change) {
        const auto found = domain.pending.find(change.first);
        return found != domain.pending.end() && found->second.order == change.second;
      });
      if (!waiting) return;
    }
    if (gExitWrittenIn.load(std::memory_order_seq_cst) == forkGeneration()) {
      writeDomain(domain, writeDeadline());
      reportOrphanedLost(domain);
      return;
    }
    queueDomainWrite(own.domain);
  }

  // Under the domain's turn: writes the domain's pending changes, all of
  // them (of two changes of a key, the newer). `store` (whose part is
  // `own`), when given, makes the write: it reads the file as written, and
  // its values go in place of a damaged file; none when no store writes.
  // What cannot be written stays pending.
  static bool writeLocked(DomainWrites& domain, UserDefaults* store, UserDefaults::Part* own,
                          std::chrono::steady_clock::time_point deadline, bool* wrote = nullptr);
};

namespace {
void writeAllAtExit() {
  if (gStoresIn.load(std::memory_order_acquire) != forkGeneration()) return;
  UserDefaultsInternals::writeAllBounded(deadlineAfter(UserDefaults::kExitWriteBound));
}
}  // namespace

// ---- The store ------------------------------------------------------------

UserDefaults::UserDefaults(Passkey, std::string domain, std::string directory,
                           std::chrono::steady_clock::time_point deadline)
    : domain_(std::move(domain)), directory_(std::move(directory)), path_(directory_ + "/" + domain_ + ".json") {
  auto own = std::make_unique<Part>(forkGeneration());
  own->domain = domainWrites(directory_, domain_, path_);
  if (domain_ != globalDomain) global_ = UserDefaultsInternals::make(std::string(globalDomain), directory_, deadline);
  {
    // Read after a write of the domain under way in this process, when it
    // ends in time; else without waiting for it: the file is replaced
    // whole, so what is read is whole, older by that write at most. The
    // new store has no changes of its own yet, so it touches nothing that
    // the holder of the turn uses.
    const DomainTurn turn(*own->domain, deadline);
    reloadLocked(*own);
  }
  part_.store(own.release(), std::memory_order_release);
}

UserDefaults::~UserDefaults() {
  Part* own = part_.load(std::memory_order_acquire);
  if (own->generation == forkGeneration()) UserDefaultsInternals::letGo(*own);
  dropProcessPart(part_);
}

UserDefaults::Part& UserDefaults::part() const {
  return processPart(part_, [this](Part& p) { p.domain = domainWrites(directory_, domain_, path_); });
}

std::string UserDefaults::directory() {
  if (auto chosen = chosenDirectory()) return std::move(*chosen);
  return standardFolderPath(StandardFolder::preferences) + "/vantrel";
}

void UserDefaults::setDirectoryForTesting(std::optional<std::string> directory) {
  // Pending changes go to the folder they were made for before it may vanish.
  UserDefaultsInternals::writeAll();
  std::shared_ptr<UserDefaults> dropped;  // destroyed (and written) outside the lock
  SharedPart& state = shared();
  std::lock_guard lock(state.mutex);
  chooseDirectory(std::move(directory));
  dropped = *state.carried;
  state.carried.set(nullptr);
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  {
    SharedPart& state = shared();
    std::lock_guard lock(state.mutex);
    if (const std::shared_ptr<UserDefaults>& standard = *state.carried) return standard;
  }
  // Made outside the lock: making one reads files and the directory.
  const std::string domain = mainBundleIdentifier().value_or(executableName());
  const auto made = create(domain);  // let go of after the lock when another thread was first
  SharedPart& state = shared();
  std::lock_guard lock(state.mutex);
  if (!*state.carried) state.carried.set(made);
  return *state.carried;
}

void UserDefaults::resetStandardUserDefaults() {
  std::shared_ptr<UserDefaults> dropped;  // destroyed (and written) outside the lock
  SharedPart& state = shared();
  std::lock_guard lock(state.mutex);
  dropped = *state.carried;
  state.carried.set(nullptr);
}

std::shared_ptr<UserDefaults> UserDefaults::create(std::string_view domain) {
  return UserDefaultsInternals::make(safeDomain(domain), directory(), writeDeadline());
}

bool UserDefaults::synchronize() {
  // One limit for the whole call, shared by every wait for a write lock
  // and for a lock file.
  bool readable = true;
  const bool written = synchronizeUntil(writeDeadline(), readable);
  return written && readable;
}

bool UserDefaults::synchronizeUntil(std::chrono::steady_clock::time_point deadline, bool& readable) {
  bool written = false;
  {
    Part& own = part();
    // Another write of the domain (a queued one, another store's) may be
    // waiting for the file lock itself: the whole call keeps its bound all
    // the same, and the changes stay pending.
    const DomainTurn turn(*own.domain, deadline);
    if (turn.held()) {
      // The domain's pending changes, this store's and every other's.
      bool wrote = false;
      written = UserDefaultsInternals::writeLocked(*own.domain, this, &own, deadline, &wrote);
      // A write has just read the file under the file lock: no second read.
      readable = wrote || reloadLocked(own);
    } else {
      reportBusy();
    }
  }
  if (global_) {
    // Its writes are relied on too; whether its file reads is its own matter.
    bool globalReadable = true;
    written = global_->synchronizeUntil(deadline, globalReadable) && written;
  }
  return written;
}

void UserDefaults::adopt(Part& own, foundation_internal::DefaultsFileContents contents) {
  const FileValues file = sharedFileValues(std::move(contents.values), std::move(contents.kept));
  // The files the domain and the store read before, let go of after the
  // locks are released.
  FileValues domainHad;
  FileValues storeHad;
  std::string keys;  // the entries that cannot be read, when said for the first time
  {
    DomainWrites& domain = *own.domain;
    std::lock_guard lock(domain.mutex);
    domainHad = std::exchange(domain.known, file);
  }
  {
    std::lock_guard lock(own.mutex);
    // Changes of this store that a write has written (or a newer change of
    // their key) are the file's now; those made since stay on top of it.
    // (A store read without the turn has no changes yet.)
    const Written& written = own.domain->written;
    std::erase_if(own.pending, [&written](const auto& entry) {
      const auto newest = written.find(entry.first);
      return newest != written.end() && newest->second >= entry.second.order;
    });
    LaidChanges laid;
    for (const auto& [key, change] : own.pending) laid.emplace_hint(laid.end(), key, change.value);
    const bool reportEntries = !own.carried->reportedUnreadableEntries &&
                               std::any_of(file->kept.begin(), file->kept.end(),
                                           [&laid](const auto& entry) { return !laid.contains(entry.first); });
    storeHad = own.carried->file;
    own.carried.change([&file, &laid, reportEntries](Part::Read& read) {
      LaidChanges changed = laid;  // made before anything is replaced: a copy that throws changes nothing
      read.file = file;
      read.changed.swap(changed);
      if (reportEntries) read.reportedUnreadableEntries = true;
    });
    if (reportEntries) {
      for (const auto& [key, text] : own.carried->kept()) keys += (keys.empty() ? "" : ", ") + key;
    }
  }
  if (!keys.empty()) {
    qlog.error(fmt::format("User defaults file \"{}\": entries that cannot be read are kept unchanged: {}",
                           path_, keys));
  }
}

bool UserDefaults::reloadLocked(Part& own) {
  foundation_internal::DefaultsFileContents contents = readFile(path_);
  if (contents.outcome == ReadOutcome::unreadable) {
    std::lock_guard lock(own.mutex);
    if (!own.carried->reportedUnreadable) {
      own.carried.change([](Part::Read& read) { read.reportedUnreadable = true; });
      qlog.error(fmt::format("User defaults file \"{}\" cannot be read; its values are ignored", path_));
    }
    return false;  // what this store holds stays as it is
  }
  adopt(own, std::move(contents));
  return true;
}
namespace {

// The argument domain: each "-key value" pair of the process's arguments, as
// texts, read once. Options of other kinds ("--name", a lone "-") are no keys.
const std::map<std::string, std::string, std::less<>>& argumentDomain() {
  static constinit FirstUse<const std::map<std::string, std::string, std::less<>>> domain;
  return domain.get([] {
    std::map<std::string, std::string, std::less<>> pairs;
    std::string raw;
    if (posix::readFile("/proc/self/cmdline", raw)) return pairs;
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < raw.size();) {
      const std::size_t end = std::min(raw.find('\0', start), raw.size());
      arguments.emplace_back(raw, start, end - start);
      start = end + 1;
    }
    for (std::size_t i = 1; i + 1 < arguments.size();) {
      const std::string& argument = arguments[i];
      if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') {
        ++i;
        continue;
      }
      pairs.emplace(argument.substr(1), arguments[i + 1]);  // the first occurrence wins
      i += 2;
    }
    return pairs;
  });
}

}  // namespace

std::optional<DefaultsValue> UserDefaults::object(std::string_view key) const {
  // The command line is searched first and never written.
  if (const auto& arguments = argumentDomain(); !arguments.empty()) {
    if (const auto found = arguments.find(key); found != arguments.end()) return DefaultsValue(found->second);
  }
  {
    Part& own = part();
    std::lock_guard lock(own.mutex);
    if (const DefaultsValue* found = own.carried->find(key)) return *found;
  }
  if (global_) return global_->object(key);
  return std::nullopt;
}
std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  auto value = object(key);
  if (const auto* text = value ? value->get<std::string>() : nullptr) return *text;
  return std::nullopt;
}

std::optional<std::vector<std::string>> UserDefaults::stringArrayForKey(std::string_view key) const {
  auto value = object(key);
  const auto* array = value ? value->get<DefaultsValue::Array>() : nullptr;
  if (!array) return std::nullopt;
  std::vector<std::string> texts;
  for (const DefaultsValue& element : *array) {
    const auto* text = element.get<std::string>();
    if (!text) return std::nullopt;
    texts.push_back(*text);
  }
  return texts;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
  auto value = object(key);
  if (!value) return 0;
  if (const auto* i = value->get<std::int64_t>()) return *i;
  if (const auto* b = value->get<bool>()) return *b ? 1 : 0;
  if (const auto* d = value->get<double>()) {
    // Out-of-range doubles would be undefined to convert; they read as 0.
    if (*d > -9.2e18 && *d < 9.2e18) return static_cast<std::int64_t>(*d);
  }
  return 0;
}

double UserDefaults::doubleForKey(std::string_view key) const {
  auto value = object(key);
  if (!value) return 0.0;
  if (const auto* d = value->get<double>()) return *d;
  if (const auto* i = value->get<std::int64_t>()) return static_cast<double>(*i);
  if (const auto* b = value->get<bool>()) return *b ? 1.0 : 0.0;
  return 0.0;
}

bool UserDefaults::boolForKey(std::string_view key) const {
  auto value = object(key);
  if (!value) return false;
  if (const auto* b = value->get<bool>()) return *b;
  if (const auto* i = value->get<std::int64_t>()) return *i != 0;
  if (const auto* d = value->get<double>()) return *d != 0.0;
  if (const auto* s = value->get<std::string>()) return *s == "YES" || *s == "true" || *s == "1";
  return false;
}

std::optional<DefaultsValue::Data> UserDefaults::dataForKey(std::string_view key) const {
  auto value = object(key);
  if (const auto* data = value ? value->get<DefaultsValue::Data>() : nullptr) return *data;
  return std::nullopt;
}

std::optional<DefaultsValue::Date> UserDefaults::dateForKey(std::string_view key) const {
  auto value = object(key);
  if (const auto* date = value ? value->get<DefaultsValue::Date>() : nullptr) return *date;
  return std::nullopt;
}

bool UserDefaults::set(std::string_view key, DefaultsValue value) { return change(key, std::move(value)); }

bool UserDefaults::removeObject(std::string_view key) { return change(key, std::nullopt); }

std::map<std::string, DefaultsValue> UserDefaults::dictionaryRepresentation() const {
  Part& own = part();
  std::lock_guard lock(own.mutex);
  return own.carried->values<std::map<std::string, DefaultsValue>>();
}

bool UserDefaults::change(std::string_view key, std::optional<DefaultsValue> value) {
  if (value && nestingDepth(*value) > kMaxValueNesting) {
    qlog.error(fmt::format("User defaults value for \"{}\" nested deeper than {} levels; not stored", key,
                           kMaxValueNesting));
    return false;
  }
  bool schedule = false;
  Part& own = part();
  auto shared = std::make_shared<const std::optional<DefaultsValue>>(std::move(value));
  {
    std::lock_guard lock(own.mutex);
    if (shared->has_value() || own.carried->find(key) != nullptr) {
      // Laid over the file the store read; its value shared, not copied.
      own.carried.change([key, &shared](Part::Read& read) { read.changed.insert_or_assign(std::string(key), shared); });
    }
    // Numbered under the store's lock: of two changes of a key, the later
    // one made through this store has the higher number.
    const Change made{std::move(shared), gLastChange.fetch_add(1, std::memory_order_relaxed) + 1, own.life};
    own.pending.insert_or_assign(std::string(key), made);
    {
      // Pending with the domain before a queued write of this store can
      // look for it: whichever write comes next takes it.
      std::lock_guard domainLock(own.domain->mutex);
      mergeNewest(own.domain->pending, std::string(key), made);
    }
    if (!own.writeScheduled) {
      own.writeScheduled = true;
      schedule = true;
    }
  }
  // One queued write takes every change made before it runs.
  if (schedule) writeQueue()->async([self = shared_from_this()] { self->writePending(writeDeadline()); });
  return true;
}

bool UserDefaults::writePending(std::chrono::steady_clock::time_point deadline) {
  Part& own = part();
  {
    std::lock_guard lock(own.mutex);
    // A change made from now on queues a write again.
    own.writeScheduled = false;
    // Nothing of this store left to write.
    if (own.pending.empty()) return true;
  }
  const DomainTurn turn(*own.domain, deadline);
  if (!turn.held()) {
    reportBusy();  // the changes stay pending
    return false;
  }
  bool written = false;
  {
    // Another write took this store's changes and wrote them.
    std::lock_guard lock(own.domain->mutex);
    written = own.domain->pending.empty();
  }
  if (written) {
    (void)reloadLocked(own);  // the store reads them back
    return true;
  }
  return UserDefaultsInternals::writeLocked(*own.domain, this, &own, deadline);
}

void UserDefaults::reportBusy() const { reportBusyWriting(path_); }

namespace {

// A name beside `path` for keeping a damaged file; never one that exists.
// Made with link(), so the damaged file stays in place until the new one
// replaces it atomically. Answers the name, or the errno of the failure.
std::variant<std::string, int> keepDamagedFile(const std::string& path) {
  for (int n = 1; n <= 100; ++n) {
    std::string aside = path + ".corrupt";
    if (n > 1) aside += "-" + integerText(n);
    if (::link(path.c_str(), aside.c_str()) == 0) return aside;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

bool UserDefaultsInternals::writeLocked(DomainWrites& domain, UserDefaults* store, UserDefaults::Part* own,
                                        std::chrono::steady_clock::time_point deadline, bool* wrote) {
  // One writer at a time in this process (the domain's write lock, which
  // the caller holds) and across processes (the lock file); the file is
  // read again under both, so a change made elsewhere since this process
  // last read it is kept.
  Changes changes;
  {
    std::lock_guard lock(domain.mutex);
    changes.swap(domain.pending);
  }
  if (changes.empty()) return true;
  const std::string& path = domain.path;
  const auto fail = [&](int code, const std::string& failedPath) {
    putBack(domain, std::move(changes));
    qlog.error(fmt::format("Couldn't save user defaults to \"{}\"", path), FileSystemError(code, failedPath));
    return false;
  };
  try {
    FileManager::defaultManager().createDirectory(domain.directory, true);
  } catch (const FileSystemError& error) {
    return fail(error.code(), error.path());
  }
  const std::string lockPath = path + ".lock";
  const posix::UniqueFd lockFd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (!lockFd) return fail(errno, lockPath);
  if (const std::error_code error = posix::lockExclusiveUntil(lockFd.get(), deadline)) {
    if (error != std::errc::timed_out) return fail(error.value(), lockPath);
    putBack(domain, std::move(changes));
    qlog.error(fmt::format("Couldn't save user defaults to \"{}\": \"{}\" stayed locked by another process", path,
                           lockPath));
    return false;
  }
  // Released explicitly on every path, before the descriptor closes: a
  // child forked meanwhile has a copy of the descriptor, which would keep
  // the lock (an flock belongs to the open file, not to the process) until
  // the child ends or execs.
  struct Unlock {
    int fd;
    ~Unlock() { posix::unlockFile(fd); }
  } unlock{lockFd.get()};
  foundation_internal::DefaultsFileContents current = readFile(path);
  if (current.outcome == ReadOutcome::unreadable) {
    // Nothing of the damaged file can be merged: keep it under a new name,
    // then write what the writing store knows (or, in a write that no store
    // makes, what a store of the domain last read of the file), which
    // includes what was read from the file while it was still readable.
    const auto aside = keepDamagedFile(path);
    if (const int* code = std::get_if<int>(&aside)) return fail(*code, path + ".corrupt");
    qlog.error(fmt::format("User defaults file \"{}\" cannot be read; kept as \"{}\"", path,
                           std::get<std::string>(aside)));
    if (own != nullptr) {
      std::lock_guard lock(own->mutex);
      current.values = own->carried->values<Values>();
      current.kept = own->carried->kept();
    } else {
      FileValues known;
      {
        std::lock_guard lock(domain.mutex);
        known = domain.known;
      }
      if (known) {
        current.values = known->values;
        current.kept = known->kept;
      }
    }
  }
  applyChanges(current.values, &current.kept, changes, domain.written);
  std::string text;
  try {
    text = serialize(current.values, current.kept);
  } catch (const JsonWriterError&) {
    return fail(EINVAL, path);  // not reached: `change` refuses what cannot be written
  }
  if (const std::error_code error = posix::replaceFileAtomically(path, text)) {
    return fail(error.value(), path);
  }
  current.outcome = ReadOutcome::ok;
  for (const auto& [key, change] : changes) {
    std::uint64_t& newest = domain.written[key];
    newest = std::max(newest, change.order);
  }
  if (store != nullptr) {
    store->adopt(*own, std::move(current));
  } else {
    FileValues known = sharedFileValues(std::move(current.values), std::move(current.kept));
    std::lock_guard lock(domain.mutex);
    known.swap(domain.known);  // the one replaced goes after the lock is released
  }
  if (wrote) *wrote = true;
  return true;
}

// ---- Test scope -----------------------------------------------------------

ScopedUserDefaultsDirectory::ScopedUserDefaultsDirectory(std::string directory) : previous_(chosenDirectory()) {
  UserDefaults::setDirectoryForTesting(std::move(directory));
}

ScopedUserDefaultsDirectory::~ScopedUserDefaultsDirectory() { UserDefaults::setDirectoryForTesting(previous_); }

}  // namespace vantrel
