// The system calls of the dispatch calls a program makes in a loop: a
// `sync` onto an idle serial queue, the questions of which queue and which
// run loop the caller is on, and blocks posted to the main queue, each
// counted under strace (tests/support/system_call_count.h). Their work is
// done in user space: a round that asks the kernel anything (which thread
// it is on, a wake-up already owed) pays microseconds for nanoseconds of
// work.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/system_call_count.h"
#include "vantrel/platform/dispatch/dispatch_queue.h"
#include "vantrel/platform/dispatch/run_loop.h"

namespace vantrel::dispatch_system_calls_test {
namespace {

// A call made `rounds` times, on the main thread or on a thread of its own.
struct QuietCall {
  const char* name;
  bool onAnotherThread;
  std::function<void(int rounds)> run;
};
void PrintTo(const QuietCall& call, std::ostream* out) { *out << call.name; }

void serialSyncs(int rounds) {
  auto queue = DispatchQueue::create("quiet");
  int ran = 0;
  for (int i = 0; i < rounds; ++i) queue->sync([&ran] { ++ran; });
  EXPECT_EQ(ran, rounds);
}

void nestedSyncs(int rounds) {
  auto outer = DispatchQueue::create("outer");
  auto inner = DispatchQueue::create("inner");
  int ran = 0;
  for (int i = 0; i < rounds; ++i) outer->sync([&] { inner->sync([&ran] { ++ran; }); });
  EXPECT_EQ(ran, rounds);
}

void mainQueueQuestions(int rounds) {
  const auto main = DispatchQueue::main();
  const bool expected = DispatchQueue::isCurrent(*main);
  int agreed = 0;
  for (int i = 0; i < rounds; ++i) agreed += DispatchQueue::isCurrent(*main) == expected ? 1 : 0;
  EXPECT_EQ(agreed, rounds);
}

void runLoopQuestions(int rounds) {
  const auto first = RunLoop::current();
  int same = 0;
  for (int i = 0; i < rounds; ++i) same += RunLoop::current() == first ? 1 : 0;
  EXPECT_EQ(same, rounds);
}

class QuietDispatchCalls : public ::testing::TestWithParam<QuietCall> {};

TEST_P(QuietDispatchCalls, MakeNoSystemCall) {
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  const QuietCall& call = GetParam();
  if (const int rounds = testing::systemCallRounds()) {
    if (call.onAnotherThread) {
      std::thread([&] { call.run(rounds); }).join();
    } else {
      call.run(rounds);
    }
    return;
  }
  const auto calls = testing::systemCallsPerCall(testing::currentTestName(), 2000, 12000);
  ASSERT_TRUE(calls.available) << calls.why;
  EXPECT_LT(calls.total(), 0.01) << call.name << ": " << calls.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Calls, QuietDispatchCalls,
    ::testing::Values(QuietCall{"SerialSyncOnTheMainThread", false, serialSyncs},
                      QuietCall{"SerialSyncOnAnotherThread", true, serialSyncs},
                      QuietCall{"NestedSyncOnTheMainThread", false, nestedSyncs},
                      QuietCall{"NestedSyncOnAnotherThread", true, nestedSyncs},
                      QuietCall{"IsCurrentMainOnTheMainThread", false, mainQueueQuestions},
                      QuietCall{"IsCurrentMainOnAnotherThread", true, mainQueueQuestions},
                      QuietCall{"RunLoopCurrentOnTheMainThread", false, runLoopQuestions},
                      QuietCall{"RunLoopCurrentOnAnotherThread", true, runLoopQuestions}),
    [](const ::testing::TestParamInfo<QuietCall>& info) { return std::string(info.param.name); });

// Blocks posted to the main queue while a wake-up is already owed add no
// write: the main thread, once woken, takes them all.
struct Posting {
  const char* name;
  bool fromAnotherThread;
};
void PrintTo(const Posting& posting, std::ostream* out) { *out << posting.name; }

class MainQueuePosts : public ::testing::TestWithParam<Posting> {};

TEST_P(MainQueuePosts, WakeTheMainThreadOncePerDrain) {
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  if (const int rounds = testing::systemCallRounds()) {
    int ran = 0;
    const auto post = [&] {
      const auto main = DispatchQueue::main();
      for (int i = 0; i < rounds; ++i) main->async([&ran] { ++ran; });
    };
    if (GetParam().fromAnotherThread) {
      std::thread(post).join();
    } else {
      post();
    }
    EXPECT_EQ(DispatchQueue::drainMain(), static_cast<std::size_t>(rounds));
    EXPECT_EQ(ran, rounds);
    return;
  }
  const auto calls = testing::systemCallsPerCall(testing::currentTestName(), 2000, 20000);
  ASSERT_TRUE(calls.available) << calls.why;
  EXPECT_LT(calls.of("write"), 0.01) << calls.describe();
  // Holding the posted blocks grows the heap: the allocator's own calls.
  EXPECT_LT(calls.totalExcept({"brk", "mmap", "mprotect", "munmap"}), 0.01) << calls.describe();
}

INSTANTIATE_TEST_SUITE_P(Posters, MainQueuePosts,
                         ::testing::Values(Posting{"FromTheMainThread", false},
                                           Posting{"FromAnotherThread", true}),
                         [](const ::testing::TestParamInfo<Posting>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::dispatch_system_calls_test
