// Counts the system calls one round of a loop makes: the check that a
// common path costs what its work costs, which neither a timing nor an
// instruction count (callgrind does not see the kernel) can make.
//
//   TEST(CommonPathSystemCalls, SerialQueueSync) {
//     if (const int rounds = testing::systemCallRounds()) {  // the counted run
//       auto queue = DispatchQueue::create("sync");
//       for (int i = 0; i < rounds; ++i) queue->sync([] {});
//       return;
//     }
//     const auto calls = testing::systemCallsPerCall("CommonPathSystemCalls.SerialQueueSync", 2000, 12000);
//     ASSERT_TRUE(calls.available) << calls.why;
//     EXPECT_LT(calls.total(), 0.01) << calls.describe();
//   }
//
// The case runs again in this program under `strace -f -c`, twice, with
// fewer and with more rounds; what the program does once (its start, the
// set-up, its exit) is in both counts, so the difference over the extra
// rounds is what a round makes, by system call.
//
// That difference is exact only for what the rounds do on their own. What
// depends on how the program's threads meet differs from run to run, and
// the difference of two runs carries the variation of both: a wait or a
// wake (futex) when one thread finds another holding a lock, a turn given
// up (sched_yield), a pool thread started because the others were busy, a
// batch of work cut short where a thread came round early, and what the
// program does on a clock (the time zone looked at once a second) or at
// exit (a thread not yet done when the process ends). A case makes such
// work the same in both runs, or bounds it by what it can cost whatever
// the timing (`added`, `inLongerRun`, `seconds`) rather than by a count
// per round, which no scheduler promises.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace vantrel::testing {

inline constexpr const char* kSystemCallRoundsVariable = "VANTREL_SYSTEM_CALL_ROUNDS";

// Whether this build's counts are checked: a sanitizer's runtime makes
// calls of its own (its allocator's, its checks at exit), and LeakSanitizer
// cannot run under a tracer; the optimised build's counts are the ones.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSystemCallsCounted = false;
#else
inline constexpr bool kSystemCallsCounted = true;
#endif

// "Suite.Case" of the running case: what its counted runs run.
inline std::string currentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

// In the counted run of a case: the rounds it is to make; else 0.
inline int systemCallRounds() {
  const char* rounds = std::getenv(kSystemCallRoundsVariable);
  return rounds != nullptr ? std::atoi(rounds) : 0;
}

struct SystemCallsPerCall {
  bool available = false;  // false: the counted runs did not happen (`why` says why)
  std::string why;
  std::map<std::string, double> perCall;  // name -> calls one round added
  int rounds = 0;                          // the rounds the longer run made past the shorter's
  std::map<std::string, long> shorterRun;  // name -> calls of each run, all of them
  std::map<std::string, long> longerRun;
  // The longer time of the two runs, strace's start and the exit included:
  // a bound for what the program does on a clock.
  double seconds = 0;

  // The calls of `names` the extra rounds made, in all.
  [[nodiscard]] long added(std::initializer_list<std::string_view> names) const {
    return countOf(longerRun, names) - countOf(shorterRun, names);
  }
  // The calls of `names` in the longer run, in all: for a count that depends
  // on how the run's threads met, which the difference of two such counts
  // would make depend on both runs.
  [[nodiscard]] long inLongerRun(std::initializer_list<std::string_view> names) const {
    return countOf(longerRun, names);
  }
  // A program that makes local dates looks at the time zone again once a
  // second (a getpid and a stat of the zone file; see
  // vantrel/core/date_text.h): the most calls per round that can add over
  // the extra rounds, for the time the longer run took.
  [[nodiscard]] double timeZoneLooksPerRound() const {
    return rounds > 0 ? 2.0 * (std::ceil(seconds) + 1.0) / rounds : 0.0;
  }

  [[nodiscard]] double of(const std::string& name) const {
    const auto found = perCall.find(name);
    return found != perCall.end() ? found->second : 0.0;
  }
  [[nodiscard]] double total() const { return totalExcept({}); }
  [[nodiscard]] double totalExcept(std::initializer_list<std::string_view> names) const {
    double sum = 0;
    for (const auto& [name, count] : perCall) {
      bool left = false;
      for (std::string_view n : names) left = left || n == name;
      if (!left) sum += count;
    }
    return sum;
  }
  // One line per system call a round makes at least once in a thousand.
  [[nodiscard]] std::string describe() const {
    std::ostringstream out;
    out << "system calls per round, over " << rounds << " extra rounds (the longer run took " << seconds << " s):";
    for (const auto& [name, count] : perCall) {
      if (count >= 0.001 || count <= -0.001) out << "\n  " << name << ": " << count;
    }
    return out.str();
  }

 private:
  static long countOf(const std::map<std::string, long>& run, std::initializer_list<std::string_view> names) {
    long sum = 0;
    for (std::string_view n : names) {
      const auto found = run.find(std::string(n));
      if (found != run.end()) sum += found->second;
    }
    return sum;
  }
};

namespace system_call_count_internal {

// The counts of `strace -c`'s table: "% time seconds usecs/call calls
// [errors] syscall" rows, then a "total" row.
inline std::map<std::string, long> readTable(const std::string& path) {
  std::map<std::string, long> counts;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::vector<std::string> fields;
    for (std::string field; row >> field;) fields.push_back(field);
    if (fields.size() < 5 || fields[0].find_first_not_of("0123456789.") != std::string::npos) continue;
    const std::string& name = fields.back();
    if (name == "total") continue;
    counts[name] = std::atol(fields[3].c_str());
  }
  return counts;
}

inline std::string strace() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return {};
}

// Runs the case under strace with `rounds`; answers the table's counts, or
// sets `why` when the run failed. `seconds` becomes the time it took.
inline std::map<std::string, long> countedRun(const std::string& test, int rounds, std::string& why,
                                              double& seconds) {
  const std::string tracer = strace();
  if (tracer.empty()) {
    why = "strace is not installed (scripts/install-deps.sh installs it)";
    return {};
  }
  const auto folder = std::filesystem::temp_directory_path();
  const std::string stem = "vantrel-system-calls-" + std::to_string(::getpid()) + "-" + std::to_string(rounds);
  const std::string table = (folder / (stem + ".table")).string();
  const std::string output = (folder / (stem + ".out")).string();
  std::vector<std::string> environment = {std::string(kSystemCallRoundsVariable) + "=" + std::to_string(rounds)};
  // LeakSanitizer cannot run its check at exit under a tracer: the counted
  // runs of a sanitizer build leave it out.
  std::string sanitizerOptions = "ASAN_OPTIONS=detect_leaks=0";
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    if (variable.starts_with(kSystemCallRoundsVariable)) continue;
    if (variable.starts_with("ASAN_OPTIONS=")) {
      sanitizerOptions = std::string(variable) + ":detect_leaks=0";
      continue;
    }
    environment.emplace_back(*entry);
  }
  environment.push_back(sanitizerOptions);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char self[4096] = {};
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    why = "cannot read /proc/self/exe";
    return {};
  }
  std::vector<std::string> args = {tracer, "-f", "-c", "-o", table, std::string(self, static_cast<std::size_t>(length)),
                                   "--gtest_filter=" + test};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, tracer.c_str(), &actions, nullptr, argv.data(), envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    why = "cannot start strace";
    return {};
  }
  // A bound for a run that hangs; a loaded machine takes seconds.
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(200)) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::stringstream said;
  said << std::ifstream(output).rdbuf();
  std::filesystem::remove(output);
  std::map<std::string, long> counts = readTable(table);
  std::filesystem::remove(table);
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || counts.empty() ||
      said.str().find("[  PASSED  ] 1 test") == std::string::npos) {
    why = "the counted run of " + test + " with " + std::to_string(rounds) +
          " rounds failed (status " + std::to_string(status) + "):\n" + said.str();
    return {};
  }
  return counts;
}

}  // namespace system_call_count_internal

// The system calls one round of the case `test` ("Suite.Case") makes: its
// counted run (where `systemCallRounds()` answers the rounds) made under
// strace with `fewer` and with `more` rounds.
inline SystemCallsPerCall systemCallsPerCall(const std::string& test, int fewer, int more) {
  SystemCallsPerCall result;
  double fewSeconds = 0;
  double manySeconds = 0;
  const auto few = system_call_count_internal::countedRun(test, fewer, result.why, fewSeconds);
  if (!result.why.empty()) return result;
  const auto many = system_call_count_internal::countedRun(test, more, result.why, manySeconds);
  if (!result.why.empty()) return result;
  result.rounds = more - fewer;
  result.shorterRun = few;
  result.longerRun = many;
  result.seconds = std::max(fewSeconds, manySeconds);
  std::map<std::string, long> names;
  for (const auto& [name, count] : few) names[name] = 0;
  for (const auto& [name, count] : many) names[name] = 0;
  for (const auto& [name, unused] : names) {
    const auto a = few.find(name);
    const auto b = many.find(name);
    const long difference = (b != many.end() ? b->second : 0) - (a != few.end() ? a->second : 0);
    result.perCall[name] = static_cast<double>(difference) / static_cast<double>(more - fewer);
  }
  result.available = true;
  return result;
}

}  // namespace vantrel::testing
