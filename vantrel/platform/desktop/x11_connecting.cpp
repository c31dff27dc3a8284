#include "vantrel/platform/desktop/internal/x11_connecting.h"

#include <pthread.h>
#include <signal.h>

#include "vantrel/core/internal/fork_generation.h"

namespace vantrel::desktop_internal {

namespace {
thread_local int tPipeBlocks = 0;
thread_local bool tPipeWasBlocked = false;
}  // namespace

void blockBrokenPipes() {
  if (tPipeBlocks++ > 0) return;
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &pipe, &before);
  tPipeWasBlocked = sigismember(&before, SIGPIPE) == 1;
}

void unblockBrokenPipes() {
  if (--tPipeBlocks > 0 || tPipeWasBlocked) return;
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  sigset_t pending;
  if (::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
    const timespec now{};
    (void)::sigtimedwait(&pipe, nullptr, &now);
  }
  ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

std::unique_lock<std::mutex> takeOpenTurn() {
  // Never destroyed: opens run on the library's threads until exit.
  static constinit PerProcess<std::mutex> turn;
  return std::unique_lock(turn.get());
}

}  // namespace vantrel::desktop_internal
