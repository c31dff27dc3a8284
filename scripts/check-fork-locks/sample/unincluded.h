// A header of the checker's sample that no source file includes: the
// checker still reads it.
#pragma once

#include <shared_mutex>

namespace sample_unincluded {

extern std::shared_timed_mutex gNobodyIncludesThis;  // finding: gNobodyIncludesThis

}  // namespace sample_unincluded
