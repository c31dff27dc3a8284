// File: vantrel/core/internal/fork_generation.h
//
// Internal to the library (exported for the modules above core, never
// installed): how state tells a forked child from its parent.
//
// `forkGeneration()`: a number that a forked child sees change. State that
// a later call may find inherited from a parent process (queued work,
// pending changes, what an exit handler still has to write) records the
// number when it is made, and treats itself as the parent's once the
// number differs:
//
//   if (pending.generation != forkGeneration()) pending = {};  // the parent's to write
//
// Every copy of the process counts (fork, _Fork, a raw clone): the number
// is kept beside a marker in a wipe-on-fork page, which the kernel zeroes in
// each child, so the first call there moves it on. The check costs two
// loads (the page's address, the number kept in it), inline; the page is
// made on the first call. Thread-safe, and sound in a child until it calls
// anything else.
//
// A forked child gets a copy of every object of its parent: queues holding
// the parent's work, counts of threads the child does not have, condition
// variables with waiters that will never wake, descriptors shared with the
// parent. `PerProcess<T>` answers the process's own T, made on first use
// and made afresh in a child (`forkGeneration` tells); the parent's copy is
// never used there again and never destroyed, so nothing of the parent's
// runs in the child, nor is it released (a block's captures may write what
// the parent writes when destroyed).
//
//   constinit PerProcess<Pool> gPool;
//   Pool& pool() { return gPool.get(); }
//
// `keepParents(value)` does the same for the parent's part of an object the
// child goes on using (the blocks queued on a serial queue): it is moved out
// and kept, unused, for the rest of the process.
// Both are hidden: each library (and program) keeps its own instances.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

namespace core_internal {

// Where this process's generation is read: a field of the wipe-on-fork
// page, 0 until the process has taken its number (so 0 in a child until
// its first call), or a 0 of its own before the page is made.
extern constinit std::atomic<const std::atomic<std::uint64_t>*> gTakenForkGeneration;

// The slow path: takes this process's number (the first call of each
// process) or waits for the thread that takes it.
[[nodiscard]] std::uint64_t takeForkGeneration() noexcept;

// A word of the wipe-on-fork page, for one `PerProcess` or
// `PerProcessPart`: it holds the address of that process's T, and reads
// null in a child until the child has made its own. Null while every word
// is taken (the caller then tells the process by its generation).
[[nodiscard]] std::atomic<void*>* takeProcessSlot() noexcept;
// Gives a word back (a `PerProcessPart` destroyed), cleared.
void giveProcessSlot(std::atomic<void*>* slot) noexcept;

}  // namespace core_internal

// Two loads where the process has its number.
[[nodiscard]] inline std::uint64_t forkGeneration() noexcept {
  const std::uint64_t taken =
      core_internal::gTakenForkGeneration.load(std::memory_order_acquire)->load(std::memory_order_acquire);
  if (taken != 0) [[likely]] return taken;
  return core_internal::takeForkGeneration();
}

// The T's address is kept in a word of the wipe-on-fork page
// (`takeProcessSlot`), taken at the first use, so the check is two loads
// and reads no generation; while the page has no word left, the check
// compares the T's generation with this process's.
template <class T>
class [[gnu::visibility("hidden")]] PerProcess {
 public:
  constexpr PerProcess() = default;
  PerProcess(const PerProcess&) = delete;
  PerProcess& operator=(const PerProcess&) = delete;

  T& get() {
    return get([] { return T(); });
  }

  // `get` for a T that keeps what the program set in its member
  // `carried` (a `Carried<V>`, below): a forked child's T is `T(v)`, made
  // from the value the parent's showed at the fork, read with no lock (a
  // thread of the parent may have held the T's mutex then, reading or
  // computing); the first process's T is `T()`.
  T& getCarrying() {
    return get([](T* parents) -> T {
      if (parents == nullptr) return T();
      return T(parents->carried.shown());
    });
  }

  // `make()` gives the T of a new process (a prvalue: T need not move);
  // `make(parents)`, where it takes one, gets the parent's copy (null in
  // the process that made the object), of which it may read only what no
  // parent thread can have left half-changed: what a `Carried` shows, and
  // atomics.
  template <class Make>
  T& get(Make&& make) {
    if (std::atomic<void*>* slot = slot_.load(std::memory_order_acquire)) [[likely]] {
      if (void* value = slot->load(std::memory_order_acquire)) [[likely]] return *static_cast<T*>(value);
    }
    return makeHere(make);
  }

 protected:
  struct Made {
    std::uint64_t generation;
    Made* parents;  // keeps the parent's copy reachable, never destroyed
    T value;
  };
  std::atomic<Made*> current_{nullptr};
  std::atomic<std::atomic<void*>*> slot_{nullptr};

 private:
  // The first use in this process (and every use of an object that found
  // the page without a word left: it finds its T by the generation), apart
  // from `get` so that its fast path stays small where it is inlined.
  template <class Make>
  [[gnu::noinline]] T& makeHere(Make& make) {
    std::atomic<void*>* const slot = ownSlot();
    const std::uint64_t generation = forkGeneration();
    Made* seen = current_.load(std::memory_order_acquire);
    Made* made = seen;
    if (seen == nullptr || seen->generation != generation) {
      made = new Made{generation, seen, madeFrom(make, seen)};
      while (!current_.compare_exchange_weak(seen, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
        if (seen != nullptr && seen->generation == generation) {
          delete made;  // another thread of this process made it first
          made = seen;
          break;
        }
        made->parents = seen;
      }
    }
    if (slot != nullptr) slot->store(static_cast<void*>(&made->value), std::memory_order_release);
    return made->value;
  }

  // This object's word of the page, taken at its first use; null when the
  // page had none left then (the object does without for good).
  std::atomic<void*>* ownSlot() {
    std::atomic<void*>* slot = slot_.load(std::memory_order_acquire);
    if (slot != nullptr || noSlot_.load(std::memory_order_relaxed)) return slot;
    std::atomic<void*>* taken = core_internal::takeProcessSlot();
    if (taken == nullptr) {
      noSlot_.store(true, std::memory_order_relaxed);
      return nullptr;
    }
    if (slot_.compare_exchange_strong(slot, taken, std::memory_order_acq_rel, std::memory_order_acquire)) return taken;
    core_internal::giveProcessSlot(taken);  // another thread's, taken at the same time, won
    return slot;
  }

  std::atomic<bool> noSlot_{false};

  template <class Make>
  static T madeFrom(Make& make, Made* parents) {
    if constexpr (std::is_invocable_v<Make&, T*>) {
      return make(parents != nullptr ? &parents->value : nullptr);
    } else {
      return make();
    }
  }
};

// `Carried<V>`: what the program set in a per-process state (a layout it
// chose, observers it added), which a forked child goes on with, kept so
// that the child finds it whole whatever the parent's threads were doing at
// the fork: reading it, computing under the state's lock, or changing it.
//
// The value is kept twice. Readers and writers hold the state's own lock
// and read `*carried`, which costs what reading a plain member does.
// `change(f)` applies `f` to the second copy, shows that one to a child,
// applies `f` to the first, and shows the first again. A child copies the
// copy shown at the fork (`shown()`), with no lock: the value before a
// change under way then, or the value after it, never a part of one.
//
//   struct Cache {
//     Cache() = default;
//     explicit Cache(const Chosen& parents) : carried(parents) {}
//     std::mutex mutex;         // guards the value and the caches below
//     Carried<Chosen> carried;  // what the program set
//     Keymap keymap;            // slow work: a child does its own
//   };
//   constinit PerProcess<Cache> gCache;
//   Cache& c = gCache.getCarrying();
//   std::lock_guard lock(c.mutex);
//   c.carried.change([&](Chosen& chosen) { chosen.layout = layout; });  // copies `layout`
//
// `f` runs twice, on equal copies, and must make the same change to each:
// it copies what it captures and never moves from it. It changes its copy
// fully or not at all when it throws (a single insert, erase or assignment
// does): the throw then leaves the value as it was, and is rethrown.
// `change` answers what `f` answered for the first copy.
template <class V>
class Carried {
 public:
  Carried() = default;
  explicit Carried(const V& value) : value_(value), mirror_(value) {}
  Carried(const Carried&) = delete;
  Carried& operator=(const Carried&) = delete;

  // Under the state's lock.
  [[nodiscard]] const V& operator*() const noexcept { return value_; }
  [[nodiscard]] const V* operator->() const noexcept { return &value_; }

  template <class Change>
  decltype(auto) change(Change&& change) {
    if (mirrorStale_) {
      mirror_ = value_;
      mirrorStale_ = false;
    }
    try {
      change(mirror_);
    } catch (...) {
      matchMirror();
      throw;
    }
    show(true);
    // Shows the first copy again once it has the change, or, when `change`
    // threw there, as it was; the mirror is then made equal to it again
    // at once, while what the caller holds for the change (a closure it
    // added) is still alive beside it, so that nothing the mirror alone
    // held goes later under the lock.
    using Answer = decltype(change(value_));
    try {
      if constexpr (std::is_void_v<Answer>) {
        change(value_);
        show(false);
      } else {
        Answer answer = change(value_);
        show(false);
        return answer;
      }
    } catch (...) {
      show(false);
      matchMirror();
      throw;
    }
  }
  // `change` to a copy of `value`.
  void set(const V& value) {
    change([&value](V& v) { v = value; });
  }
  // `set` to `value`, moved into the first copy (the second gets a copy),
  // answering what the first copy held, for the caller to let go of after
  // the lock is released. V moves without throwing.
  [[nodiscard]] V exchange(V value) {
    static_assert(std::is_nothrow_move_constructible_v<V> && std::is_nothrow_move_assignable_v<V>);
    try {
      mirror_ = value;
    } catch (...) {
      matchMirror();
      throw;
    }
    mirrorStale_ = false;
    show(true);
    V previous = std::exchange(value_, std::move(value));
    show(false);
    return previous;
  }

  // What a forked child copies, with no lock: the parent's copy that was
  // shown at the fork.
  [[nodiscard]] const V& shown() const noexcept {
    return mirrorShown_.load(std::memory_order_acquire) ? mirror_ : value_;
  }

 private:
  // Each copy is whole in memory before it is shown, and stays untouched
  // until the other one is shown: the fences keep the stores in that order
  // (a copy's, the flag's, the other copy's) for a fork taken at any point
  // between them. A child only reads what this thread stored, so store
  // order is all it needs: release fences give it, at no cost on x86.
  void show(bool mirror) noexcept {
    std::atomic_thread_fence(std::memory_order_release);
    mirrorShown_.store(mirror, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
  }

  // After a change that threw: the mirror made equal to the value, or
  // marked to be at the next change when that too throws.
  void matchMirror() noexcept {
    try {
      mirror_ = value_;
    } catch (...) {
      mirrorStale_ = true;
    }
  }

  V value_{};
  V mirror_{};
  std::atomic<bool> mirrorShown_{false};
  bool mirrorStale_ = false;  // the mirror differs from the value
};

template <class T>
[[gnu::visibility("hidden")]] void keepParents(T&& value) {
  struct Kept {
    Kept* next;
    std::decay_t<T> value;
  };
  static constinit std::atomic<Kept*> kept{nullptr};
  auto* node = new Kept{kept.load(std::memory_order_relaxed), std::forward<T>(value)};
  while (!kept.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
  }
}

// `PerProcessPart<T>`: `PerProcess` for a part of an object that may be
// destroyed (a member), its lock included, for an object a forked child
// goes on using (a serial queue, an operation queue, a pasteboard). A
// thread of the parent may have held the part's mutex at the fork, or
// waited on its condition variable; the child's first `get()` makes a T
// of its own and keeps the parent's, unused and never destroyed, for the
// rest of the process. The object's destructor destroys this process's
// part only.
//
//   struct Queue { PerProcessPart<Part> part; };   // Part { std::mutex mutex; std::deque<Item> items; };
//   Part& p = queue.part.get();
//   std::lock_guard lock(p.mutex);
template <class T>
class [[gnu::visibility("hidden")]] PerProcessPart : public PerProcess<T> {
 public:
  PerProcessPart() = default;
  PerProcessPart(const PerProcessPart&) = delete;
  PerProcessPart& operator=(const PerProcessPart&) = delete;
  ~PerProcessPart() {
    if (auto* slot = this->slot_.load(std::memory_order_acquire)) core_internal::giveProcessSlot(slot);
    auto* made = this->current_.load(std::memory_order_acquire);
    if (made != nullptr && made->generation == forkGeneration()) {
      // The parents' copies stay reachable once this process's goes.
      if (made->parents != nullptr) keepParents(made->parents);
      delete made;
    }
  }
};

}  // namespace vantrel
