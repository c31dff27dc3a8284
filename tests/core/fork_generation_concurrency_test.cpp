// forkGeneration: the first calls of a process, made at once by several
// threads, agree.
#include "vantrel/core/internal/fork_generation.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/fork_generation_test_support.h"
#include "tests/support/spawn_self.h"

namespace vantrel {
namespace {

constexpr const char* kFreshProgramVariable = "VANTREL_FORK_GENERATION_FRESH";

// In a program of its own (this one started again), no call has taken the
// process's number yet when the threads race for it.
TEST(ForkGeneration, FirstCallsFromSeveralThreadsAgree) {
  if (std::getenv(kFreshProgramVariable) != nullptr) {
    const std::vector<std::uint64_t> seen = testing::numbersFromThreadsAtOnce(8);
    EXPECT_NE(seen[0], 0u);
    for (const std::uint64_t number : seen) EXPECT_EQ(number, seen[0]);
    EXPECT_EQ(forkGeneration(), seen[0]);
    return;
  }
  testing::expectPassesAlone("ForkGeneration.FirstCallsFromSeveralThreadsAgree", kFreshProgramVariable);
}

}  // namespace
}  // namespace vantrel
