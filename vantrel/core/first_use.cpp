#include "vantrel/core/first_use.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <climits>

#include "vantrel/core/fatal.h"
#include "vantrel/core/internal/fork_generation.h"

namespace vantrel::core_internal {
namespace {

constexpr std::uint32_t kUnclaimed = 0;
constexpr std::uint32_t kBuilt = 0xFFFF'FFFF;

// The claim of this process's builds: its fork generation folded into the
// numbers between the two above (a generation moves on by one per fork, so
// two processes of one line never share a claim).
std::uint32_t claimOfThisProcess() {
  const std::uint64_t generation = forkGeneration();
  return static_cast<std::uint32_t>((generation - 1) % (kBuilt - 1)) + 1;
}

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

std::uint32_t* word(std::atomic<std::uint32_t>& claim) { return reinterpret_cast<std::uint32_t*>(&claim); }

// Sleeps while `claim` holds `value`, at most a while: the caller looks
// again either way, so each wait costs a bounded time whatever happened.
void waitWhileClaimed(std::atomic<std::uint32_t>& claim, std::uint32_t value) {
  timespec limit{0, 20'000'000};
  ::syscall(SYS_futex, word(claim), FUTEX_WAIT_PRIVATE, value, &limit, nullptr, 0);
}

void wakeWaiters(std::atomic<std::uint32_t>& claim) {
  ::syscall(SYS_futex, word(claim), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// The builds under way on this thread, innermost first, each in its
// caller's frame: a build that asks for its own object would otherwise
// wait for itself.
struct BuildUnderWay {
  const FirstUseSlot* slot;
  const BuildUnderWay* outer;
};
constinit thread_local const BuildUnderWay* buildsOfThisThread = nullptr;

bool buildingOnThisThread(const FirstUseSlot& slot) {
  for (const BuildUnderWay* build = buildsOfThisThread; build != nullptr; build = build->outer) {
    if (build->slot == &slot) return true;
  }
  return false;
}

}  // namespace

void* buildFirstUse(FirstUseSlot& slot, void* place, void* (*build)(void* context, void* place), void* context) {
  const std::uint32_t mine = claimOfThisProcess();
  for (;;) {
    if (void* built = slot.object.load(std::memory_order_acquire)) return built;
    std::uint32_t seen = slot.claim.load(std::memory_order_acquire);
    if (seen == kBuilt) continue;  // the address is there to load now
    if (seen == mine) {
      if (buildingOnThisThread(slot)) fatal("An object built on first use asked for itself while being built");
      waitWhileClaimed(slot.claim, mine);
      continue;
    }
    // Unclaimed, or claimed by a thread of a parent process: that thread
    // is not in this process and will never finish here, so this process
    // builds its own, on the heap (the parent's half-built object stays in
    // the place, untouched).
    if (!slot.claim.compare_exchange_strong(seen, mine, std::memory_order_acq_rel, std::memory_order_acquire)) {
      continue;
    }
    if (seen != kUnclaimed) slot.placeAbandoned.store(true, std::memory_order_relaxed);
    const bool inPlace = !slot.placeAbandoned.load(std::memory_order_relaxed);
    const BuildUnderWay underWay{&slot, buildsOfThisThread};
    buildsOfThisThread = &underWay;
    void* built = nullptr;
    try {
      built = build(context, inPlace ? place : nullptr);
    } catch (...) {
      buildsOfThisThread = underWay.outer;
      slot.claim.store(kUnclaimed, std::memory_order_release);
      wakeWaiters(slot.claim);
      throw;
    }
    buildsOfThisThread = underWay.outer;
    slot.object.store(built, std::memory_order_release);
    slot.claim.store(kBuilt, std::memory_order_release);
    wakeWaiters(slot.claim);
    return built;
  }
}

}  // namespace vantrel::core_internal
