#include "vantrel/platform/desktop/internal/server_calls.h"

#include <condition_variable>
#include <exception>
#include <string>
#include <utility>
#include <vector>
#include <system_error>
#include <thread>

#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/platform/desktop/internal/thread_commands.h"

namespace vantrel::desktop_internal {

// What the caller and the work's thread share; the thread keeps it as long
// as it runs.
struct ServerCalls::Call final : AnswerClock {
  // One call's, shared by its caller and its thread only: a forked child
  // never meets a parent's call (its record of the calls left waiting is
  // its own, see `State`).
  std::mutex mutex;                 // one process's
  std::condition_variable changed;  // one process's
  std::chrono::steady_clock::time_point lastAnswer = std::chrono::steady_clock::now();
  bool finished = false;
  bool threw = false;

  void answered() override {
    std::lock_guard lock(mutex);
    lastAnswer = std::chrono::steady_clock::now();
  }

  void finish(bool withThrow) {
    {
      std::lock_guard lock(mutex);
      finished = true;
      threw = withThrow;
    }
    changed.notify_all();
  }

  bool isFinished() {
    std::lock_guard lock(mutex);
    return finished;
  }
};

struct ServerCalls::State {
  struct Waiting {
    std::mutex mutex;
    // The calls the callers stopped waiting for that have not ended, one a
    // server at most.
    std::vector<std::pair<std::string, std::shared_ptr<Call>>> unanswered;
  };
  PerProcessPart<Waiting> waiting;
};

ServerCalls::ServerCalls() : state_(std::make_unique<State>()) {}

ServerCalls::~ServerCalls() = default;

bool ServerCalls::run(const std::string& server, std::function<void(AnswerClock&)> work,
                      std::chrono::milliseconds limit) {
  State::Waiting& waiting = state_->waiting.get();
  {
    std::lock_guard lock(waiting.mutex);
    // Those that ended since are let go of (a call holds no work of the
    // caller's: the thread owns it).
    std::erase_if(waiting.unanswered, [](const auto& entry) { return entry.second->isFinished(); });
    bool held = false;
    for (const auto& entry : waiting.unanswered) held = held || entry.first == server;
    if (held) return false;
  }
  auto call = std::make_shared<Call>();
  try {
    std::thread([call, work = std::move(work)] {
      bool threw = false;
      try {
        work(*call);
      } catch (...) {
        threw = true;
        reportUncaughtOnThread(std::current_exception(), "a request", "a thread waiting for the X server");
      }
      call->finish(threw);
    }).detach();
  } catch (const std::system_error&) {
    return false;  // no thread to wait with
  }
  std::unique_lock lock(call->mutex);
  for (;;) {
    if (call->finished) return !call->threw;
    // The limit as the caller gave it: work with a limit of its own for an
    // answer, whose verdict should come first, is given a longer one.
    const auto deadline = call->lastAnswer + limit;
    if (std::chrono::steady_clock::now() >= deadline) break;
    call->changed.wait_until(lock, deadline);
  }
  lock.unlock();
  std::lock_guard guard(waiting.mutex);
  for (auto& entry : waiting.unanswered) {
    if (entry.first == server) {
      // Another call for that server, started meanwhile, also waits: this
      // one is the newer.
      std::swap(entry.second, call);
      return false;
    }
  }
  waiting.unanswered.emplace_back(server, std::move(call));
  return false;
}

}  // namespace vantrel::desktop_internal
