// File: vantrel/platform/desktop/internal/server_calls.h
//
// `ServerCalls`: work that waits for an X server's answers, run so that a
// server that stops answering (a stopped process, a network gone quiet)
// holds a thread of its own and never the caller.
//
//   static constinit FirstUse<ServerCalls> calls;
//   std::optional<Areas> areas = calls.get().ask([name] { return monitorAreas(name); }, kServerAnswerLimit);
//
// `run` starts the work on a new thread and waits until it returns, or
// until `limit` has passed since its start or since the last answer it
// noted (`AnswerClock::answered`): then the caller goes on without it, and
// the work ends on its own once the server answers, with what it owns (it
// captures by value, and shares its results). Until it has ended, later
// calls on the same `ServerCalls` for the same server answer at once, as
// unanswered, rather than start one more thread that would wait the same
// way; calls for another server (the work names its server) run as usual,
// each on a thread of its own. A forked child has none of the parent's
// threads, and none of its calls waits there. Thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "vantrel/api.h"

// How long the library waits for one answer of an X server where no other
// limit is given (hot keys, screens, the active window, key-grab probes).
// Outside the exported namespace block below: an inline variable there
// would be exported by every library that uses it.
namespace vantrel::desktop_internal {
inline constexpr std::chrono::milliseconds kServerAnswerLimit{5000};
}  // namespace vantrel::desktop_internal

namespace vantrel VANTREL_API {
namespace desktop_internal {

// Told of each answer the work got, so that the caller waits for the next
// one at most the limit.
class AnswerClock {
 public:
  virtual void answered() = 0;

 protected:
  ~AnswerClock() = default;
};

class ServerCalls {
 public:
  ServerCalls();
  ~ServerCalls();
  ServerCalls(const ServerCalls&) = delete;
  ServerCalls& operator=(const ServerCalls&) = delete;

  // True when `work` returned in time (or threw: the throw is reported);
  // false when the server left an answer waiting longer than `limit`, when
  // an earlier call still waits for it, or when no thread could start.
  // Work that bounds each answer itself, and whose verdict should come
  // first, passes a `limit` a little longer than its own.
  bool run(std::function<void(AnswerClock&)> work, std::chrono::milliseconds limit) {
    return run(std::string(), std::move(work), limit);
  }
  // The same for work that asks the server `server` (any text that names
  // it): a call left waiting holds back the later calls for that server
  // only. The record of calls left waiting holds one a server at most, and
  // none once it has ended.
  bool run(const std::string& server, std::function<void(AnswerClock&)> work, std::chrono::milliseconds limit);

  // `work()`'s result, or nullopt when `run` would answer false. The limit
  // holds for the whole call.
  template <typename Work>
  auto ask(Work work, std::chrono::milliseconds limit) -> std::optional<std::invoke_result_t<Work&>> {
    return ask(std::string(), std::move(work), limit);
  }
  template <typename Work>
  auto ask(const std::string& server, Work work, std::chrono::milliseconds limit)
      -> std::optional<std::invoke_result_t<Work&>> {
    using Result = std::invoke_result_t<Work&>;
    auto result = std::make_shared<std::optional<Result>>();
    if (!run(server, [result, work = std::move(work)](AnswerClock&) mutable { *result = work(); }, limit)) {
      return std::nullopt;
    }
    return std::move(*result);
  }

  struct Call;
  struct State;

 private:
  // The calls left waiting, this process's own: a forked child makes its
  // own (a parent thread may have held the lock at the fork).
  std::unique_ptr<State> state_;
};

}  // namespace desktop_internal
}  // namespace vantrel
