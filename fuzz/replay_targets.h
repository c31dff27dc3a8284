// The fuzz targets the replay program holds, by name: the table is
// generated at configure time (fuzz_replay_targets.cpp), the program looks
// a target up in it (replay_main.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantrel_fuzz_replay {
struct Target {
  std::string_view name;
  int (*run)(const std::uint8_t*, std::size_t);
};
extern const Target kTargets[];
extern const std::size_t kTargetCount;
}  // namespace vantrel_fuzz_replay
