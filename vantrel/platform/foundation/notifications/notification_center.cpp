#include "vantrel/platform/foundation/notifications/notification_center.h"

#include <algorithm>
#include <iterator>

#include "vantrel/core/first_use.h"
#include "vantrel/core/internal/fork_generation.h"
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

struct NotificationCenter::Observers {
  using KeptHandler = core_internal::KeptClosure<void(const Notification&)>;
  // The handler is declared first, so it goes last: the owner's control
  // block is code of whoever made the owner (a plugin's, which only the
  // handler may keep loaded).
  struct Entry {
    std::shared_ptr<const KeptHandler> handler;
    std::uint64_t token;
    std::weak_ptr<const void> owner;
    std::optional<std::string> name;
  };

  Observers() = default;
  Observers(std::vector<Entry> copied, std::uint64_t next) : entries(std::move(copied)), nextToken(next) {}

  std::mutex mutex;
  std::vector<Entry> entries;
  std::uint64_t nextToken = 1;
};

struct NotificationCenter::State {
  PerProcessPart<Observers> observers;
};

NotificationCenter::NotificationCenter() : state_(std::make_unique<State>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Observers& NotificationCenter::observers() {
  return state_->observers.getCarrying([](const Observers& parents) {
    // A forked child's first use: the parent's observers are copied when
    // no thread of the parent was changing them at the fork (their lock is
    // free).
    return Observers(parents.entries, parents.nextToken);
  });
}

NotificationCenter& NotificationCenter::defaultCenter() {
  static constinit FirstUse<NotificationCenter> center;  // never destroyed: posts may come at exit
  return center.get();
}

std::uint64_t NotificationCenter::addObserver(std::weak_ptr<const void> owner, std::optional<std::string> name,
                                              Handler handler) {
  auto kept = std::make_shared<const Observers::KeptHandler>(std::move(handler));
  std::vector<Observers::Entry> gone;
  Observers& o = observers();
  std::lock_guard lock(o.mutex);
  gone = takeOut(o.entries, ownerGone<Observers::Entry>);
  const std::uint64_t token = o.nextToken++;
  o.entries.push_back(Observers::Entry{std::move(kept), token, std::move(owner), std::move(name)});
  return token;
}

void NotificationCenter::removeObserver(std::uint64_t token) {
  std::vector<Observers::Entry> gone;
  Observers& o = observers();
  std::lock_guard lock(o.mutex);
  gone = takeOut(o.entries, [token](const Observers::Entry& e) { return e.token == token; });
}

void NotificationCenter::removeObserver(const std::shared_ptr<const void>& owner) {
  std::vector<Observers::Entry> gone;
  Observers& o = observers();
  std::lock_guard lock(o.mutex);
  gone = takeOut(o.entries, [&owner](const Observers::Entry& e) {
    return e.owner.expired() || (!e.owner.owner_before(owner) && !owner.owner_before(e.owner));
  });
}

void NotificationCenter::post(std::string_view name, std::shared_ptr<const void> object) {
  struct Due {
    std::shared_ptr<const Observers::KeptHandler> handler;  // first: goes after the owner
    std::uint64_t token;
    std::shared_ptr<const void> owner;
  };
  std::vector<Due> due;
  std::vector<Observers::Entry> gone;
  {
    Observers& o = observers();
    std::lock_guard lock(o.mutex);
    gone = takeOut(o.entries, ownerGone<Observers::Entry>);
    for (const Observers::Entry& e : o.entries) {
      if (e.name && *e.name != name) continue;
      if (auto owner = e.owner.lock()) due.push_back(Due{e.handler, e.token, std::move(owner)});
    }
  }
  const Notification notification{std::string(name), std::move(object)};
  for (Due& d : due) {
    // A handler removed by an earlier handler of this post is skipped.
    bool stillThere = false;
    {
      // Looked up again: a handler that forked goes on in the child too.
      Observers& o = observers();
      std::lock_guard lock(o.mutex);
      stillThere = std::any_of(o.entries.begin(), o.entries.end(),
                               [&d](const Observers::Entry& e) { return e.token == d.token; });
    }
    if (stillThere) (*d.handler)(notification);
    // A handler removed meanwhile goes now, not at the end of the post;
    // after the owner, whose release may run its maker's code.
    d.owner.reset();
    d.handler.reset();
  }
}

}  // namespace vantrel
