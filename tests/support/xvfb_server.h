// A private X display for tests: an Xvfb server on a free display number,
// started by the test and stopped with it. No X headers here: the tests that
// talk to the display include them themselves (they define macros such as
// None, Bool and Status).
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace vantrel::testing {

inline bool fileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// A listening socket of a stand-in X display on the first display number
// from `first` to before `last` that no server (socket or lock file) has:
// its descriptor (made with `socketFlags` besides SOCK_STREAM) and number,
// or -1 and -1 when none is free. The socket's folder is made, as an X
// server makes it when it is the first.
struct DisplaySocket {
  int fd = -1;
  int number = -1;
  [[nodiscard]] std::string path() const { return "/tmp/.X11-unix/X" + std::to_string(number); }
  [[nodiscard]] std::string name() const { return ":" + std::to_string(number); }
};
inline DisplaySocket listenOnFreeDisplay(int first, int last, int socketFlags) {
  if (::mkdir("/tmp/.X11-unix", 01777) == 0) ::chmod("/tmp/.X11-unix", 01777);
  for (int number = first; number < last; ++number) {
    const DisplaySocket display{-1, number};
    if (fileExists(display.path()) || fileExists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | socketFlags, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, display.path().c_str(), sizeof(address.sun_path) - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0) {
      ::close(fd);
      continue;
    }
    return DisplaySocket{fd, number};
  }
  return {};
}

// The Xvfb program on $PATH, or "" when it is not installed.
inline std::string findXvfb() {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = folders.find(':', start);
    const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string candidate = (folder.empty() ? "." : folder) + "/Xvfb";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// An Xvfb server on a free display number, stopped when the object goes.
// It never starts over on its own (-noreset): by default an X server resets
// whenever its last client leaves, so a test whose connections come and go
// would now and then meet a server dropping or refusing them. It starts over
// only when told to (`hangUp`).
class XvfbServer {
 public:
  // Nullptr (with the reason in `whyNot`) when Xvfb is missing or would not
  // start.
  static std::unique_ptr<XvfbServer> start(std::string& whyNot) {
    const std::string program = findXvfb();
    if (program.empty()) {
      whyNot = "Xvfb is not installed";
      return nullptr;
    }
    for (int number = 91; number < 160; ++number) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (fileExists(socket) || fileExists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      // The server writes its display number to this pipe once it takes
      // connections (-displayfd), and exits when another server, maybe of
      // a test program running beside this one, holds the number: then the
      // next number is tried. (A socket seen on the path may be that other
      // server's.) Either ends the wait; its limit is only for a server
      // that hangs: on a loaded machine a starting Xvfb can take tens of
      // seconds to take connections. The write end is moved above the
      // standard descriptors: never 3 itself, the number the server gets
      // it under.
      int pipeEnds[2];
      if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        whyNot = "no pipe for Xvfb's readiness";
        return nullptr;
      }
      const int readyRead = pipeEnds[0];
      const int readyWrite = ::fcntl(pipeEnds[1], F_DUPFD_CLOEXEC, 10);
      ::close(pipeEnds[1]);
      const std::string name = ":" + std::to_string(number);
      std::vector<std::string> args = {program, name,       "-screen", "0",       "1024x768x24", "-nolisten",
                                       "tcp",   "-noreset", "-displayfd", "3"};
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_adddup2(&actions, readyWrite, 3);
      pid_t pid = 0;
      const int rc =
          readyWrite < 0 ? -1 : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&actions);
      if (readyWrite >= 0) ::close(readyWrite);
      if (rc != 0) {
        ::close(readyRead);
        whyNot = "Xvfb could not be started";
        return nullptr;
      }
      const bool ready = readLine(readyRead, kStartLimit) == std::to_string(number);
      ::close(readyRead);
      if (ready) return std::unique_ptr<XvfbServer>(new XvfbServer(pid, name));
      ::kill(pid, SIGKILL);  // gone already, or not ready in time
      ::waitpid(pid, nullptr, 0);
    }
    whyNot = "no free display number for Xvfb";
    return nullptr;
  }

  // How long `start` waits for a server to take connections or exit.
  static constexpr std::chrono::seconds kStartLimit{120};

  ~XvfbServer() { stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  [[nodiscard]] const std::string& displayName() const { return name_; }
  // The server's process (0 once stopped or killed), a child of this one.
  [[nodiscard]] pid_t processId() const { return pid_; }

  // Stops the server's process (SIGSTOP): its clients' requests then wait
  // for answers that do not come, as with a server that hangs.
  void pause() const {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
  }
  void resume() const {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
  }
  // Hangs the server up and lets it go on (SIGHUP, then SIGCONT), as the
  // kernel does to a stopped process whose process group is left without a
  // parent: an X server then starts over, dropping every client, and serves on.
  void hangUp() const {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGHUP);
    ::kill(pid_, SIGCONT);
  }

  // Kills the server at once (SIGKILL), as a crash would, and removes the
  // socket and lock file it leaves behind.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
    const std::string number = name_.substr(1);
    ::unlink(("/tmp/.X11-unix/X" + number).c_str());
    ::unlink(("/tmp/.X" + number + "-lock").c_str());
  }

  void stop() {
    if (pid_ <= 0) return;
    resume();  // a stopped process would not take SIGTERM
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  XvfbServer(pid_t pid, std::string name) : pid_(pid), name_(std::move(name)) {}

  // The first line read from `fd` within `limit`, without its line feed;
  // "" at the end of input or once the limit has passed.
  static std::string readLine(int fd, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string line;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      pollfd waiting{fd, POLLIN, 0};
      const int polled = ::poll(&waiting, 1, static_cast<int>(left.count()) + 1);
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) return "";
      char c = 0;
      const ssize_t got = ::read(fd, &c, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return "";
      if (c == '\n') return line;
      line += c;
    }
  }
  pid_t pid_;
  std::string name_;
};

// The process's open sockets, "<descriptor> socket:[<inode>]" each.
inline std::set<std::string> openSockets() {
  std::set<std::string> sockets;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (target.rfind("socket:", 0) == 0) sockets.insert(entry.path().filename().string() + " " + target);
  }
  return sockets;
}

// Waits at most `limit` for a socket the process did not have in `before`;
// whether one came. A connection to a stopped server (`pause`) is under
// way from the moment its socket exists until the server goes on: a test
// that needs a thread held inside such an open waits for this, not for a
// fixed time. The limits of these waits are for a broken run: a thread of
// a loaded machine can wait seconds for its turn.
inline bool awaitNewSocket(const std::set<std::string>& before,
                           std::chrono::milliseconds limit = std::chrono::seconds(120)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (const std::string& socket : openSockets()) {
      if (before.count(socket) == 0) return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Waits at most `limit` until some socket the process did not have in
// `before` holds bytes its peer has not read (`unread`: a request sent to
// a stopped server, which waits for its answer) or none does (`!unread`:
// a running server has read every request). Whether that came.
inline bool awaitUnreadBytes(const std::set<std::string>& before, bool unread,
                             std::chrono::milliseconds limit = std::chrono::seconds(120)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    bool any = false;
    for (const std::string& socket : openSockets()) {
      if (before.count(socket) != 0) continue;
      int queued = 0;
      if (::ioctl(std::stoi(socket.substr(0, socket.find(' '))), SIOCOUTQ, &queued) == 0 && queued > 0) any = true;
    }
    if (any == unread) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Skips the test when no private display can be started; else yields the
// server into `var`.
#define VANTREL_REQUIRE_XVFB(var)                                           \
  std::string var##_whyNot;                                                 \
  auto var = ::vantrel::testing::XvfbServer::start(var##_whyNot);           \
  if (!var) GTEST_SKIP() << var##_whyNot << "; X11 test skipped"

}  // namespace vantrel::testing
