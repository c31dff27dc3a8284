#include "vantrel/core/internal/kept_closure.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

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
