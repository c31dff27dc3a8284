#include "vantrel/core/thread.h"

#include <unistd.h>

#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/core/internal/thread_ids.h"

namespace vantrel {
namespace {

// The calling thread's ids, kept with the process they were asked in. A
// thread starts with none (no process has generation 0), so a thread
// whose id the kernel hands out again after an earlier thread ended asks
// afresh; after fork() the forking thread finds the generation changed and
// asks again: it is the child's main thread, under the child's ids.
// Constant-initialised and trivially destroyed: no guard on each use, and
// it answers in a thread_local destructor or an exit handler too.
constinit thread_local core_internal::ThreadIds tIds{};

}  // namespace

const core_internal::ThreadIds& core_internal::thisThreadIds() noexcept {
  const std::uint64_t generation = forkGeneration();
  if (tIds.generation != generation) [[unlikely]] {
    const pid_t process = ::getpid();
    const pid_t thread = ::gettid();
    tIds = ThreadIds{generation, process, thread, thread == process};
  }
  return tIds;
}

bool isMainThread() noexcept { return core_internal::thisThreadIds().main; }

}  // namespace vantrel
