// File: vantrel/core/internal/thread_ids.h
//
// Internal to core: the calling thread's process and thread ids, and
// whether it is the main thread, asked of the kernel once per thread and
// process (see thread.cpp) and kept, for the lines that print them and for
// `isMainThread()`.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace vantrel::core_internal {

struct ThreadIds {
  std::uint64_t generation = 0;  // the process they were asked in (forkGeneration), 0: not yet asked
  pid_t process = 0;
  pid_t thread = 0;
  bool main = false;  // thread == process
};

[[nodiscard]] const ThreadIds& thisThreadIds() noexcept;

}  // namespace vantrel::core_internal
