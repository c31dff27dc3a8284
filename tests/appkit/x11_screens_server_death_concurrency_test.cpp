// An X server killed while several threads ask it for screens, captures and
// the active window (skipped when Xvfb is missing or the build has no X11).
#include <gtest/gtest.h>

#if VANTREL_TESTS_WITH_X11
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xvfb_server.h"
#include "vantrel/platform/kit/proc_running_applications.h"
#include "vantrel/platform/kit/screen_provider.h"

namespace vantrel::x11_screens_server_death_concurrency_test {
namespace {

using Clock = std::chrono::steady_clock;

// The longest a screens, capture or active-window question waits for a
// server (kServerAnswerLimit), and what a busy machine may add to it.
constexpr auto kAnswerLimit = std::chrono::milliseconds(5000);
constexpr auto kSlack = std::chrono::milliseconds(1000);

enum class Question { screens, capture, activeWindow };

// Keeps the display number of a server the test killed from other servers
// (another test's too, which may start one at any moment): the lock file an
// X server would keep, made again once the kill has removed it. False when
// another server took the number first: questions to it then reach that
// server.
class DisplayNumberHold {
 public:
  explicit DisplayNumberHold(const std::string& displayName) : path_("/tmp/.X" + displayName.substr(1) + "-lock") {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    held_ = fd >= 0;
    if (held_) ::close(fd);
  }
  ~DisplayNumberHold() {
    if (held_) ::unlink(path_.c_str());
  }
  DisplayNumberHold(const DisplayNumberHold&) = delete;
  DisplayNumberHold& operator=(const DisplayNumberHold&) = delete;

  [[nodiscard]] bool held() const { return held_; }

 private:
  std::string path_;
  bool held_ = false;
};

// Whether a question answered as the kit answers for a display that is not
// there: no screens, no image, no frontmost application.
bool askAnswersNothing(Question question, X11ScreenProvider& provider, ProcRunningApplications& applications) {
  switch (question) {
    case Question::screens:
      return provider.screens().empty();
    case Question::capture:
      return !provider.createDisplayImage(0).has_value();
    case Question::activeWindow:
      return applications.frontmostApplication() == nullptr;
  }
  return false;
}

// Threads ask one server (A) for screens, captures and the active window
// while another thread asks a second server (B); A is killed (SIGKILL, as a
// crash would end it) while they ask. The process lives on: every question
// returns within its limit, each asked after the kill answers as for no
// display, and B still answers. A few rounds, each with a new A, so that
// the kill meets the questions at more than one point.
TEST(X11ScreensServerDeath, KilledWhileSeveralThreadsAskEndsTheQuestionsNotTheProcess) {
  VANTREL_REQUIRE_XVFB(other);
  const auto otherProvider = X11ScreenProvider::create(other->displayName());
  constexpr int kRounds = 3;
  const std::vector<Question> questions = {Question::screens, Question::capture, Question::screens,
                                           Question::capture, Question::activeWindow};
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    VANTREL_REQUIRE_XVFB(server);
    const auto provider = X11ScreenProvider::create(server->displayName());
    const auto applications = ProcRunningApplications::create(server->displayName());
    std::atomic<bool> killed{false};
    std::atomic<int> answeredBeforeKill{0};
    std::atomic<int> nothingAfterKill{0};
    std::atomic<int> somethingAfterKill{0};
    std::atomic<Clock::rep> longest{0};
    std::atomic<bool> otherAnsweredAfterKill{false};
    std::vector<std::thread> threads;
    for (const Question question : questions) {
      threads.emplace_back([&, question] {
        bool answered = false;
        for (;;) {
          const bool afterKill = killed.load();
          const auto start = Clock::now();
          const bool nothing = askAnswersNothing(question, *provider, *applications);
          const auto took = (Clock::now() - start).count();
          for (auto seen = longest.load(); took > seen && !longest.compare_exchange_weak(seen, took);) {
          }
          if (afterKill) {
            ++(nothing ? nothingAfterKill : somethingAfterKill);
            return;
          }
          // The active window is there only with a window manager: none here.
          if (!answered && (!nothing || question == Question::activeWindow)) {
            answered = true;
            ++answeredBeforeKill;
          }
        }
      });
    }
    // The other server's questions, until one asked after the kill has answered.
    threads.emplace_back([&] {
      const auto until = Clock::now() + kAnswerLimit + kSlack;
      while (Clock::now() < until) {
        const bool afterKill = killed.load();
        if (otherProvider->screens().size() == 1 && afterKill) {
          otherAnsweredAfterKill = true;
          return;
        }
      }
    });
    // Killed once every thread has had an answer, while they go on asking.
    const auto answeredBy = Clock::now() + kAnswerLimit;
    while (answeredBeforeKill.load() < static_cast<int>(questions.size()) && Clock::now() < answeredBy) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string displayName = server->displayName();
    server->kill();
    const DisplayNumberHold hold(displayName);
    killed = true;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(answeredBeforeKill.load(), static_cast<int>(questions.size())) << "the live server left questions unanswered";
    EXPECT_LT(Clock::duration(longest.load()), kAnswerLimit + kSlack);
    if (hold.held()) {
      EXPECT_EQ(nothingAfterKill.load(), static_cast<int>(questions.size()));
      EXPECT_EQ(somethingAfterKill.load(), 0);
    } else {
      std::cout << "[   INFO   ] another server took display " << displayName
                << " once it was killed: the answers after the kill are not checked\n";
    }
    EXPECT_TRUE(otherAnsweredAfterKill.load()) << "the other server's screens were not answered after the kill";
  }
}

}  // namespace
}  // namespace vantrel::x11_screens_server_death_concurrency_test
#endif
