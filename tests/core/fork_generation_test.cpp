// forkGeneration: stable in a process, new in every copy of it.
#include "vantrel/core/internal/fork_generation.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core/fork_generation_test_support.h"

namespace vantrel {
namespace {

using Numbers = std::array<std::uint64_t, 4>;

// Sends `numbers` to the parent and ends the copy (only system calls: the
// copy may be of a process with threads).
[[noreturn]] void sendAndEnd(int fd, const Numbers& numbers) {
  const bool sent = ::write(fd, numbers.data(), sizeof numbers) == static_cast<ssize_t>(sizeof numbers);
  ::_exit(sent ? 0 : 1);
}

// Copies the process with `copy`, runs `inChild` there, and answers what it sent.
template <class InChild>
Numbers fromCopy(pid_t (*copy)(), InChild inChild) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t child = copy();
  if (child == 0) {
    ::close(ends[0]);
    sendAndEnd(ends[1], inChild());
  }
  ::close(ends[1]);
  Numbers got{};
  const ssize_t read = child > 0 ? ::read(ends[0], got.data(), sizeof got) : -1;
  ::close(ends[0]);
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  EXPECT_TRUE(child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read, static_cast<ssize_t>(sizeof got));
  return got;
}

// _Fork runs no fork handlers: only the kernel's wipe of the marker tells
// the child.
TEST(ForkGeneration, EachCopyOfTheProcessSeesANewNumberThatStays) {
  const std::uint64_t parent = forkGeneration();
  EXPECT_NE(parent, 0u);
  for (pid_t (*copy)() : {&::fork, &::_Fork}) {
    const Numbers child = fromCopy(copy, [copy] {
      const std::uint64_t first = forkGeneration();
      const std::uint64_t again = forkGeneration();
      const Numbers grandchild = fromCopy(copy, [] { return Numbers{forkGeneration(), forkGeneration()}; });
      return Numbers{first, again, grandchild[0], grandchild[1]};
    });
    EXPECT_NE(child[0], parent);
    EXPECT_EQ(child[1], child[0]);
    EXPECT_NE(child[2], child[0]);
    EXPECT_NE(child[2], parent);
    EXPECT_EQ(child[3], child[2]);
    EXPECT_EQ(forkGeneration(), parent);
  }
}

// The child's first calls race to move the number on: every thread of the
// child gets the same new number.
TEST(ForkGeneration, ThreadsOfAChildAgreeOnItsNumber) {
  const std::uint64_t parent = forkGeneration();
  const Numbers child = fromCopy(&::fork, [] {
    const std::vector<std::uint64_t> seen = testing::numbersFromThreadsAtOnce(8);
    std::uint64_t disagreeing = 0;
    for (const std::uint64_t number : seen) disagreeing += number != seen[0] ? 1 : 0;
    return Numbers{seen[0], disagreeing, forkGeneration()};
  });
  EXPECT_NE(child[0], parent);
  EXPECT_EQ(child[1], 0u) << "threads that saw another number";
  EXPECT_EQ(child[2], child[0]);
}

}  // namespace
}  // namespace vantrel
