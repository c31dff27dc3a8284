// `isMainThread()` keeps each thread's answer, and the answer stays right
// where a thread's identity changes under it: the thread that forks is the
// child's main thread (also when it was not the parent's), and a thread
// made later, whatever id it gets, is not.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vantrel/core/thread.h"
#include "vantrel/core/trace.h"

namespace vantrel::main_thread_test {
namespace {

bool onAnotherThread() {
  bool answer = true;
  std::thread([&answer] { answer = isMainThread(); }).join();
  return answer;
}

// Runs `child` in a forked child (its exit status: 0 when every check
// held, else the number of the first that failed) and answers the status.
template <class Child>
int inForkedChild(Child child) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(child());
  if (pid < 0) return -1;
  int status = 0;
  // A bound for a child that hangs: on a loaded machine its start alone
  // can take seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a forked child's first thread and a thread it makes answer.
int childChecks() {
  if (!isMainThread()) return 1;
  if (onAnotherThread()) return 2;
  if (!isMainThread()) return 3;
  // A grandchild forked from a thread of the child that has asked.
  int grandchild = -1;
  std::thread([&grandchild] {
    if (isMainThread()) return;
    grandchild = inForkedChild([] { return isMainThread() ? 0 : 1; });
  }).join();
  return grandchild == 0 ? 0 : 4;
}

TEST(MainThread, IsTheProcessFirstThreadOnly) {
  ASSERT_EQ(::gettid(), ::getpid()) << "the cases run on the program's first thread";
  EXPECT_TRUE(isMainThread());
  EXPECT_TRUE(isMainThread());  // the kept answer
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(onAnotherThread());
  EXPECT_TRUE(isMainThread());
}

// Threads made one after the other, each asking once and ending: an id the
// kernel hands out again starts a thread with no kept answer.
TEST(MainThread, ThreadsThatFollowEndedOnesAreNotMain) {
  int main = 0;
  for (int i = 0; i < 200; ++i) main += onAnotherThread() ? 1 : 0;
  EXPECT_EQ(main, 0);
}

TEST(MainThread, TheForkingThreadIsTheChildsMainThread) {
  ASSERT_TRUE(isMainThread());  // asked before the fork: the child asks again
  EXPECT_EQ(inForkedChild(childChecks), 0) << "forked from the main thread";
  int status = -1;
  std::thread([&status] {
    // This thread's answer is kept as "no" before it forks.
    if (isMainThread()) return;
    status = inForkedChild(childChecks);
  }).join();
  EXPECT_EQ(status, 0) << "forked from another thread";
  EXPECT_TRUE(isMainThread());
  EXPECT_FALSE(onAnotherThread());
}

// The system log line names the process and thread that print it: in a
// forked child, the child's, and on another thread, that thread's.
TEST(MainThread, TheSystemLogLineNamesThePrintingProcessAndThread) {
  const auto idsOf = [](const std::string& line) {
    const auto open = line.find('[');
    const auto close = line.find(']', open);
    return open == std::string::npos || close == std::string::npos ? std::string()
                                                                    : line.substr(open, close - open + 1);
  };
  const auto ids = [](long process, long thread) {
    return "[" + std::to_string(process) + ":" + std::to_string(thread) + "]";
  };
  (void)core_internal::systemLogLine("first");  // the kept answers, before the fork
  EXPECT_EQ(idsOf(core_internal::systemLogLine("x")), ids(::getpid(), ::gettid()));
  std::string onThread;
  long threadId = 0;
  std::thread([&] {
    (void)core_internal::systemLogLine("first");
    onThread = idsOf(core_internal::systemLogLine("x"));
    threadId = ::gettid();
  }).join();
  EXPECT_EQ(onThread, ids(::getpid(), threadId));
  EXPECT_EQ(inForkedChild([&] {
              if (idsOf(core_internal::systemLogLine("x")) != ids(::getpid(), ::getpid())) return 1;
              return ::getpid() != ::gettid() ? 2 : 0;
            }),
            0);
  int fromThread = -1;
  std::thread([&] {
    (void)core_internal::systemLogLine("first");
    fromThread = inForkedChild([&] {
      return idsOf(core_internal::systemLogLine("x")) == ids(::getpid(), ::getpid()) ? 0 : 1;
    });
  }).join();
  EXPECT_EQ(fromThread, 0);
}

}  // namespace
}  // namespace vantrel::main_thread_test
