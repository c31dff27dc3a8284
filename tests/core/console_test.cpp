#include "vantrel/core/console.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include <stdio_ext.h>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"

namespace vantrel::console_test {
namespace {

// Points the standard stream `target` (STDOUT_FILENO or STDERR_FILENO) at
// `fd` while alive; what was buffered before goes to the old place first.
class Redirected {
 public:
  Redirected(int target, int fd) : target_(target), stream_(target == STDOUT_FILENO ? stdout : stderr) {
    std::fflush(stream_);
    saved_ = ::dup(target_);
    ::dup2(fd, target_);
  }
  ~Redirected() {
    std::fflush(stream_);
    ::dup2(saved_, target_);
    ::close(saved_);
    std::clearerr(stream_);
  }
  Redirected(const Redirected&) = delete;
  Redirected& operator=(const Redirected&) = delete;

 private:
  int target_;
  std::FILE* stream_;
  int saved_ = -1;
};

std::string contents(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The console's lines and the program's own stdio output (printf,
// std::cout) keep their order, and a console call leaves nothing in the
// stream's buffer (a forked child's `exit` would write it again).
TEST(Console, LinesKeepTheirOrderWithTheProgramsOwnOutputAndLeaveNothingBuffered) {
  struct Case {
    const char* name;
    int target;
    std::function<void(std::FILE*)> print;
    std::string expected;
  };
  const Case cases[] = {
      {"standard output", STDOUT_FILENO,
       [](std::FILE* stream) {
         std::fputs("own 1\n", stream);
         std::fputs("own, no line end; ", stream);
         consolePrint("console 1");
         EXPECT_EQ(__fpending(stream), 0u);
         std::cout << "cout 1" << '\n';
         consoleWrite("console, no line end; ");
         EXPECT_EQ(__fpending(stream), 0u);
         consolePrint("");
         consoleWrite(std::string_view());
         consolePrint(std::string_view());
         std::fputs("own 2\n", stream);
       },
       "own 1\nown, no line end; console 1\ncout 1\nconsole, no line end; \n\nown 2\n"},
      {"standard error, fully buffered", STDERR_FILENO,
       [](std::FILE* stream) {
         char buffer[BUFSIZ];
         std::setvbuf(stream, buffer, _IOFBF, sizeof buffer);
         std::fputs("own 1\n", stream);
         consolePrintError("console 1");
         EXPECT_EQ(__fpending(stream), 0u);
         std::fputs("own 2\n", stream);
         consolePrintError(std::string(5000, 'x'));  // longer than the buffer
         EXPECT_EQ(__fpending(stream), 0u);
         std::fflush(stream);
         std::setvbuf(stream, nullptr, _IONBF, 0);
       },
       "own 1\nconsole 1\nown 2\n" + std::string(5000, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TemporaryDirectory dir;
    const auto path = dir.path() / "out.txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    {
      Redirected redirected(c.target, fd);
      c.print(c.target == STDOUT_FILENO ? stdout : stderr);
    }
    ::close(fd);
    EXPECT_EQ(contents(path), c.expected);
  }
}

// A write that fails loses the line, sets the stream's error indicator as a
// failed stdio write does, and returns.
TEST(Console, AFailedWriteSetsTheStreamsErrorIndicator) {
  // A full disk.
  {
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0) GTEST_SKIP() << "no /dev/full here";
    Redirected redirected(STDOUT_FILENO, full);
    EXPECT_FALSE(std::ferror(stdout));
    consolePrint("lost");
    EXPECT_TRUE(std::ferror(stdout));
    EXPECT_EQ(__fpending(stdout), 0u);
    ::close(full);
  }
  // A pipe nobody reads, with SIGPIPE ignored: EPIPE.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  {
    Redirected redirected(STDERR_FILENO, fds[1]);
    consolePrintError("lost");
    EXPECT_TRUE(std::ferror(stderr));
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
  ::close(fds[1]);
}

// With SIGPIPE at its default, a line to a pipe nobody reads ends the
// process by SIGPIPE, as any write there does.
TEST(Console, ALineToAPipeNobodyReadsRaisesSigpipe) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    ::dup2(fds[1], STDOUT_FILENO);
    consolePrint("nobody reads this");
    ::_exit(0);
  }
  ::close(fds[1]);
  int status = 0;
  // A bound for a child that hangs: on a loaded machine its start alone can
  // take seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  pid_t ended = 0;
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ASSERT_EQ(ended, child) << "the child did not end in 120 s";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
}

}  // namespace
}  // namespace vantrel::console_test
