// The state of the sample's `Hidden` (bad.hpp), in a header of the sample
// that no source file includes.
#pragma once

#include <condition_variable>

#include "bad.hpp"

namespace sample_bad {

struct Hidden::State {
  std::condition_variable changed;
};

}  // namespace sample_bad
