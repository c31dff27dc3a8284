// An X server killed while several threads ask it for screens, captures and
// the active window (skipped when Xvfb is missing or the build has no X11).
#include <gtest/gtest.h>

#if VANTREL_TESTS_WITH_X11
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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
// server (kServerAnswerLimit), and what a busy machine may add to it (well
// short of a second wait of that limit).
constexpr auto kAnswerLimit = std::chrono::milliseconds(5000);
constexpr auto kSlack = std::chrono::milliseconds(3000);
// How long the test waits for what it needs to go on (every thread's first
// answer, the other server's answer after the kill): a bound for a broken
// run. On a loaded machine a question to a live server can take seconds.
constexpr auto kWaitLimit = std::chrono::seconds(120);

enum class Question { screens, capture, activeWindow };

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

// A server this process started, ended as a crash would end it: SIGKILL,
// and its socket left behind, so that no other server (another test's,
// which may start at any moment, and skips a number whose socket is there)
// takes the display number while the questions still ask for it. The
// process stays a zombie until the `XvfbServer` reaps it, and `removeFiles`
// clears what the crash left once that has gone.
class CrashedServer {
 public:
  explicit CrashedServer(const testing::XvfbServer& server)
      : pid_(server.processId()),
        socket_("/tmp/.X11-unix/X" + server.displayName().substr(1)),
        lock_("/tmp/.X" + server.displayName().substr(1) + "-lock") {}

  // False when the server is no running child of this process.
  [[nodiscard]] bool crash() {
    siginfo_t info{};
    if (pid_ <= 0 || ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != 0) {
      return false;
    }
    ::kill(pid_, SIGKILL);
    // Dead once it can be reaped; left for the server's owner to reap.
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) == 0;
  }

  void removeFiles() const {
    ::unlink(socket_.c_str());
    ::unlink(lock_.c_str());
  }

 private:
  pid_t pid_;
  std::string socket_;
  std::string lock_;
};

// Threads ask one server (A) for screens, captures and the active window
// while another thread asks a second server (B); A is killed while they
// ask. The process lives on: every question returns within its limit, each
// asked after the kill answers as for no display, and B still answers. A few
// rounds, each with a new A, so that the kill meets the questions at more
// than one point.
TEST(X11ScreensServerDeath, KilledWhileSeveralThreadsAskEndsTheQuestionsNotTheProcess) {
  VANTREL_REQUIRE_XVFB(other);
  const auto otherProvider = X11ScreenProvider::create(other->displayName());
  constexpr int kRounds = 3;
  const std::vector<Question> questions = {Question::screens, Question::capture, Question::screens,
                                           Question::capture, Question::activeWindow};
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    VANTREL_REQUIRE_XVFB(server);
    const std::string displayName = server->displayName();
    CrashedServer crashed(*server);
    const auto provider = X11ScreenProvider::create(displayName);
    const auto applications = ProcRunningApplications::create(displayName);
    std::atomic<bool> killed{false};
    std::atomic<Clock::rep> killedAt{0};
    std::atomic<bool> stop{false};
    std::atomic<int> answeredBeforeKill{0};
    std::atomic<int> nothingAfterKill{0};
    std::atomic<int> somethingAfterKill{0};
    std::atomic<Clock::rep> longest{0};
    std::atomic<bool> otherAnsweredAfterKill{false};
    std::vector<std::thread> threads;
    for (const Question question : questions) {
      threads.emplace_back([&, question] {
        bool answered = false;
        while (!stop) {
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
    // The other server's questions, until one asked after the kill has
    // answered.
    threads.emplace_back([&] {
      while (!stop) {
        const bool afterKill = killed.load();
        if (otherProvider->screens().size() == 1 && afterKill) {
          otherAnsweredAfterKill = true;
          return;
        }
        if (afterKill && Clock::now() - Clock::time_point(Clock::duration(killedAt.load())) > kWaitLimit) return;
      }
    });
    // Killed once every thread has had an answer, while they go on asking.
    const auto answeredBy = Clock::now() + kWaitLimit;
    while (answeredBeforeKill.load() < static_cast<int>(questions.size()) && Clock::now() < answeredBy) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool crashedIt = crashed.crash();
    killedAt = Clock::now().time_since_epoch().count();
    (crashedIt ? killed : stop) = true;
    for (auto& thread : threads) thread.join();
    server.reset();  // reaps the process
    ASSERT_TRUE(crashedIt) << "the server of display " << displayName << " was no running child of this test";
    crashed.removeFiles();
    EXPECT_EQ(answeredBeforeKill.load(), static_cast<int>(questions.size()))
        << "the live server left questions unanswered";
    EXPECT_EQ(nothingAfterKill.load(), static_cast<int>(questions.size()));
    EXPECT_EQ(somethingAfterKill.load(), 0);
    EXPECT_LT(Clock::duration(longest.load()), kAnswerLimit + kSlack);
    EXPECT_TRUE(otherAnsweredAfterKill.load()) << "the other server's screens were not answered after the kill";
  }
}

}  // namespace
}  // namespace vantrel::x11_screens_server_death_concurrency_test
#endif
