// The state of the sample's `Hidden` (bad.hpp), in a header of the sample
// that no source file includes.
#pragma once

#include <condition_variable>

#include "bad.hpp"

namespace sample_bad {

struct Hidden::State {
  std::condition_variable changed;
};

// Implementations of the sample's `Source` (bad.hpp), one deriving from
// the other.
class CountingSource : public Source {
 public:
  int read() override { return ++count_; }

 private:
  int count_ = 0;
};
class WaitingSource : public CountingSource {
 private:
  std::condition_variable ready_;
};

}  // namespace sample_bad
