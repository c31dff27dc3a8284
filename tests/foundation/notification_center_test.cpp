#include "vantrel/platform/foundation/notifications/notification_center.h"

#include <gtest/gtest.h>

namespace vantrel::notification_center_test {
namespace {

TEST(NotificationCenterTest, DeliversMatchingNamesSynchronouslyInOrder) {
  NotificationCenter center;
  auto owner = std::make_shared<int>(0);
  std::vector<std::string> seen;
  center.addObserver(owner, "A", [&](const Notification& n) { seen.push_back("first " + n.name); });
  center.addObserver(owner, std::nullopt, [&](const Notification& n) { seen.push_back("any " + n.name); });
  center.addObserver(owner, "B", [&](const Notification& n) { seen.push_back("b " + n.name); });
  center.post("A");
  EXPECT_EQ(seen, (std::vector<std::string>{"first A", "any A"}));
}

TEST(NotificationCenterTest, ObserversAreHeldWeakly) {
  NotificationCenter center;
  int calls = 0;
  auto owner = std::make_shared<int>(0);
  std::weak_ptr<int> watch = owner;
  center.addObserver(owner, "N", [&calls](const Notification&) { ++calls; });
  EXPECT_TRUE(watch.lock());
  center.post("N");
  owner.reset();
  EXPECT_FALSE(watch.lock());  // the centre did not keep it alive
  center.post("N");
  EXPECT_EQ(calls, 1);
}

TEST(NotificationCenterTest, RemovalByTokenOrOwnerAndDuringAPost) {
  NotificationCenter center;
  auto a = std::make_shared<int>(0);
  auto b = std::make_shared<int>(0);
  std::vector<std::string> seen;
  std::uint64_t later = 0;
  center.addObserver(a, "N", [&](const Notification&) {
    seen.push_back("a");
    center.removeObserver(later);  // removed before its turn in this post
  });
  later = center.addObserver(b, "N", [&](const Notification&) { seen.push_back("b"); });
  center.addObserver(b, "N", [&](const Notification&) { seen.push_back("b2"); });
  center.post("N");
  center.removeObserver(std::shared_ptr<const void>(b));
  center.post("N");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b2", "a"}));
}

TEST(NotificationCenterTest, CarriesTheSender) {
  NotificationCenter center;
  auto owner = std::make_shared<int>(0);
  auto sender = std::make_shared<std::string>("me");
  const void* got = nullptr;
  center.addObserver(owner, "N", [&](const Notification& n) { got = n.object.get(); });
  center.post("N", sender);
  EXPECT_EQ(got, sender.get());
}

// A handler's captures may call the centre when destroyed (an RAII guard
// removing another observer): the centre destroys handlers outside its lock.
struct RemovesWhenDestroyed {
  NotificationCenter& center;
  std::uint64_t token;
  ~RemovesWhenDestroyed() { center.removeObserver(token); }
};

TEST(NotificationCenterTest, AHandlerWhoseDestructionCallsTheCentreIsDroppedWithoutDeadlock) {
  for (const bool byPost : {true, false}) {
    SCOPED_TRACE(byPost ? "dropped by post" : "removed by token");
    NotificationCenter center;
    auto other = std::make_shared<int>(0);
    const std::uint64_t otherToken = center.addObserver(other, "A", [](const Notification&) {});
    auto owner = std::make_shared<int>(0);
    auto guard = std::make_shared<RemovesWhenDestroyed>(RemovesWhenDestroyed{center, otherToken});
    const std::uint64_t token = center.addObserver(owner, "A", [guard](const Notification&) {});
    guard.reset();
    int calls = 0;
    center.addObserver(other, "A", [&calls](const Notification&) { ++calls; });
    if (byPost) {
      owner.reset();
      center.post("A");
    } else {
      center.removeObserver(token);
      center.post("A");
    }
    EXPECT_EQ(calls, 1);  // the guard removed the first observer of `other` only
  }
}

TEST(NotificationCenterTest, AHandlerRemovedDuringItsCallIsDestroyedAsItReturns) {
  NotificationCenter center;
  auto owner = std::make_shared<int>(0);
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> capture = token;
  std::uint64_t id = 0;
  bool aliveInside = false;
  id = center.addObserver(owner, "A", [&, token](const Notification&) {
    center.removeObserver(id);
    aliveInside = !capture.expired();
  });
  token.reset();
  center.post("A");
  EXPECT_TRUE(aliveInside);
  EXPECT_TRUE(capture.expired());
}

}  // namespace
}  // namespace vantrel::notification_center_test
