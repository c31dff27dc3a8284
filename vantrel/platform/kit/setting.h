// File: vantrel/platform/kit/setting.h
//
// `Setting<T>`: a process-wide value the host may replace, such as a default
// priority, a default frame or a conversion function. Each setting is a
// `FirstUse` static behind an accessor (vantrel/core/first_use.h), so it is
// created safely on first use, even under concurrent first use or in a
// forked child, and never destroyed (a thread that is never joined may read
// it during exit):
//
//   Setting<float>& LayoutPriorityDefaultLow() {
//     static constinit FirstUse<Setting<float>> setting;
//     return setting.get([] { return Setting<float>(250.0f); });
//   }
//   LayoutPriorityDefaultLow().set(200);        // later reads see 200
//   float p = LayoutPriorityDefaultLow().get();
//   LayoutPriorityDefaultLow().reset();         // back to 250 (tests)
//
// A setting holding a callable can be called directly: `PointFromString()(text)`
// calls the function current at the time of the call.
//
// A write racing a read is safe, and neither takes a lock, so a forked
// child never waits for a thread of its parent (which may have been reading
// or writing at the fork) and goes on with the value its parent set last.
// Each value set is published whole through an atomic word and `get`
// copies the one current then. The word counts the reads begun on the
// current value, and each value counts the reads of it that have ended, so
// a write frees every replaced value it looks at whose reads have all
// ended, and keeps the others for a later write to look at again. A write
// looks at the value it replaced and at every one kept before it that no
// other write is looking at.
//
// The values alive, however many reads and writes came before: the current
// one, those reads are copying now, and those a read was copying when a
// write last looked at them. With one write at a time that is at most the
// reads under way plus two. Writes made at the same time each look at what
// they took, apart, and each keeps what it found read: with w writes and r
// reads under way at once, the values alive stay below 2 + w + w(w + 1)r,
// and the next write made alone frees every value no read is copying. A
// write costs the same whatever the readers do. Reads under way at once
// must number fewer than 65,536 (the width of the word's count). A read
// that a fork cut short in the parent keeps only the value it was copying
// alive in the child. A called function runs on a copy.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

template <class T>
class Setting {
 public:
  explicit Setting(T initial) : initial_(initial), current_(wordOf(new Value(std::move(initial)))) {
    whole_.store(valueOf(current_.load(std::memory_order_relaxed)), std::memory_order_relaxed);
  }

  // Settings are identities; copying one would fork it.
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;
  // No read may be under way.
  ~Setting() {
    delete valueOf(current_.load(std::memory_order_acquire));
    freeChain(replaced_.load(std::memory_order_acquire));
  }

  [[nodiscard]] T get() const {
    // Counted on the word that names the value in the same step that finds
    // it, so no write frees the value while it is copied; and counted out
    // on the value (a copy that throws too).
    struct Reading {
      Value* value;
      ~Reading() { value->readsEnded.fetch_add(1, std::memory_order_release); }
    } reading{valueOf(current_.fetch_add(kOneRead, std::memory_order_acquire))};
    return reading.value->value;
  }
  void set(T value) {
    const std::uint64_t replaced = current_.exchange(wordOf(new Value(std::move(value))), std::memory_order_acq_rel);
    // The current value's address, whole, even when a write beside this
    // one had put an older one there.
    for (Value* now = valueOf(current_.load());;) {
      whole_.store(now);
      Value* const after = valueOf(current_.load());
      if (after == now) break;
      now = after;
    }
    Value* old = valueOf(replaced);
    old->readsBegun = static_cast<std::uint16_t>(replaced >> kPointerBits);
    // The values replaced earlier and still read: those whose reads have
    // all ended go now, the others wait for a later write with this one.
    // A write that runs beside this one takes the values this one left.
    old->next = replaced_.exchange(nullptr, std::memory_order_acquire);
    Value* kept = nullptr;
    Value* keptLast = nullptr;
    for (Value* next; old != nullptr; old = next) {
      next = old->next;
      if (static_cast<std::uint16_t>(old->readsEnded.load(std::memory_order_acquire)) == old->readsBegun) {
        delete old;
        continue;
      }
      old->next = kept;
      kept = old;
      if (keptLast == nullptr) keptLast = old;
    }
    if (kept == nullptr) return;
    keptLast->next = replaced_.load(std::memory_order_relaxed);
    while (!replaced_.compare_exchange_weak(keptLast->next, kept, std::memory_order_release, std::memory_order_relaxed)) {
    }
  }
  // Back to the value the setting was created with.
  void reset() { set(initial_); }

  template <class... Args>
    requires std::invocable<const T&, Args...>
  decltype(auto) operator()(Args&&... args) const {
    const T function = get();
    return function(std::forward<Args>(args)...);
  }

 private:
  // One value set, never changed.
  struct Value {
    explicit Value(T&& v) : value(std::move(v)) {}
    const T value;
    // Counted modulo 2^16, the width of the word's count: equal when none
    // of the (fewer than 65,536) reads of the value is under way.
    std::atomic<std::uint64_t> readsEnded{0};
    std::uint16_t readsBegun = 0;  // set when replaced
    Value* next = nullptr;         // the values replaced and still read
  };

  // The word: the value's address in its low 48 bits (every address a
  // 64-bit Linux process gets from the allocator lies below 2^47), the
  // reads begun on it in the 16 above, wrapping.
  static constexpr unsigned kPointerBits = sizeof(void*) == 8 ? 48 : 32;
  static constexpr std::uint64_t kOneRead = std::uint64_t{1} << kPointerBits;
  static constexpr std::uint64_t kPointerMask = kOneRead - 1;

  static std::uint64_t wordOf(Value* value) {
    const auto word = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value));
    if (word > kPointerMask) [[unlikely]] std::abort();  // an address no read count could sit beside
    return word;
  }
  static Value* valueOf(std::uint64_t word) {
    return reinterpret_cast<Value*>(static_cast<std::uintptr_t>(word & kPointerMask));
  }
  static void freeChain(Value* value) {
    while (value != nullptr) delete std::exchange(value, value->next);
  }

  const T initial_;
  // The current value's address and, above it, the reads begun on it.
  mutable std::atomic<std::uint64_t> current_;
  // A current value's address, whole: the one tools that look for
  // pointers (a leak checker) find, since the word's count hides it.
  std::atomic<Value*> whole_{nullptr};
  std::atomic<Value*> replaced_{nullptr};
};

}  // namespace vantrel
