// forkGeneration: the first calls of a process, made at once by several
// threads, agree.
#include "vantrel/core/internal/fork_generation.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/spawn_self.h"

namespace vantrel {
namespace {

constexpr const char* kFreshProgramVariable = "VANTREL_FORK_GENERATION_FRESH";

// In a program of its own (this one started again), no call has taken the
// process's number yet when the threads race for it.
TEST(ForkGeneration, FirstCallsFromSeveralThreadsAgree) {
  if (std::getenv(kFreshProgramVariable) != nullptr) {
    constexpr int kThreads = 8;
    std::atomic<bool> go{false};
    std::vector<std::uint64_t> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&go, &seen, i] {
        while (!go.load()) std::this_thread::yield();
        seen[static_cast<std::size_t>(i)] = forkGeneration();
      });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    EXPECT_NE(seen[0], 0u);
    for (const std::uint64_t number : seen) EXPECT_EQ(number, seen[0]);
    EXPECT_EQ(forkGeneration(), seen[0]);
    return;
  }
  const pid_t pid = testing::spawnThisProgram("ForkGeneration.FirstCallsFromSeveralThreadsAgree",
                                              std::string(kFreshProgramVariable) + "=1");
  ASSERT_GT(pid, 0);
  int status = 0;
  pid_t ended = 0;
  const auto start = std::chrono::steady_clock::now();
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_EQ(ended, pid) << "the program did not end within 60 s";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace vantrel
