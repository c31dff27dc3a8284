#include "vantrel/platform/foundation/notifications/notification_center.h"

#include <algorithm>
#include <iterator>

#include "vantrel/core/first_use.h"
#include "vantrel/core/internal/kept_closure.h"

namespace vantrel {

namespace {

// Takes the entries `remove` picks out of `entries` under the caller's lock;
// the caller lets them go after the lock is released, since destroying a
// handler runs the caller's code (a captured guard may call the centre).
template <class Entries, class Remove>
Entries takeOut(Entries& entries, Remove remove) {
  Entries taken;
  auto kept = std::stable_partition(entries.begin(), entries.end(), [&](const auto& e) { return !remove(e); });
  std::move(kept, entries.end(), std::back_inserter(taken));
  entries.erase(kept, entries.end());
  return taken;
}

bool ownerGone(const auto& e) { return e.owner.expired(); }

}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
  static constinit FirstUse<NotificationCenter> center;  // never destroyed: posts may come at exit
  return center.get();
}

std::uint64_t NotificationCenter::addObserver(std::weak_ptr<const void> owner, std::optional<std::string> name,
                                              Handler handler) {
  auto kept = std::make_shared<const KeptHandler>(std::move(handler));
  std::vector<Entry> gone;
  std::lock_guard lock(mutex_);
  gone = takeOut(entries_, ownerGone<Entry>);
  const std::uint64_t token = nextToken_++;
  entries_.push_back(Entry{std::move(kept), token, std::move(owner), std::move(name)});
  return token;
}

void NotificationCenter::removeObserver(std::uint64_t token) {
  std::vector<Entry> gone;
  std::lock_guard lock(mutex_);
  gone = takeOut(entries_, [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserver(const std::shared_ptr<const void>& owner) {
  std::vector<Entry> gone;
  std::lock_guard lock(mutex_);
  gone = takeOut(entries_, [&owner](const Entry& e) {
    return e.owner.expired() || (!e.owner.owner_before(owner) && !owner.owner_before(e.owner));
  });
}

void NotificationCenter::post(std::string_view name, std::shared_ptr<const void> object) {
  struct Due {
    std::shared_ptr<const KeptHandler> handler;  // first: goes after the owner
    std::uint64_t token;
    std::shared_ptr<const void> owner;
  };
  std::vector<Due> due;
  std::vector<Entry> gone;
  {
    std::lock_guard lock(mutex_);
    gone = takeOut(entries_, ownerGone<Entry>);
    for (const Entry& e : entries_) {
      if (e.name && *e.name != name) continue;
      if (auto owner = e.owner.lock()) due.push_back(Due{e.handler, e.token, std::move(owner)});
    }
  }
  const Notification notification{std::string(name), std::move(object)};
  for (Due& d : due) {
    // A handler removed by an earlier handler of this post is skipped.
    bool stillThere = false;
    {
      std::lock_guard lock(mutex_);
      stillThere = std::any_of(entries_.begin(), entries_.end(),
                               [&d](const Entry& e) { return e.token == d.token; });
    }
    if (stillThere) (*d.handler)(notification);
    // A handler removed meanwhile goes now, not at the end of the post;
    // after the owner, whose release may run its maker's code.
    d.owner.reset();
    d.handler.reset();
  }
}

}  // namespace vantrel
