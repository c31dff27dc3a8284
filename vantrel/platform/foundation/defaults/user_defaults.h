// File: vantrel/platform/foundation/defaults/user_defaults.h
//
// `UserDefaults`: a persistent store of typed values per domain, in place of
// the platform's user defaults. Each domain is one JSON file,
// `<directory>/<domain>.json`, where the directory is
// `${XDG_CONFIG_HOME:-~/.config}/vantrel` (read again whenever a store is
// made). Every value sits in a typed envelope, {"type": "integer",
// "value": 3}, so integers, doubles, booleans, dates and data stay distinct.
//
//   auto defaults = UserDefaults::standard();
//   defaults->set("Volume", 7);
//   defaults->integerForKey("Volume");          // 7
//   defaults->stringForKey("Missing");          // nullopt
//
//   // tests: a fresh folder for the shared instance, restored afterwards
//   ScopedUserDefaultsDirectory scope(tempDir);
//
// Every store answers first from the argument domain: the "-key value"
// pairs of the process's arguments, as texts, never written.
// The shared `standard()` store uses the main bundle's identifier as its
// domain (else the executable's file name); reads that miss there fall
// through to the global domain "NSGlobalDomain" (read only through it).
// A change is made in memory at once (readers never wait for the disk) and
// written shortly after on one serial queue shared by every store, where the
// changes made meanwhile are written together: under an exclusive lock on
// "<domain>.json.lock" the file is read again, the changes applied, and the
// result replaced atomically, so concurrent writers (threads or processes)
// lose nothing and a reader never sees half a file. `synchronize()` is the
// barrier: it writes what is pending, then reads the file again. Changes
// still pending when the process exits are written by an exit hook, within
// `kExitWriteBound` in all. In one process one write of a domain file runs
// at a time (under the domain's write lock, which its stores share, held
// across the wait for the lock file); callers take it in the order they
// ask. No call waits for either lock without a limit: one limit for the
// whole call, shared by both waits (`kFileLockWaitBound`; at exit what is
// left of `kExitWriteBound`). When another process holds the lock file
// longer, or another write of the domain in this process holds the write
// lock that long (waiting for the lock file itself), the write is not
// done, and it is reported like any failed write: the changes stay
// pending for the next write. Every write of a domain, whichever call
// makes it (a store's queued write, `synchronize()` of any of its stores,
// `create` or `standard()` of the domain, the exit hook), takes every
// change this process made through a store of the domain that is not
// written yet (those of stores let go of included), in one attempt. A
// write that fails is reported once, in one message for all its changes,
// which stay pending, each under any later change of its key (a value set
// or a key removed, through any store); so what a write costs, in time
// and in messages, does not grow with the number of stores whose changes
// wait (in a folder that can never be written, each store costs the same
// however many others' changes wait).
// A store let go of while changes of its own wait (its write failed)
// leaves them with its domain, and a write of the domain is queued for
// them (one at a time): letting go of a store never waits for a lock.
// Only the changes of stores let go of that the exit hook cannot write
// either are lost; it says so, naming the domain and their keys.
// Files are read without regard to the process locale. A file that is not
// a JSON object of entries is reported and, at the next write, kept as
// "<domain>.json.corrupt" (or "<domain>.json.corrupt-2", ...: a kept file
// is never overwritten); the new file then holds every value the writing
// store knows (in a write that no store makes, every value a store of the
// domain last read), those read before the damage included. Entries that
// cannot be read (a type this version does not know, a damaged envelope)
// are reported, read as absent, and written back unchanged until a change
// replaces them. Write failures are reported through `qlog.error` and keep
// the changes pending for the next write; nothing throws.
// Stores of one domain in one process each hold their own values, read
// from the file when made and again at each write and `synchronize`; a
// store of the domain made or synchronized later first writes the pending
// changes of the domain, other stores' and those of stores let go of
// included (within its bound: a new store whose write of them fails reads
// the file as it is, and they stay pending).
// Of two changes of a key, the one the process made last is what the file
// keeps, whichever store made it and whichever writes first; each store
// holds it once it has read the file again.
// Across processes the file is where changes meet: each write reads it
// under the lock file and lays this process's unwritten changes over it,
// so what other processes wrote of other keys is kept, and of two
// processes' changes of one key the one written last wins, whichever
// process made its change first (a change whose write waited, for a held
// lock or a full queue, goes over one another process made later and
// wrote meanwhile). A store sees another process's changes once it reads
// the file again.
// Forked child: the changes pending at the fork (those of stores let go of
// included) are the parent's to write; the child neither writes them (not
// at exit either), nor waits for them, nor reports them, and never waits
// for a lock a thread of the parent held at the fork. What the child
// changes itself is written by the child as usual. The child keeps the
// values it had at the fork (without a change a thread of the parent was
// making at that moment) until it next reads the file
// (`synchronize`, or a write of its own); from then on it sees the file
// and its own changes, as any other process does. Its new stores are made
// in the folder in force in the parent at the fork (the one
// `setDirectoryForTesting` chose included).
// Thread-safe.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "vantrel/json/platform_value.h"

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

namespace foundation_internal {
struct DefaultsFileContents;  // a domain file as read
}  // namespace foundation_internal

class DefaultsValue {
 public:
  using Date = std::chrono::system_clock::time_point;
  using Data = std::vector<std::uint8_t>;
  using Array = std::vector<DefaultsValue>;
  using Dictionary = std::map<std::string, DefaultsValue>;
  using Storage = std::variant<std::string, std::int64_t, double, bool, Date, Data, Array, Dictionary>;

  DefaultsValue(std::string text) : storage_(std::move(text)) {}  // NOLINT: implicit on purpose
  DefaultsValue(std::string_view text) : storage_(std::string(text)) {}  // NOLINT
  DefaultsValue(const char* text) : storage_(std::string(text)) {}       // NOLINT
  DefaultsValue(bool flag) : storage_(flag) {}                           // NOLINT
  DefaultsValue(double number) : storage_(number) {}                     // NOLINT
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  DefaultsValue(I number) : storage_(static_cast<std::int64_t>(number)) {}  // NOLINT
  DefaultsValue(Date date) : storage_(date) {}                           // NOLINT
  DefaultsValue(Data data) : storage_(std::move(data)) {}                // NOLINT
  DefaultsValue(Array array) : storage_(std::move(array)) {}             // NOLINT
  DefaultsValue(Dictionary dictionary) : storage_(std::move(dictionary)) {}  // NOLINT
  DefaultsValue(const std::vector<std::string>& texts);                  // NOLINT

  [[nodiscard]] const Storage& storage() const { return storage_; }
  template <class T>
  [[nodiscard]] const T* get() const { return std::get_if<T>(&storage_); }

  // Text as is; numbers and flags as `describe` writes them; dates as
  // "yyyy-MM-dd HH:mm:ss +0000"; data as "{length = n}"; arrays and
  // dictionaries in brackets.
  [[nodiscard]] std::string description() const;

  friend bool operator==(const DefaultsValue&, const DefaultsValue&) = default;

 private:
  Storage storage_;
};

class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
 public:
  static constexpr std::string_view globalDomain = "NSGlobalDomain";
  // How long the exit hook may spend writing pending changes.
  static constexpr std::chrono::milliseconds kExitWriteBound{3000};
  // How long any other call waits for the domain's write lock and for
  // another process to let go of the domain file's lock, both waits
  // together: the queued write, `synchronize()` as a whole, `create` and
  // `standard()` as a whole (a new store writes the pending changes of its
  // domain, and of the global domain, then reads the files), the write
  // queued when a store is let go of with changes unwritten.
  static constexpr std::chrono::milliseconds kFileLockWaitBound{5000};

  // The shared store, made on first use (and again after
  // `resetStandardUserDefaults`).
  [[nodiscard]] static std::shared_ptr<UserDefaults> standard();
  // Drops the shared store; the next `standard()` makes a new one, in the
  // directory in force then.
  static void resetStandardUserDefaults();
  // A store of its own for `domain` (a file-name-safe form of it is used).
  [[nodiscard]] static std::shared_ptr<UserDefaults> create(std::string_view domain);

  // Where the domain files live.
  [[nodiscard]] static std::string directory();
  // Replaces (or, with nullopt, restores) that directory; tests only. Also
  // drops the shared store.
  static void setDirectoryForTesting(std::optional<std::string> directory);

  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;  // shared by reference
  UserDefaults& operator=(const UserDefaults&) = delete;

  [[nodiscard]] const std::string& domain() const { return domain_; }
  [[nodiscard]] const std::string& filePath() const { return path_; }

  // The value stored under `key` in this domain, else in the global domain.
  [[nodiscard]] std::optional<DefaultsValue> object(std::string_view key) const;
  [[nodiscard]] std::optional<std::string> stringForKey(std::string_view key) const;
  // Nothing unless the value is a list holding only texts.
  [[nodiscard]] std::optional<std::vector<std::string>> stringArrayForKey(std::string_view key) const;
  // 0 / 0.0 / false when absent or of another kind (an integer reads as a
  // double and a double, cut toward zero, as an integer; a flag as 0 or 1).
  [[nodiscard]] std::int64_t integerForKey(std::string_view key) const;
  [[nodiscard]] double doubleForKey(std::string_view key) const;
  [[nodiscard]] bool boolForKey(std::string_view key) const;
  [[nodiscard]] std::optional<DefaultsValue::Data> dataForKey(std::string_view key) const;
  [[nodiscard]] std::optional<DefaultsValue::Date> dateForKey(std::string_view key) const;

  // Stores the change and queues its write; answers true (the value is
  // readable from this store at once). Whether it reached the disk is what
  // `synchronize()` answers. A value nested deeper than 200 levels, which
  // could not be read back, is refused: reported, false, nothing changed.
  bool set(std::string_view key, DefaultsValue value);
  bool removeObject(std::string_view key);
  // Writes the pending changes (also those of other stores of this domain,
  // and of the global domain, in this process), then reads the file again
  // (changes of other processes), within `kFileLockWaitBound` in all.
  // False, with the reason reported, when one of those writes failed (the
  // changes stay pending for the next write):
  //  - the folder, the lock file or the domain file cannot be made or
  //    written (a damaged file that cannot be kept aside included);
  //  - another process held "<domain>.json.lock" until the limit;
  //  - another write of the domain in this process held the domain's write
  //    lock until the limit (waiting for the lock file itself);
  // or when the file exists but cannot be read.
  bool synchronize();

  // This domain's own values.
  [[nodiscard]] std::map<std::string, DefaultsValue> dictionaryRepresentation() const;

 private:
  struct Passkey {};

 public:
  UserDefaults(Passkey, std::string domain, std::string directory, std::chrono::steady_clock::time_point deadline);

 private:
  friend struct UserDefaultsInternals;
  // What one process holds of the store: its values, pending changes and
  // their lock (the .cpp tells). A forked child makes its own at its first
  // call, and never uses its parent's.
  struct Part;

  [[nodiscard]] Part& part() const;
  bool change(std::string_view key, std::optional<DefaultsValue> value);
  // The store's queued write: the pending changes of its domain (its own
  // and every other store's), under the write lock this process's stores of
  // the domain share (held across the cross-process file lock), giving up
  // waiting for it and for the file lock at `deadline`, one limit for both.
  bool writePending(std::chrono::steady_clock::time_point deadline);
  // Says that a write failed because another write of the domain held the
  // write lock until the deadline.
  void reportBusy() const;
  // Whether every write it relied on succeeded; `readable`: whether this
  // domain's file could be read.
  bool synchronizeUntil(std::chrono::steady_clock::time_point deadline, bool& readable);
  // Under the write lock.
  bool reloadLocked(Part& own);
  void adopt(Part& own, foundation_internal::DefaultsFileContents contents);

  std::string domain_;
  std::string directory_;
  std::string path_;
  std::shared_ptr<UserDefaults> global_;  // absent for the global domain itself
  mutable std::atomic<Part*> part_{nullptr};
};

// Points `UserDefaults` at `directory` while alive (the shared store is
// made anew on both ends). Tests only; not for concurrent use.
class ScopedUserDefaultsDirectory {
 public:
  explicit ScopedUserDefaultsDirectory(std::string directory);
  ~ScopedUserDefaultsDirectory();
  ScopedUserDefaultsDirectory(const ScopedUserDefaultsDirectory&) = delete;
  ScopedUserDefaultsDirectory& operator=(const ScopedUserDefaultsDirectory&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace vantrel
