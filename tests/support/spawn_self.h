// Runs one case of this test program in a child process of its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace vantrel::testing {

// Starts this test program again running only `test` ("Suite.Case"), with
// `variable` ("NAME=value", which the case reads to know it is the child)
// added to this process's environment; its standard output and error go to
// `outputPath` when one is given. Answers the child's process id, or -1
// when it did not start.
inline pid_t spawnThisProgram(const std::string& test, const std::string& variable,
                              const std::string& outputPath = {}) {
  std::vector<std::string> environment = {variable};
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=" + test;
  char* argv[] = {program.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (!outputPath.empty()) {
    ::posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// Waits at most `limit` for the child `pid`; answers its exit status, or -1
// when a signal ended it or it had to be killed (SIGKILL once `limit` passed).
// The limit is for a child that hangs: on a loaded machine a child's start,
// work and exit can take seconds.
inline int waitForChild(pid_t pid, std::chrono::steady_clock::duration limit = std::chrono::seconds(120)) {
  int status = 0;
  const auto start = std::chrono::steady_clock::now();
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() - start > limit) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `test` again in a program of its own (one thread, nothing left by
// other cases) with the environment variable `name` set to 1, and expects
// it to pass within 240 s (a bound for a program that hangs, within the
// case's own limit of 300 s); what it printed is shown when it does not. A
// program that skipped the test skips it here too, and the lines of checks
// it skipped (": skipped: <why>") are shown.
inline void expectPassesAlone(const std::string& test, const std::string& name) {
  const std::string output =
      (std::filesystem::temp_directory_path() / ("vantrel-alone-" + std::to_string(::getpid()))).string();
  const pid_t pid = spawnThisProgram(test, name + "=1", output);
  ASSERT_GT(pid, 0);
  const int status = waitForChild(pid, std::chrono::seconds(240));
  std::stringstream said;
  said << std::ifstream(output).rdbuf();
  std::filesystem::remove(output);
  EXPECT_EQ(status, 0) << test << " alone: exit status " << status << " (-1: killed, or not ended in 240 s)\n"
                       << said.str();
  if (status != 0) return;
  if (said.str().find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << test << " alone:\n" << said.str();
  for (std::string line; std::getline(said, line);) {
    if (line.find(": skipped: ") != std::string::npos) std::cout << line << std::endl;
  }
}

}  // namespace vantrel::testing
