// A header of the checker's sample (scripts/check-fork-locks/checker.py):
// each line marked "finding:" declares a lock a forked child shares with its
// parent, and the checker must report it under each name listed.
#pragma once

#include <memory>
#include <mutex>

namespace sample_bad {

// A class whose state another file defines (hidden_state.h): its lock is
// found from a unit that sees only this declaration.
class Hidden {
 public:
  Hidden();
  ~Hidden();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// An interface whose implementations another file defines
// (hidden_state.h): one of them, behind another, holds a lock.
class Source {
 public:
  virtual ~Source() = default;
  virtual int read() = 0;
};

// An inline variable in a header.
inline std::mutex gInlineInHeader;  // finding: gInlineInHeader

template <class T>
struct HeaderTemplate {
  void touch() {
    static std::mutex perType;  // finding: perType
    std::lock_guard lock(perType);
  }
};

}  // namespace sample_bad

#include "bad.inl"
