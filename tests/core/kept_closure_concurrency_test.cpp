#include "vantrel/core/internal/kept_closure.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::core_internal {
namespace {

using namespace std::chrono_literals;

// A capture whose destruction the test can see.
auto watched(std::weak_ptr<int>& watch) {
  auto token = std::make_shared<int>(0);
  watch = token;
  return token;
}

TEST(KeptClosureTest, TheProgramsClosuresHoldNoObject) {
  KeptClosure<int()> closure([] { return 4; });
  EXPECT_EQ(closure(), 4);
  EXPECT_FALSE(closure.holdsObject());  // the program is never unloaded
  closure.reset();
  EXPECT_FALSE(closure);
}

TEST(KeptClosureTest, AnAddressOutsideEveryObjectHoldsNothing) {
  const auto heap = std::make_unique<int>(0);
  EXPECT_FALSE(ClosureCode::at(heap.get()).holdsObject());
  EXPECT_FALSE(ClosureCode::at(nullptr).holdsObject());
}

// An address in a loaded library that may be unloaded (libstdc++ is not
// linked with -z nodelete): its dynamic section.
const void* addressInLibstdcxx() {
  void* handle = ::dlopen("libstdc++.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  link_map* map = nullptr;
  const bool found = ::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr;
  ::dlclose(handle);
  return found ? map->l_ld : nullptr;
}

TEST(KeptClosureTest, HoldsOfOneObjectTakenCopiedAndLetGoOnManyThreadsAtOnce) {
  const void* address = addressInLibstdcxx();
  if (address == nullptr) GTEST_SKIP() << "libstdc++ is not a shared library here";
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::atomic<int> heldEveryTime{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      int held = 0;
      for (int i = 0; i < kRounds; ++i) {
        ClosureCode first = ClosureCode::at(address);
        ClosureCode second = first.copy();
        held += first.holdsObject() && second.holdsObject() ? 1 : 0;
        if (i % 2 == 0) {
          ClosureCodeRun run;  // let go together, with one count down
          run.add(std::move(first));
          run.add(std::move(second));
        }
      }
      heldEveryTime.fetch_add(held == kRounds ? 1 : 0);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(heldEveryTime.load(), kThreads);
  EXPECT_TRUE(ClosureCode::at(address).holdsObject());  // the count starts again from zero
}

// An address in each loaded library that may be unloaded (not -z
// nodelete): libstdc++, libm, libgcc_s and the like.
std::vector<const void*> addressesInUnloadableLibraries() {
  std::vector<std::string> names;
  ::dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
          static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
        }
        return 0;
      },
      &names);
  std::vector<const void*> addresses;
  for (const auto& name : names) {
    void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) continue;
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) {
      bool nodelete = false;
      for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_FLAGS_1) nodelete = (entry->d_un.d_val & DF_1_NODELETE) != 0;
      }
      if (!nodelete) addresses.push_back(map->l_ld);
    }
    ::dlclose(handle);
  }
  return addresses;
}

TEST(KeptClosureTest, CountsOfSeveralObjectsGoFreeAndAreClaimedAgainOnManyThreadsAtOnce) {
  // Each thread takes and lets go holds of the objects in an order of its
  // own, so that one object's count often drops to zero and its record is
  // claimed again, by whichever object comes next, while other threads join
  // and leave theirs.
  const auto addresses = addressesInUnloadableLibraries();
  if (addresses.size() < 2) GTEST_SKIP() << "fewer than two libraries here may be unloaded";
  constexpr int kThreads = 4;
  constexpr int kRounds = 3000;
  std::atomic<int> countedEveryTime{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      int counted = 0;
      for (int i = 0; i < kRounds; ++i) {
        const void* address = addresses[(static_cast<std::size_t>(i) * (t + 1) + t) % addresses.size()];
        ClosureCode hold = ClosureCode::at(address);
        ClosureCode again = ClosureCode::at(address);
        counted += hold.sharesCount() && again.sharesCount() ? 1 : 0;
      }
      countedEveryTime.fetch_add(counted == kRounds ? 1 : 0);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(countedEveryTime.load(), kThreads);
}

TEST(ClosureSlotTest, ReleaseDestroysAtOnceWhenNoCallIsUnderWay) {
  std::weak_ptr<int> watch;
  ClosureSlot<void()> slot([token = watched(watch)] {});
  EXPECT_TRUE(slot.call());
  slot.release();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(slot.call());
}

TEST(ClosureSlotTest, ReleaseDuringACallDestroysAsTheCallReturns) {
  std::weak_ptr<int> watch;
  std::atomic<bool> inside{false};
  std::atomic<bool> leave{false};
  std::atomic<bool> aliveAtRelease{false};
  ClosureSlot<void()> slot([token = watched(watch), &inside, &leave] {
    inside = true;
    while (!leave) std::this_thread::yield();
  });
  std::thread caller([&] { slot.call(); });
  while (!inside) std::this_thread::yield();
  slot.release();  // from another thread, while the call runs
  aliveAtRelease = !watch.expired();
  leave = true;
  caller.join();
  EXPECT_TRUE(aliveAtRelease);
  EXPECT_TRUE(watch.expired());
}

TEST(ClosureSlotTest, AClosureMayReleaseItsOwnSlotAndIsDestroyedAfterwards) {
  std::weak_ptr<int> watch;
  auto slot = std::make_unique<ClosureSlot<void()>>();
  bool aliveInside = false;
  slot = std::make_unique<ClosureSlot<void()>>([&, token = watched(watch)] {
    slot->release();  // takes the slot's lock: must not be held here
    aliveInside = !watch.expired();
  });
  EXPECT_TRUE(slot->call());
  EXPECT_TRUE(aliveInside);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace vantrel::core_internal
