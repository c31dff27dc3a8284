// forkGeneration: stable in a process, new in every copy of it.
#include "vantrel/core/internal/fork_generation.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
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
  struct Set {
    std::vector<std::uint64_t> values;
  };
  Chosen() = default;
  explicit Chosen(const Set& parents) : carried(parents) {}
  std::mutex mutex;
  Carried<Set> carried;
};

Chosen& chosen() {
  static constinit PerProcess<Chosen> state;
  return state.getCarrying();
}

// In a copy of the process: how many values it has, and their sum.
Numbers chosenInChild() {
  Chosen& own = chosen();
  std::lock_guard ownLock(own.mutex);
  std::uint64_t sum = 0;
  for (const std::uint64_t value : own.carried->values) sum += value;
  return Numbers{own.carried->values.size(), sum};
}

// What the program set goes on in a child forked at any moment, never
// waiting: while a thread of the parent holds the state's lock (reading,
// or computing under it), and half way through each step of a change,
// where the child has the whole value from before the change or from
// after it.
TEST(PerProcessStatics, ACarriedValueGoesOnWhateverTheParentWasDoing) {
  {
    std::lock_guard lock(chosen().mutex);
    chosen().carried.set({{1, 2}});
  }
  {
    std::lock_guard lock(chosen().mutex);
    EXPECT_EQ(fromCopy(&::fork, chosenInChild), (Numbers{2, 3})) << "lock held";
  }
  std::vector<Numbers> seen;
  {
    std::lock_guard lock(chosen().mutex);
    chosen().carried.change([&seen](Chosen::Set& set) {
      set.values.push_back(3);
      seen.push_back(fromCopy(&::fork, chosenInChild));
      set.values.push_back(4);
    });
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (Numbers{2, 3})) << "in the change of the copy a child does not see yet";
  EXPECT_EQ(seen[1], (Numbers{4, 10})) << "in the change of the other copy";
  EXPECT_EQ(fromCopy(&::fork, chosenInChild), (Numbers{4, 10})) << "after the change";
}

// A change that throws on either copy leaves the value as it was, shown
// whole to a child, and the next change applies to both copies.
TEST(Carried, AChangeThatThrowsLeavesTheValueAsItWas) {
  for (const int throwingCall : {1, 2}) {
    SCOPED_TRACE(throwingCall);
    Carried<std::vector<int>> carried(std::vector<int>{1});
    int calls = 0;
    EXPECT_THROW(carried.change([&](std::vector<int>& values) {
      if (++calls == throwingCall) throw std::length_error("full");
      values.push_back(2);
    }),
                 std::length_error);
    EXPECT_EQ(*carried, std::vector<int>{1});
    EXPECT_EQ(carried.shown(), std::vector<int>{1});
    std::vector<std::vector<int>> shownDuring;
    const std::size_t size = carried.change([&](std::vector<int>& values) {
      shownDuring.push_back(carried.shown());
      values.push_back(3);
      return values.size();
    });
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(*carried, (std::vector<int>{1, 3}));
    EXPECT_EQ(carried.shown(), (std::vector<int>{1, 3}));
    EXPECT_EQ(shownDuring, (std::vector<std::vector<int>>{{1}, {1, 3}}));
  }
}

}  // namespace
}  // namespace vantrel
