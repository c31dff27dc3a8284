// Forks while a thread is inside a call of the library, and checks that the
// child's own call of it returns: the shared machinery of the tests of
// calls that take a lock of the library's, which a child forked while a
// parent thread held it must never wait for.
//
//   // Again and again: threads of this process repeat calls until stopped.
//   testing::BusyForks forks;           // first (see busy_forks.h)
//   testing::RepeatingThreads parent;
//   parent.add([] { (void)someCall(); });
//   const testing::ForkFigures figures = forks.run(40, [](int, bool) { return someCallWorks() ? 0 : 1; });
//
//   // The first call: from a program that never made it (run it alone,
//   // `expectPassesAlone`), each try forks a scene in which a thread makes
//   // the first call while the scene forks the child.
//   const testing::FirstCallFigures first = testing::forkDuringFirstCalls(use, childUse, 60);
//
// Each child is bounded: one that does not end in time is killed and counts
// as a failure (see `waitForChild`).
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/busy_forks.h"
#include "tests/support/spawn_self.h"

// The sanitizers' allocators keep their locks across a fork: a child forked
// while a parent thread allocates may wait in malloc for good (the C
// library's own malloc is made ready for the child by `fork`), and
// ThreadSanitizer also ends a child of a threaded parent that starts a
// thread. The optimised build runs the tests that fork so.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTREL_SKIP_FORKS_UNDER_SANITIZERS() GTEST_SKIP() << "the sanitizers' allocators are not fork-safe"
#else
#define VANTREL_SKIP_FORKS_UNDER_SANITIZERS() (void)0
#endif

namespace vantrel::testing {

// Threads that each repeat their step until stopped (at the latest when
// the object goes).
class RepeatingThreads {
 public:
  RepeatingThreads() = default;
  RepeatingThreads(const RepeatingThreads&) = delete;
  RepeatingThreads& operator=(const RepeatingThreads&) = delete;
  ~RepeatingThreads() { stop(); }

  void add(std::function<void()> step) {
    auto& count = counts_.emplace_back(std::make_unique<std::atomic<long>>(0));
    threads_.emplace_back([this, step = std::move(step), &made = *count] {
      while (!stop_.load()) {
        step();
        ++made;
      }
    });
  }
  // Waits until each thread has made `steps` steps (at most 60 s, a bound
  // for a step that hangs); whether they all have.
  bool waitForSteps(long steps) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const auto& count : counts_) {
      while (count->load() < steps) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return true;
  }
  void stop() {
    stop_ = true;
    for (auto& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::unique_ptr<std::atomic<long>>> counts_;
  std::vector<std::thread> threads_;
};

struct FirstCallFigures {
  int tries = 0;
  std::chrono::nanoseconds span{0};  // the first call's time, which the forks sweep
  std::vector<std::string> failures;  // one line per try whose child did not end well
};

// One scene, forked from this process: a thread makes `use()` (its first
// call in a fresh process) and, `delay` after the thread's start, the
// scene forks a child that makes `childUse()` once and ends; the scene
// waits for that child at most `limit` and ends with 0 when it ended well,
// 2 when it had to be killed, 1 otherwise. With `delay` < 0 there is no
// child: the scene answers how long the thread's call took (in
// `*measured`). Answers the scene's status (-1: the scene itself failed).
inline int runFirstCallScene(const std::function<void()>& use, const std::function<int()>& childUse,
                             std::chrono::nanoseconds delay, std::chrono::seconds limit,
                             std::chrono::nanoseconds* measured = nullptr) {
  using Clock = std::chrono::steady_clock;
  int report[2];
  if (::pipe(report) != 0) return -1;
  const pid_t scene = ::fork();
  if (scene == 0) {
    ::close(report[0]);
    ::alarm(static_cast<unsigned>(2 * limit.count() + 30));  // a scene that hangs itself ends
    std::atomic<bool> calling{false};
    std::atomic<long long> took{-1};
    std::thread first([&] {
      calling = true;
      const auto from = Clock::now();
      use();
      took = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - from).count();
    });
    first.detach();  // ends with the scene
    while (!calling.load()) {
    }
    if (delay.count() < 0) {
      long long value = -1;
      while ((value = took.load()) < 0) std::this_thread::yield();
      (void)!::write(report[1], &value, sizeof value);
      ::_exit(0);
    }
    const auto until = Clock::now() + delay;
    while (Clock::now() < until) {
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(static_cast<unsigned>(limit.count() + 30));  // ends it should the scene be gone
      ::_exit(childUse());
    }
    if (child < 0) ::_exit(1);
    const int status = waitForChild(child, limit);
    ::_exit(status == 0 ? 0 : status == -1 ? 2 : 1);
  }
  ::close(report[1]);
  if (scene < 0) {
    ::close(report[0]);
    return -1;
  }
  const int status = waitForChild(scene, 2 * limit + std::chrono::seconds(60));
  if (measured != nullptr) {
    long long value = -1;
    if (::read(report[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
      *measured = std::chrono::nanoseconds(value);
    }
  }
  ::close(report[0]);
  return status;
}

// `tries` scenes (see `runFirstCallScene`), the fork's moment sweeping the
// first call's time as measured in a scene without a child (a little past
// it too); stops after the first failure, which is the verdict.
inline FirstCallFigures forkDuringFirstCalls(const std::function<void()>& use, const std::function<int()>& childUse,
                                             int tries, std::chrono::seconds limit = std::chrono::seconds(30)) {
  FirstCallFigures figures;
  std::chrono::nanoseconds span{0};
  if (runFirstCallScene(use, childUse, std::chrono::nanoseconds(-1), limit, &span) != 0) {
    figures.failures.push_back("the first call alone did not end well");
    return figures;
  }
  figures.span = span;
  for (int i = 0; i < tries && figures.failures.empty(); ++i) {
    const auto delay = span * (i + 1) / tries;
    const int status = runFirstCallScene(use, childUse, delay, limit);
    ++figures.tries;
    if (status != 0) {
      figures.failures.push_back("try " + std::to_string(i) + " (fork " + std::to_string(delay.count() / 1000) +
                                 " us into the first call): " +
                                 (status == 2   ? "the child was killed after " + std::to_string(limit.count()) + " s"
                                  : status == 1 ? "the child failed"
                                                : "the scene failed"));
    }
  }
  return figures;
}

// A call of the library in a table of fork tests: made by the parent's
// threads (`use`) and once in each child (`inChild`, its exit status).
struct ForkCall {
  const char* name;
  std::function<void()> use;
  std::function<int()> inChild;
};

// The verdict of `forks` children forked by `BusyForks::run`: every child
// ended well, and the half that ran the body did their work; else the
// figures and the first failure.
inline ::testing::AssertionResult everyChildEndedWell(const ForkFigures& figures, int forks) {
  if (figures.failures.empty() && figures.worked == forks / 2) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << figures.describe();
  if (!figures.failures.empty()) failure << "; first: " << figures.failures.front();
  return failure;
}

// The verdict of `forkDuringFirstCalls`: every try's child ended well; else
// the tries, the span they swept and the failure.
inline ::testing::AssertionResult everyChildEndedWell(const FirstCallFigures& figures) {
  if (figures.failures.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << figures.tries << " tries over " << figures.span.count() / 1000 << " us; "
                                       << figures.failures.front();
}

// Each call of `calls` made first by a thread while the program forks
// (see `forkDuringFirstCalls`, `tries` times): every try's child ends well.
inline void expectChildrenEndWellDuringFirstCalls(std::span<const ForkCall> calls, int tries,
                                                  std::chrono::seconds limit) {
  for (const ForkCall& call : calls) {
    SCOPED_TRACE(call.name);
    EXPECT_TRUE(everyChildEndedWell(forkDuringFirstCalls(call.use, call.inChild, tries, limit)));
  }
}

}  // namespace vantrel::testing
