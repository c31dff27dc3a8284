// forkGeneration: stable in a process, new in every copy of it.
#include "vantrel/core/internal/fork_generation.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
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

// Statics of their own, more of them than the wipe-on-fork page has words
// for: those past it tell the process by its generation.
constexpr std::size_t kStatics = 600;

template <std::size_t N>
PerProcess<std::uint64_t>& numbered() {
  static constinit PerProcess<std::uint64_t> value;
  return value;
}

template <std::size_t... N>
std::array<PerProcess<std::uint64_t>*, sizeof...(N)> allNumbered(std::index_sequence<N...>) {
  return {&numbered<N>()...};
}

// Each static's object is made once in a process, and afresh in every copy
// of it: a child never gets the parent's, whichever way it was copied.
TEST(PerProcessStatics, EachCopyOfTheProcessMakesItsOwn) {
  const auto statics = allNumbered(std::make_index_sequence<kStatics>());
  std::vector<const std::uint64_t*> parents;
  for (PerProcess<std::uint64_t>* s : statics) {
    std::uint64_t& value = s->get([] { return std::uint64_t{1}; });
    value = 7;  // the parent's, changed after it was made
    parents.push_back(&value);
  }
  for (std::size_t i = 0; i < statics.size(); ++i) EXPECT_EQ(&statics[i]->get(), parents[i]);
  for (pid_t (*copy)() : {&::fork, &::_Fork}) {
    const Numbers child = fromCopy(copy, [&statics, &parents] {
      std::uint64_t fresh = 0, parentsSeen = 0, stable = 0;
      for (std::size_t i = 0; i < statics.size(); ++i) {
        std::uint64_t& value = statics[i]->get([] { return std::uint64_t{1}; });
        fresh += value == 1 ? 1 : 0;
        parentsSeen += &value == parents[i] ? 1 : 0;
        stable += &statics[i]->get() == &value ? 1 : 0;
      }
      return Numbers{fresh, parentsSeen, stable};
    });
    EXPECT_EQ(child[0], kStatics) << "objects made afresh in the child";
    EXPECT_EQ(child[1], 0u) << "objects of the parent's the child used";
    EXPECT_EQ(child[2], kStatics) << "objects the child made once";
  }
  for (std::size_t i = 0; i < statics.size(); ++i) EXPECT_EQ(*parents[i], 7u);
}

// A part's word of the page goes back with the part, to serve the next;
// a part the parent made is made afresh in a child, and a part destroyed in
// the child leaves the parent's alone.
TEST(PerProcessParts, EachCopyOfTheProcessMakesItsOwnAndAWordGoesBackWithItsPart) {
  for (int i = 0; i < 2000; ++i) {
    PerProcessPart<int> part;
    ASSERT_EQ(part.get([i] { return i; }), i);
    ASSERT_EQ(part.get(), i);
  }
  auto kept = std::make_unique<PerProcessPart<std::uint64_t>>();
  std::uint64_t& parents = kept->get([] { return std::uint64_t{7}; });
  const Numbers child = fromCopy(&::fork, [&kept, &parents] {
    std::uint64_t& own = kept->get([] { return std::uint64_t{1}; });
    const Numbers seen{own, &own == &parents ? 1u : 0u, &kept->get() == &own ? 1u : 0u};
    kept.reset();
    return seen;
  });
  EXPECT_EQ(child[0], 1u) << "the child's own part";
  EXPECT_EQ(child[1], 0u) << "the parent's part used in the child";
  EXPECT_EQ(child[2], 1u) << "the child's part made once";
  EXPECT_EQ(&kept->get(), &parents);
  EXPECT_EQ(parents, 7u);
}

struct Chosen {
  Chosen() = default;
  explicit Chosen(int value) : value(value) {}
  std::mutex mutex;
  int value = 0;
};

Chosen& chosen() {
  static constinit PerProcess<Chosen> state;
  return state.getCarrying([](const Chosen& parents) { return Chosen(parents.value); });
}

// What the program set goes on in a child when no thread of the parent
// held the lock at the fork; else the child starts afresh, never waiting.
TEST(PerProcessStatics, ACarriedValueGoesOnUnlessItsLockWasHeld) {
  {
    std::lock_guard lock(chosen().mutex);
    chosen().value = 5;
  }
  for (const bool held : {false, true}) {
    std::unique_lock lock(chosen().mutex, std::defer_lock);
    if (held) lock.lock();
    const Numbers child = fromCopy(&::fork, [] {
      Chosen& own = chosen();
      std::lock_guard ownLock(own.mutex);
      return Numbers{static_cast<std::uint64_t>(own.value)};
    });
    EXPECT_EQ(child[0], held ? 0u : 5u) << (held ? "held" : "free");
  }
}

}  // namespace
}  // namespace vantrel
