// File: vantrel/core/internal/kept_closure.h
//
// Internal to the library (exported for the modules above core, never
// installed): how the library keeps a caller's closure (a queued block, a
// handler, an observer, a delegate's callback).
//
// A closure's code (its call, its copy and its destruction, all through the
// `std::function`'s manager) lives in the library or program that made it.
// A plugin may be closed with `dlclose` as soon as it has learnt that a
// closure ran, was cancelled or was removed, while the library still holds
// it: destroying it then would run unmapped code.
//
// `ClosureCode::of(function)` keeps loaded the shared object whose code
// manages the closure: with libstdc++, the function's manager (the code that
// copies and destroys its target, instantiated where the closure was made);
// elsewhere, the object defining the closure's type (found through its type
// information, which code built without RTTI lacks). `ofClassOf(object)`
// does the same for a polymorphic object, from its vtable (a plugin's
// subclass). Nothing is held when that object can never be unloaded: the
// program itself, or a library linked with `-z nodelete` (every Vantrel
// library); their address ranges are remembered, so such a closure costs a
// few compares. For a plugin's closure the holders share one count per
// object: the first takes a `dlopen` (`RTLD_NOLOAD`) of it, the last lets it
// go with `dlclose`; the others count up and down, lock-free, and find the
// count in the same few steps however many plugins are loaded (a count is
// reused once its object's holds are all gone; there are as many as objects
// held at once).
//
// `KeptClosure<R(Args...)>` is a `std::function` together with its
// `ClosureCode`: the function is destroyed first, then its code may go.
// Every place that keeps a caller's closure past the call that handed it
// over keeps it as a `KeptClosure` (or a `ClosureSlot`, below). Rules:
//   - never destroy one under a library lock: move it out under the lock
//     and let it go after the lock is released (its destructor may call
//     back into the library, or close the plugin it came from);
//   - destroy it before telling anyone that it will not run again (a block
//     that ran, a cancelled timer, a finished operation), where the library
//     itself tells;
//   - never copy the bare `std::function` out of it to keep: a copy outlives
//     the code it needs. Copy the `KeptClosure` (which holds the code again);
//   - whatever else a holder keeps beside it that runs the caller's code
//     when let go (an owner's `weak_ptr` or `shared_ptr`, whose control
//     block is code of whoever made it; a deleter; a caller's object) goes
//     before it: declare the kept closure first, and reset it last.
//
// `keepingCode(function)` answers a `std::function` that holds `function`
// as a shared `KeptClosure`: for places whose type must stay a
// `std::function` (a member other code copies, a getter's answer). Its
// copies are cheap and each keeps the code loaded. Each library that uses it
// keeps its own copy (hidden: no installed header names it).
//
// `ClosureSlot<R(Args...)>` is a `KeptClosure` that one side calls while
// another may release it at any time (a timer's handler, an observer):
// `call` runs it unless released (answers whether it ran); `release()`
// destroys it at once when no call is under way, or else as the last call
// under way returns, on that call's thread. Neither holds the slot's lock
// while the closure runs or is destroyed, so the closure may call back into
// its owner, release itself or be released from another thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {
namespace core_internal {

// The program's own addresses, once a closure of the program has been
// looked up (zero size before): its closures hold nothing, which inline code
// tells without a call. Written once, by kept_closure.cpp.
struct ProgramCodeRange {
  std::atomic<std::uintptr_t> start;
  std::atomic<std::uintptr_t> size;

  [[nodiscard]] bool holds(const void* address) const noexcept {
    const std::uintptr_t length = size.load(std::memory_order_acquire);
    return reinterpret_cast<std::uintptr_t>(address) - start.load(std::memory_order_relaxed) < length;
  }
};
extern ProgramCodeRange programCodeRange;

class ClosureCode {
 public:
  constexpr ClosureCode() noexcept = default;

  // Keeps loaded the object whose code manages `function` (see above).
  template <class R, class... Args>
  [[nodiscard]] static ClosureCode of(const std::function<R(Args...)>& function) noexcept {
    if (!function) return {};
#if defined(__GLIBCXX__)
    // libstdc++ keeps the manager in `_M_manager` of the function's private
    // base (a C-style cast reaches an inaccessible base). Should the layout
    // change, this stops compiling rather than reading something else.
    static_assert(std::is_base_of_v<std::_Function_base, std::function<R(Args...)>>);
    static_assert(std::is_same_v<decltype(std::_Function_base::_M_manager), std::_Function_base::_Manager_type>);
    const auto& base = (const std::_Function_base&)function;
    const auto* manager = reinterpret_cast<const void*>(base._M_manager);
    if (programCodeRange.holds(manager)) return {};
    return at(manager);
#else
    return of(function.target_type());
#endif
  }

  // Keeps loaded the object that defines `object`'s dynamic class.
  template <class T>
  [[nodiscard]] static ClosureCode ofClassOf(const T& object) noexcept {
    static_assert(std::is_polymorphic_v<T>);
#if defined(__GXX_ABI_VERSION)
    // Itanium C++ ABI: the complete object starts with its vtable pointer,
    // which points into the object that defines its class (no RTTI needed).
    return at(*static_cast<const void* const*>(dynamic_cast<const void*>(&object)));
#else
    return of(typeid(object));
#endif
  }

  // Keeps loaded the object that defines `type`; nothing for a type without
  // type information.
  [[nodiscard]] static ClosureCode of(const std::type_info& type) noexcept;
  // Keeps loaded the object mapped at `address` (nothing when none is).
  [[nodiscard]] static ClosureCode at(const void* address) noexcept;

  ClosureCode(ClosureCode&& other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
  ClosureCode& operator=(ClosureCode&& other) noexcept {
    if (this != &other) {
      release();
      held_ = std::exchange(other.held_, nullptr);
    }
    return *this;
  }
  ClosureCode(const ClosureCode&) = delete;
  ClosureCode& operator=(const ClosureCode&) = delete;
  ~ClosureCode() { release(); }

  // Another hold of the same object.
  [[nodiscard]] ClosureCode copy() const noexcept { return held_ != nullptr ? copyHeld() : ClosureCode(); }

  // Whether this keeps a shared object loaded.
  [[nodiscard]] bool holdsObject() const noexcept { return held_ != nullptr; }
  // Whether this hold shares its object's count with the object's other
  // holds (else it is a `dlopen` of its own, taken and let go apart).
  [[nodiscard]] bool sharesCount() const noexcept { return held_ != nullptr && isCounted(held_); }

  // For tests (out of line, so that a test plugin instantiates none of the
  // inline code here): how many counts of plugins' holds the process has
  // room for, in use or free (it grows only when all are in use at once);
  // and whether a hold of the code at `address` shares its object's count.
  [[nodiscard]] static std::size_t countedRecords() noexcept;
  [[nodiscard]] static bool holdAtSharesCount(const void* address) noexcept;

 private:
  friend class ClosureCodeRun;
  explicit ClosureCode(void* held) noexcept : held_(held) {}
  void release() noexcept {
    if (held_ != nullptr) releaseHeld(std::exchange(held_, nullptr), 1);
  }
  [[nodiscard]] ClosureCode copyHeld() const noexcept;
  // Lets go of `count` holds counted in `held`.
  static void releaseHeld(void* held, std::size_t count) noexcept;
  // Whether holds like `held` are counted (one count per object), so that
  // several may be let go at once; else each is a `dlopen` of its own.
  static bool isCounted(const void* held) noexcept { return (reinterpret_cast<std::uintptr_t>(held) & 1) == 0; }
  void* held_ = nullptr;  // what kept_closure.cpp counts the hold in
};

// `ClosureCodeRun`: holds let go together. Holds of one object that come
// one after another (the blocks a serial queue runs in turn, each destroyed
// as it returns) are gathered here and let go with one count down when a
// hold of another object comes, at `flush()`, or when the run is destroyed;
// meanwhile the object stays loaded as it would anyway, held by the next
// of them. Not thread-safe: one thread's.
class ClosureCodeRun {
 public:
  ClosureCodeRun() = default;
  ClosureCodeRun(const ClosureCodeRun&) = delete;
  ClosureCodeRun& operator=(const ClosureCodeRun&) = delete;
  ~ClosureCodeRun() { flush(); }

  // Whether `code` holds the object this run holds (then `add` gathers
  // it); not when the run or `code` holds nothing.
  [[nodiscard]] bool continuedBy(const ClosureCode& code) const noexcept {
    return held_ != nullptr && code.held_ == held_ && ClosureCode::isCounted(held_);
  }
  // Takes `code`'s hold; lets the gathered ones go first when it is not
  // one of theirs.
  void add(ClosureCode code) noexcept {
    if (code.held_ == nullptr) return;
    if (!continuedBy(code)) flush();
    if (held_ == nullptr) held_ = code.held_;
    code.held_ = nullptr;
    ++count_;
  }
  void flush() noexcept {
    if (held_ != nullptr) ClosureCode::releaseHeld(std::exchange(held_, nullptr), std::exchange(count_, 0));
  }

 private:
  void* held_ = nullptr;
  std::size_t count_ = 0;
};

template <class Signature>
class KeptClosure;

template <class R, class... Args>
class KeptClosure<R(Args...)> {
 public:
  using Function = std::function<R(Args...)>;

  KeptClosure() noexcept = default;
  // Implicit: a member that held a `std::function` takes the same values.
  KeptClosure(Function function) : code_(ClosureCode::of(function)), function_(std::move(function)) {}
  KeptClosure(const KeptClosure& other) : code_(other.code_.copy()), function_(other.function_) {}
  KeptClosure(KeptClosure&& other) noexcept = default;
  KeptClosure& operator=(KeptClosure other) noexcept {
    reset();
    function_ = std::move(other.function_);
    code_ = std::move(other.code_);
    return *this;
  }
  ~KeptClosure() { reset(); }

  // Destroys the closure, then lets its code go.
  void reset() noexcept {
    function_ = nullptr;
    code_ = ClosureCode();
  }
  // Destroys the closure and answers the hold of its code, for the caller
  // to let go (at once or in a `ClosureCodeRun`).
  [[nodiscard]] ClosureCode resetKeepingCode() noexcept {
    function_ = nullptr;
    return std::move(code_);
  }
  [[nodiscard]] const ClosureCode& code() const noexcept { return code_; }

  explicit operator bool() const noexcept { return static_cast<bool>(function_); }
  R operator()(Args... args) const { return function_(std::forward<Args>(args)...); }
  [[nodiscard]] bool holdsObject() const noexcept { return code_.holdsObject(); }

 private:
  ClosureCode code_;   // declared first: destroyed after the function
  Function function_;
};

template <class R, class... Args>
[[gnu::visibility("hidden")]] std::function<R(Args...)> keepingCode(std::function<R(Args...)> function) {
  if (!function) return {};
  auto kept = std::make_shared<const KeptClosure<R(Args...)>>(std::move(function));
  return [kept](Args... args) -> R { return (*kept)(std::forward<Args>(args)...); };
}

template <class Signature>
class ClosureSlot;

template <class R, class... Args>
class ClosureSlot<R(Args...)> {
 public:
  using Function = std::function<R(Args...)>;

  ClosureSlot() = default;
  explicit ClosureSlot(Function function) : closure_(std::move(function)) {}
  ClosureSlot(const ClosureSlot&) = delete;
  ClosureSlot& operator=(const ClosureSlot&) = delete;
  ~ClosureSlot() = default;  // no call can be under way once the owner goes

  // Runs the closure unless it was released; answers whether it ran. The
  // closure's result is dropped (slots hold handlers).
  bool call(Args... args) {
    {
      std::lock_guard lock(mutex_);
      if (released_ || !closure_) return false;
      ++calls_;
    }
    struct Leave {
      ClosureSlot& slot;
      ~Leave() {
        KeptClosure<R(Args...)> gone;
        {
          std::lock_guard lock(slot.mutex_);
          if (--slot.calls_ == 0 && slot.released_) gone = std::move(slot.closure_);
        }
      }
    } leave{*this};
    // Not released while a call is under way: `closure_` stays put.
    closure_(std::forward<Args>(args)...);
    return true;
  }

  // No call starts after this; the closure is destroyed now, or when the
  // calls under way have returned.
  void release() noexcept {
    KeptClosure<R(Args...)> gone;
    std::lock_guard lock(mutex_);
    released_ = true;
    if (calls_ == 0) gone = std::move(closure_);
    // `gone` is destroyed after the lock is released (declared before it).
  }

  [[nodiscard]] bool isReleased() const {
    std::lock_guard lock(mutex_);
    return released_;
  }
  // Whether the closure is still held (released or not).
  [[nodiscard]] bool holdsClosure() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(closure_);
  }

 private:
  // program-owned: the slot of a timer or source, which its owner calls
  // and releases
  mutable std::mutex mutex_;
  KeptClosure<R(Args...)> closure_;
  std::size_t calls_ = 0;
  bool released_ = false;
};

}  // namespace core_internal
}  // namespace vantrel
