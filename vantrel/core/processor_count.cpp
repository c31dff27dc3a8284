#include "vantrel/core/internal/processor_count.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace vantrel {
namespace {

// 0 until the first call has read the number. A plain atomic, not a
// function-local static: nothing waits for another thread's read (a child
// forked during one reads again), and the number a forked child inherits
// is its own as well.
constinit std::atomic<unsigned> gProcessors{0};

}  // namespace

unsigned processorCount() noexcept {
  const unsigned known = gProcessors.load(std::memory_order_relaxed);
  if (known != 0) [[likely]] return known;
  const unsigned read = std::max(1u, std::thread::hardware_concurrency());
  gProcessors.store(read, std::memory_order_relaxed);
  return read;
}

}  // namespace vantrel
