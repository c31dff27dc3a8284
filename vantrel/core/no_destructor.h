// File: vantrel/core/no_destructor.h
//
// `NoDestructor<T>` holds a T in place and never destroys it: the runtime's
// threads are never joined, so an object destroyed at exit could still be
// read by one of them.
//
// Which to use: a process-lifetime object built on first use (what a
// function-local static would hold) is a `static constinit FirstUse<T>`
// (`vantrel/core/first_use.h`), never a `static NoDestructor<T>` or any
// other function-local static with dynamic initialisation: a child forked
// while a thread of its parent was building such a static waits for ever
// on its guard, where `FirstUse` builds the child its own.
//
//   const CharacterSet& urlAllowed() {
//     static constinit FirstUse<const CharacterSet> set;
//     return set.get([] { return buildUrlAllowed(); });
//   }
//
// `NoDestructor` stays for a T whose place is fixed otherwise (a member, an
// object a caller makes), which must outlive every use without a
// destructor of its own.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

template <class T>
class NoDestructor {
 public:
  template <class... Args>
  explicit NoDestructor(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  // A copy or move would need a destructor on one side of it.
  NoDestructor(const NoDestructor&) = delete;
  NoDestructor& operator=(const NoDestructor&) = delete;
  ~NoDestructor() = default;

  T& get() noexcept { return *std::launder(reinterpret_cast<T*>(storage_)); }
  const T& get() const noexcept { return *std::launder(reinterpret_cast<const T*>(storage_)); }
  T& operator*() noexcept { return get(); }
  const T& operator*() const noexcept { return get(); }
  T* operator->() noexcept { return &get(); }
  const T* operator->() const noexcept { return &get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace vantrel
