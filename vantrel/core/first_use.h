// File: vantrel/core/first_use.h
//
// `FirstUse<T>` holds a process-lifetime T that is built on first use and
// never destroyed: every object the library makes once, when first asked
// for, and keeps for the rest of the process. Declare it a `static
// constinit` local and give `get` what builds the T:
//
//   const CharacterSet& urlAllowed() {
//     static constinit FirstUse<const CharacterSet> set;
//     return set.get([] { return buildUrlAllowed(); });
//   }
//
// `get()` alone builds a default T. Built once, it answers the same T to
// every thread, with one acquire load. The first caller builds it, outside
// any lock; the other threads of the process wait for that build (each
// wait a bounded sleep, looked at again, never a lock). A build that
// throws lets the exception through and leaves the T unbuilt, so the next
// call builds again. A build that asks for its own object stops the program
// (`fatal`) rather than waiting for itself.
//
// Unlike a function-local static (or one holding a `NoDestructor`), it is
// safe to fork at any moment: a child finds the T built (and uses the
// parent's), or unbuilt (and builds its own), or being built by a thread
// of the parent, which the child does not have: then the child's first
// call builds its own T and never waits for the parent's, which is
// abandoned (never destroyed). A function-local static's guard would stay
// "being built" in that child for ever.
//
// The holder keeps the T in place (nothing is allocated for it, but in such
// a child), has a trivial destructor (nothing runs at exit) and is
// constant-initialised (nothing runs at load), so it works from the first
// dynamic initialiser to the last exit handler, and from the runtime's
// threads, which are never joined.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <type_traits>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

namespace core_internal {

// What a `FirstUse` keeps beside its object's place: the built object's
// address (null until built), who is building it (0: nobody; else the
// builder's process, by its fork generation; all ones: built), and whether
// the place may hold a parent's half-built object (then this process's
// goes to the heap).
struct FirstUseSlot {
  std::atomic<void*> object{nullptr};
  std::atomic<std::uint32_t> claim{0};
  std::atomic<bool> placeAbandoned{false};
};

// The slow path of `FirstUse::get`: builds the object with
// `build(context, place)` (in `place`, or on the heap when given null)
// unless a thread of this process has built it or is building it (then
// waits for that build), and answers its address.
void* buildFirstUse(FirstUseSlot& slot, void* place, void* (*build)(void* context, void* place), void* context);

}  // namespace core_internal

template <class T>
class FirstUse {
 public:
  constexpr FirstUse() = default;
  FirstUse(const FirstUse&) = delete;
  FirstUse& operator=(const FirstUse&) = delete;
  ~FirstUse() = default;

  // The T, built as `T()` on first use.
  T& get() {
    return get([] { return std::remove_const_t<T>(); });
  }

  // The T, built on first use from what `make()` answers (a T, or what a T
  // is made from). `make` runs on one thread at a time, once per process
  // that builds the T, and again after a run that threw.
  template <class Make>
  T& get(Make&& make) {
    if (void* built = slot_.object.load(std::memory_order_acquire)) [[likely]] {
      return *static_cast<T*>(built);
    }
    return *static_cast<T*>(core_internal::buildFirstUse(slot_, static_cast<void*>(place_),
                                                         &FirstUse::build<std::remove_reference_t<Make>>,
                                                         const_cast<void*>(static_cast<const void*>(&make))));
  }

 private:
  using Object = std::remove_const_t<T>;

  template <class Make>
  static void* build(void* make, void* place) {
    Make& made = *static_cast<Make*>(make);
    return static_cast<void*>(place != nullptr ? new (place) Object(made()) : new Object(made()));
  }

  core_internal::FirstUseSlot slot_;
  // The object's own place: nothing is allocated for it, but in a child
  // whose parent's thread was building it there.
  alignas(Object) unsigned char place_[sizeof(Object)]{};
};

}  // namespace vantrel
