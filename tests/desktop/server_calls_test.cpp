// A call the parent still waits for holds nothing back in a forked child,
// which has none of the parent's threads; a call left waiting for one
// server holds back that server's calls only.
#include "vantrel/platform/desktop/internal/server_calls.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace vantrel::desktop_internal {
namespace {

constexpr std::chrono::milliseconds kLimit{200};
// Calls that answer are given all the time a loaded machine may take.
constexpr std::chrono::milliseconds kAnswerLimit{60'000};

TEST(ServerCalls, AForkedChildDoesNotWaitForTheParentsUnansweredCall) {
  ServerCalls calls;
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  ASSERT_EQ(calls.ask([answered] { answered.wait(); return 1; }, kLimit), std::nullopt);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(calls.ask([] { return 7; }, kAnswerLimit) == 7 ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  answer.set_value();
}

TEST(ServerCalls, ACallLeftWaitingHoldsBackOnlyItsOwnServersCalls) {
  ServerCalls calls;
  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  ASSERT_EQ(calls.ask(":1", [answered] { answered.wait(); return 1; }, kLimit), std::nullopt);
  EXPECT_EQ(calls.ask(":1", [] { return 7; }, kLimit), std::nullopt);  // at once: held back
  EXPECT_EQ(calls.ask(":2", [] { return 7; }, kAnswerLimit), 7);
  EXPECT_EQ(calls.ask([] { return 7; }, kAnswerLimit), 7);
  // Once the call ends, its server's calls run again.
  answer.set_value();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);  // for a broken run
  std::optional<int> again;
  while (!again && std::chrono::steady_clock::now() < until) {
    again = calls.ask(":1", [] { return 7; }, kAnswerLimit);
    if (!again) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(again, 7);
}

}  // namespace
}  // namespace vantrel::desktop_internal
