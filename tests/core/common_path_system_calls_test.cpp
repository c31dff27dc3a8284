// The system calls of the core calls a program makes in a loop, counted
// under strace (tests/support/system_call_count.h): `isMainThread()` asks
// the kernel nothing once a thread knows its answer, and a trace print
// makes the one write of its line.
#include <functional>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/system_call_count.h"
#include "vantrel/core/thread.h"
#include "vantrel/core/trace.h"

namespace vantrel::core_system_calls_test {
namespace {

void onThread(bool another, const std::function<void()>& run) {
  if (another) {
    std::thread(run).join();
  } else {
    run();
  }
}

struct MainThreadAsk {
  const char* name;
  bool onAnotherThread;
};
void PrintTo(const MainThreadAsk& ask, std::ostream* out) { *out << ask.name; }

class MainThreadQuestions : public ::testing::TestWithParam<MainThreadAsk> {};

TEST_P(MainThreadQuestions, MakeNoSystemCall) {
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  const bool another = GetParam().onAnotherThread;
  if (const int rounds = testing::systemCallRounds()) {
    onThread(another, [&] {
      int agreed = 0;
      for (int i = 0; i < rounds; ++i) agreed += isMainThread() != another ? 1 : 0;
      EXPECT_EQ(agreed, rounds);
    });
    return;
  }
  const auto calls = testing::systemCallsPerCall(testing::currentTestName(), 2000, 20000);
  ASSERT_TRUE(calls.available) << calls.why;
  EXPECT_LT(calls.total(), 0.01) << calls.describe();
}

INSTANTIATE_TEST_SUITE_P(Threads, MainThreadQuestions,
                         ::testing::Values(MainThreadAsk{"OnTheMainThread", false},
                                           MainThreadAsk{"OnAnotherThread", true}),
                         [](const ::testing::TestParamInfo<MainThreadAsk>& info) {
                           return std::string(info.param.name);
                         });

// Each print writes its line to the console: one write, and nothing else
// (no question of which thread or process is printing). A dated print's
// time zone is looked at again once a second, so a slow run (a loaded
// machine, the tracer) looks more often: what those looks can add, for
// the time the run took, is allowed for.
struct TracePrint {
  const char* name;
  bool onAnotherThread;
  void (*print)();
};
void PrintTo(const TracePrint& print, std::ostream* out) { *out << print.name; }

class TracePrints : public ::testing::TestWithParam<TracePrint> {};

TEST_P(TracePrints, MakeOneWritePerLine) {
  if (!testing::kSystemCallsCounted) GTEST_SKIP() << "counted in the optimised build";
  const TracePrint& print = GetParam();
  if (const int rounds = testing::systemCallRounds()) {
    onThread(print.onAnotherThread, [&] {
      for (int i = 0; i < rounds; ++i) print.print();
    });
    return;
  }
  const auto calls = testing::systemCallsPerCall(testing::currentTestName(), 1000, 6000);
  ASSERT_TRUE(calls.available) << calls.why;
  EXPECT_NEAR(calls.of("write"), 1.0, 0.01) << calls.describe();
  EXPECT_LT(calls.totalExcept({"write"}) - calls.timeZoneLooksPerRound(), 0.01) << calls.describe();
}

INSTANTIATE_TEST_SUITE_P(
    Prints, TracePrints,
    ::testing::Values(TracePrint{"FileLogOnTheMainThread", false, [] { qfilelog("step"); }},
                      TracePrint{"FileLogOnAnotherThread", true, [] { qfilelog("step"); }},
                      TracePrint{"LineLog", false, [] { qlinelog("step"); }},
                      TracePrint{"LineLogAtAGivenPosition", true, [] { qlinelog("step", "f.cpp", "g", 1, 2); }},
                      TracePrint{"Flow", false, [] { qflow("step"); }},
                      TracePrint{"Marker", true, [] { dmprint(true, "step"); }},
                      TracePrint{"SystemLogFlowOnTheMainThread", false, [] { qnsflow("step"); }},
                      TracePrint{"SystemLogFlowOnAnotherThread", true, [] { qnsflow("step"); }}),
    [](const ::testing::TestParamInfo<TracePrint>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantrel::core_system_calls_test
