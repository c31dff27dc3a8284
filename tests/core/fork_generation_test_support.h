// What the forkGeneration tests share.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "vantrel/core/internal/fork_generation.h"

namespace vantrel::testing {

// The numbers `count` threads get from forkGeneration(), called at once.
inline std::vector<std::uint64_t> numbersFromThreadsAtOnce(int count) {
  std::atomic<bool> go{false};
  std::vector<std::uint64_t> seen(static_cast<std::size_t>(count));
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&go, &seen, i] {
      while (!go.load()) std::this_thread::yield();
      seen[i] = forkGeneration();
    });
  }
  go = true;
  for (auto& thread : threads) thread.join();
  return seen;
}

}  // namespace vantrel::testing
