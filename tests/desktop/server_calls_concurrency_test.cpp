// Work that waits on another process (here, on a promise the test keeps)
// holds a thread of its own, never the caller past the limit.
#include "vantrel/platform/desktop/internal/server_calls.h"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "vantrel/core/console.h"

namespace vantrel::desktop_internal {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kLimit{200};
// For calls that answer: all the time a loaded machine may take to start
// and run their thread.
constexpr milliseconds kAnswerLimit{60'000};

TEST(ServerCalls, AnAnsweredCallGivesItsResult) {
  ServerCalls calls;
  EXPECT_EQ(calls.ask([] { return std::string("answer"); }, kAnswerLimit), "answer");
  EXPECT_EQ(calls.ask([] { return 42; }, kAnswerLimit), 42);
}

TEST(ServerCalls, AnUnansweredCallLeavesTheCallerAndHoldsBackTheNextOnesUntilItEnds) {
  ServerCalls calls;
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  auto start = Clock::now();
  EXPECT_EQ(calls.ask([answered] { answered.wait(); return 1; }, kLimit), std::nullopt);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, kLimit);
  EXPECT_LT(waited, kLimit + milliseconds(500));

  // While the first one waits, the next ones answer at once, without
  // running: not after their own limit (long here, so that a loaded
  // machine's scheduling is no part of the difference).
  std::atomic<bool> ran{false};
  start = Clock::now();
  EXPECT_EQ(calls.ask([&ran] { ran = true; return 2; }, kAnswerLimit), std::nullopt);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_FALSE(ran);

  answer.set_value();
  std::optional<int> next;
  const auto deadline = Clock::now() + std::chrono::seconds(120);  // for a broken run
  while (!next && Clock::now() < deadline) {
    next = calls.ask([] { return 3; }, kLimit);
    if (!next) std::this_thread::sleep_for(milliseconds(5));
  }
  EXPECT_EQ(next, 3);
}

// The caller waited a quarter of the limit and 50 ms past it (the kit's
// questions, whose header says 5 s, answered after 6.3 s).
TEST(ServerCalls, AnUnansweredCallHoldsTheCallerForTheLimitAndNoLonger) {
  constexpr milliseconds limit{1000};
  ServerCalls calls;
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  const auto start = Clock::now();
  EXPECT_EQ(calls.ask([answered] { answered.wait(); return 1; }, limit), std::nullopt);
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, limit);
  EXPECT_LT(waited, limit + limit / 5);
  answer.set_value();
}

// Steps of a quarter of the limit, twice the limit in all: a loaded machine
// may oversleep a step by most of the limit.
TEST(ServerCalls, EachAnswerGivesTheWorkTheLimitAgain) {
  constexpr milliseconds limit{1000};
  ServerCalls calls;
  const bool finished = calls.run(
      [limit](AnswerClock& clock) {
        for (int step = 0; step < 8; ++step) {
          std::this_thread::sleep_for(limit / 4);
          clock.answered();
        }
      },
      limit);
  EXPECT_TRUE(finished);
}

TEST(ServerCalls, AThrowIsReportedAndFailsTheCall) {
  ServerCalls calls;
  ConsoleCapture capture;
  EXPECT_EQ(calls.ask([]() -> int { throw std::runtime_error("no answer"); }, kAnswerLimit), std::nullopt);
  EXPECT_EQ(capture.standardError(),
            "Uncaught exception in a request on a thread waiting for the X server: no answer\n");
  EXPECT_EQ(calls.ask([] { return 1; }, kAnswerLimit), 1);
}

}  // namespace
}  // namespace vantrel::desktop_internal
