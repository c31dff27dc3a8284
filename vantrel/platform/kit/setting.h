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
// Each value set is published whole through an atomic pointer and `get`
// copies the one current then; a value replaced is freed by a later write
// (or with the setting) once no read is under way. A called function runs
// on a copy.
#pragma once

#include <atomic>
#include <concepts>
#include <utility>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

template <class T>
class Setting {
 public:
  explicit Setting(T initial) : initial_(initial), current_(new Value{std::move(initial), nullptr}) {}

  // Settings are identities; copying one would fork it.
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;
  ~Setting() {
    freeChain(current_.load());
    freeChain(retired_.load());
  }

  [[nodiscard]] T get() const {
    // Counted, so that no write frees the value while it is copied (a copy
    // that throws is counted out too).
    struct Reading {
      std::atomic<int>& readers;
      explicit Reading(std::atomic<int>& count) : readers(count) { readers.fetch_add(1); }
      ~Reading() { readers.fetch_sub(1); }
    } reading(readers_);
    return current_.load()->value;
  }
  void set(T value) {
    retire(current_.exchange(new Value{std::move(value), nullptr}));
    // Every value retired so far left `current_` before this point: a read
    // that may still copy one was counted before the count is looked at.
    Value* retired = retired_.exchange(nullptr);
    if (readers_.load() == 0) {
      freeChain(retired);
    } else {
      while (retired != nullptr) {
        Value* next = retired->next;
        retire(retired);
        retired = next;
      }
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
  // One value set, never changed while current; `next` links the values
  // replaced and not yet freed.
  struct Value {
    const T value;
    Value* next;
  };

  void retire(Value* value) {
    value->next = retired_.load();
    while (!retired_.compare_exchange_weak(value->next, value)) {
    }
  }
  static void freeChain(Value* value) {
    while (value != nullptr) {
      Value* next = value->next;
      delete value;
      value = next;
    }
  }

  const T initial_;
  std::atomic<Value*> current_;
  std::atomic<Value*> retired_{nullptr};
  mutable std::atomic<int> readers_{0};  // reads under way
};

}  // namespace vantrel
