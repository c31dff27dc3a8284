// Forks children of a busy program at random moments and measures how they
// end: the shared machinery of the tests whose parent's threads keep using
// the library while its main thread forks.
//
//   BusyForks forks;                      // first thing in the forking program
//   ... start the parent's threads ...
//   const ForkFigures figures = forks.run(40, [&](int i, bool work) { ...; return status; });
//
// Each child runs the body (which answers its exit status, 0 for success)
// and then calls `exit`, so the library's exit hooks run in it as in any
// child that ends normally; an exit hook registered here before the
// library's ends it with the body's status after them, once it has flushed
// the child's stdio streams as `exit` does next (what the parent had left
// in their buffers goes out a second time). (The sanitizers' checks at exit
// would come next: LeakSanitizer counts what only the parent's threads
// point to as leaked, and ThreadSanitizer waits a second in a child of a
// parent with threads.) Even children end at once (body not run); odd ones
// run the body.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/spawn_self.h"

namespace vantrel::testing {

struct ForkFigures {
  int forks = 0;
  int endedAtOnce = 0;  // children that called exit at once, and ended well
  int worked = 0;       // children that ran the body, and ended well
  std::vector<std::string> failures;  // one line per child that did not
  std::chrono::milliseconds longest{0};  // the slowest child, fork to end
  std::chrono::milliseconds total{0};    // the whole run
  std::vector<bool> workedWell;          // per child forked: ran the body and ended well

  [[nodiscard]] std::string describe() const {
    return std::to_string(forks) + " forks: " + std::to_string(endedAtOnce) + " children ended at once, " +
           std::to_string(worked) + " did their work; slowest child " + std::to_string(longest.count()) +
           " ms; in all " + std::to_string(total.count()) + " ms";
  }
};

class BusyForks {
 public:
  static constexpr std::size_t kFailuresToStop = 3;

  BusyForks() {
    program() = ::getpid();
    std::atexit(endChild);
  }
  BusyForks(const BusyForks&) = delete;
  BusyForks& operator=(const BusyForks&) = delete;

  // Forks `count` children, a random 0 to 3 ms apart, each waited for at
  // most `limit` (a bound for a child that hangs: on a loaded machine a
  // child of a busy program can take seconds to end); stops early after
  // `kFailuresToStop` children failed, so a broken run ends too. In the
  // parent, `afterFork` (when given) runs just after each fork and
  // `afterEnd` once that child has ended.
  using ParentHook = std::function<void(int index, bool work)>;
  ForkFigures run(int count, const std::function<int(int index, bool work)>& body,
                  std::chrono::milliseconds limit = std::chrono::seconds(30), const ParentHook& afterFork = {},
                  const ParentHook& afterEnd = {}) {
    using Clock = std::chrono::steady_clock;
    ForkFigures figures;
    std::mt19937 random(std::random_device{}());
    const auto start = Clock::now();
    for (int i = 0; i < count && figures.failures.size() < kFailuresToStop; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
      const bool work = i % 2 == 1;
      const auto forked = Clock::now();
      const pid_t child = ::fork();
      if (child < 0) {
        figures.failures.push_back("fork " + std::to_string(i) + " failed");
        figures.workedWell.push_back(false);
        continue;
      }
      if (child == 0) {
        childStatus().store(work ? body(i, true) : 0);
        std::exit(0);
      }
      ++figures.forks;
      if (afterFork) afterFork(i, work);
      const int status = waitForChild(child, limit);
      if (afterEnd) afterEnd(i, work);
      const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - forked);
      figures.longest = std::max(figures.longest, took);
      const bool well = status == 0;
      figures.workedWell.push_back(well && work);
      if (well) {
        ++(work ? figures.worked : figures.endedAtOnce);
      } else {
        figures.failures.push_back("child " + std::to_string(i) + (work ? " (working)" : " (ending at once)") +
                                   ": " + (status == -1 ? "killed after " + std::to_string(limit.count()) + " ms"
                                                        : "exit status " + std::to_string(status)));
      }
    }
    figures.total = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return figures;
  }

 private:
  static pid_t& program() {
    static pid_t pid = 0;
    return pid;
  }
  static std::atomic<int>& childStatus() {
    static std::atomic<int> status{0};
    return status;
  }
  static void endChild() {
    if (::getpid() == program()) return;
    std::fflush(nullptr);
    ::_exit(childStatus().load());
  }
};

}  // namespace vantrel::testing
