// Inline definitions of the sample's bad.hpp (a file the checker reads
// whatever its extension).
#include <condition_variable>

namespace sample_bad {

inline std::condition_variable_any& changedInInl() {
  static std::condition_variable_any changed;  // finding: changed
  return changed;
}

}  // namespace sample_bad
