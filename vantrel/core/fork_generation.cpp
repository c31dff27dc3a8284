#include "vantrel/core/internal/fork_generation.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <thread>

namespace vantrel {
namespace {

// This process's generation, in ordinary memory: a child starts with its
// parent's value and moves it on.
std::atomic<std::uint64_t> generation{0};

// Before the marker is made, the inline check reads this 0 and calls
// `takeForkGeneration`.
constinit std::atomic<std::uint64_t> noneTaken{0};

// In a wipe-on-fork page: 0 in a process that has not yet taken its
// generation (every child, on its first call), kClaiming while one thread
// takes it, kTaken after.
constexpr std::uint64_t kClaiming = 1;
constexpr std::uint64_t kTaken = 2;
// `taken` repeats the generation once taken (0 before): what the inline
// `forkGeneration` reads. The rest of the page is words for the statics'
// `PerProcess` (`takeProcessSlot`), each the address of this process's
// object, so null in a child until it makes its own.
constexpr std::size_t kProcessSlots = 510;
struct Marker {
  std::atomic<std::uint64_t> state;
  std::atomic<std::uint64_t> taken;
  std::atomic<void*> slots[kProcessSlots];
};
static_assert(sizeof(Marker) <= 4096, "the marker fills one page");

// Which words are taken, in ordinary memory: a child keeps its parent's
// owners (their objects are the child's copies too); the words' values are
// wiped.
constexpr std::size_t kSlotWords = (kProcessSlots + 63) / 64;
constinit std::atomic<std::uint64_t> slotsTaken[kSlotWords] = {};

// A kernel without wipe-on-fork (before 4.14) gets a marker in ordinary
// memory that a child handler clears instead; that misses only copies made
// without fork().
Marker fallbackMarker{};
void clearFallbackMarker() {
  for (std::atomic<void*>& slot : fallbackMarker.slots) slot.store(nullptr, std::memory_order_relaxed);
  fallbackMarker.taken.store(0, std::memory_order_relaxed);
  fallbackMarker.state.store(0, std::memory_order_relaxed);
}

std::size_t markerPageSize() {
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  return std::max(sizeof(Marker), static_cast<std::size_t>(pageSize > 0 ? pageSize : 4096));
}

Marker* makeMarker() {
  const std::size_t size = markerPageSize();
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory != MAP_FAILED) {
    if (::madvise(memory, size, MADV_WIPEONFORK) == 0) return new (memory) Marker{};
    ::munmap(memory, size);
  }
  return &fallbackMarker;
}

// The marker, made on the first call. Not a function-local static: a child
// forked while a thread of its parent was making it would find the
// static's guard "being built" for ever. Threads that make one at once
// keep the first published; the others give theirs back. A child forked
// meanwhile finds none and makes its own.
constinit std::atomic<Marker*> currentMarker{nullptr};

Marker* processMarker() {
  Marker* seen = currentMarker.load(std::memory_order_acquire);
  if (seen != nullptr) [[likely]] return seen;
  Marker* made = makeMarker();
  if (currentMarker.compare_exchange_strong(seen, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
    if (made == &fallbackMarker) ::pthread_atfork(nullptr, nullptr, clearFallbackMarker);
    core_internal::gTakenForkGeneration.store(&made->taken, std::memory_order_release);
    return made;  // never unmapped
  }
  if (made != &fallbackMarker) ::munmap(made, markerPageSize());
  return seen;
}

}  // namespace

constinit std::atomic<const std::atomic<std::uint64_t>*> core_internal::gTakenForkGeneration{&noneTaken};

std::atomic<void*>* core_internal::takeProcessSlot() noexcept {
  Marker* const marker = processMarker();
  for (std::size_t word = 0; word < kSlotWords; ++word) {
    std::uint64_t seen = slotsTaken[word].load(std::memory_order_relaxed);
    for (;;) {
      const auto bit = static_cast<std::size_t>(std::countr_one(seen));
      const std::size_t index = word * 64 + bit;
      if (bit == 64 || index >= kProcessSlots) break;
      if (slotsTaken[word].compare_exchange_weak(seen, seen | (std::uint64_t{1} << bit), std::memory_order_acquire,
                                                 std::memory_order_relaxed)) {
        return &marker->slots[index];
      }
    }
  }
  return nullptr;
}

void core_internal::giveProcessSlot(std::atomic<void*>* slot) noexcept {
  const auto index = static_cast<std::size_t>(slot - processMarker()->slots);
  slot->store(nullptr, std::memory_order_relaxed);
  slotsTaken[index / 64].fetch_and(~(std::uint64_t{1} << (index % 64)), std::memory_order_release);
}

std::uint64_t core_internal::takeForkGeneration() noexcept {
  Marker* const marker = processMarker();
  std::uint64_t state = marker->state.load(std::memory_order_acquire);
  if (state == kTaken) return generation.load(std::memory_order_relaxed);
  if (state == 0 && marker->state.compare_exchange_strong(state, kClaiming, std::memory_order_acq_rel)) {
    // The first call of this process: the parent's number (0 in the first
    // process) moved on. The process's first call takes 1, so 0 is never a
    // generation and can stand for "none recorded".
    const std::uint64_t taken = generation.fetch_add(1, std::memory_order_relaxed) + 1;
    marker->taken.store(taken, std::memory_order_release);
    marker->state.store(kTaken, std::memory_order_release);
    return taken;
  }
  while (marker->state.load(std::memory_order_acquire) != kTaken) std::this_thread::yield();
  return generation.load(std::memory_order_relaxed);
}

}  // namespace vantrel
