#include "vantrel/platform/foundation/notifications/notification_center.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "vantrel/core/first_use.h"
#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/core/internal/kept_closure.h"

namespace vantrel {

namespace {

// The entries of a centre are kept in the order they were added, which is
// the order of their tokens: a token is found by bisection, and the
// entries picked for removal come in that order too.

// The tokens of the entries `remove` picks, in order. Picked once, from the
// copy in use, for a change that takes them out of both copies of the
// observers: an owner may go between the two.
template <class Entries, class Remove>
std::vector<std::uint64_t> pickedTokens(const Entries& entries, Remove remove) {
  std::vector<std::uint64_t> tokens;
  for (auto e = std::find_if(entries.begin(), entries.end(), remove); e != entries.end();
       e = std::find_if(std::next(e), entries.end(), remove)) {
    tokens.push_back(e->token);
  }
  return tokens;
}

template <class Entries>
auto firstFrom(Entries& entries, std::uint64_t token) {
  return std::lower_bound(entries.begin(), entries.end(), token,
                          [](const auto& e, std::uint64_t t) { return e.token < t; });
}

template <class Entries>
bool holds(const Entries& entries, std::uint64_t token) {
  const auto found = firstFrom(entries, token);
  return found != entries.end() && found->token == token;
}

// Moves the entries whose token is in `tokens` (in order) to the end of
// `taken`, keeping the others in order, in one pass from the first of them,
// under the caller's lock; the caller lets them go after the lock is
// released, since destroying a handler runs the caller's code (a captured
// guard may call the centre). Takes all of them or, when making room in
// `taken` throws, none.
template <class Entries>
void takeOut(Entries& entries, std::span<const std::uint64_t> tokens, Entries& taken) {
  if (tokens.empty()) return;
  taken.reserve(taken.size() + tokens.size());
  auto next = tokens.begin();
  auto kept = firstFrom(entries, *next);
  for (auto it = kept; it != entries.end(); ++it) {
    if (next != tokens.end() && it->token == *next) {
      taken.push_back(std::move(*it));
      ++next;
    } else {
      if (kept != it) *kept = std::move(*it);
      ++kept;
    }
  }
  entries.erase(kept, entries.end());
}

bool ownerGone(const auto& e) { return e.observer->owner.expired(); }

}  // namespace

struct NotificationCenter::Observers {
  using KeptHandler = core_internal::KeptClosure<void(const Notification&)>;
  // An observer as added, never changed: both copies of the observers
  // share it. The handler is declared first, so it goes last: the owner's
  // control block is code of whoever made the owner (a plugin's, which
  // only the handler may keep loaded).
  struct Observer {
    KeptHandler handler;
    std::weak_ptr<const void> owner;
    std::optional<std::string> name;
  };
  struct Entry {
    std::shared_ptr<const Observer> observer;
    std::uint64_t token;
  };

  // What the program added, which a forked child keeps.
  struct Added {
    std::vector<Entry> entries;
    std::uint64_t nextToken = 1;
  };

  Observers() = default;
  explicit Observers(const Added& parents) : carried(parents) {}

  std::mutex mutex;
  Carried<Added> carried;
};

struct NotificationCenter::State {
  PerProcessPart<Observers> observers;
};

NotificationCenter::NotificationCenter() : state_(std::make_unique<State>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Observers& NotificationCenter::observers() {
  // A forked child's first use copies the parent's observers.
  return state_->observers.getCarrying();
}

NotificationCenter& NotificationCenter::defaultCenter() {
  static constinit FirstUse<NotificationCenter> center;  // never destroyed: posts may come at exit
  return center.get();
}

std::uint64_t NotificationCenter::addObserver(std::weak_ptr<const void> owner, std::optional<std::string> name,
                                              Handler handler) {
  const auto observer = std::make_shared<const Observers::Observer>(
      Observers::Observer{Observers::KeptHandler(std::move(handler)), std::move(owner), std::move(name)});
  std::vector<Observers::Entry> gone;  // both copies' entries, let go after the lock is released
  Observers& o = observers();
  std::lock_guard lock(o.mutex);
  const std::vector<std::uint64_t> expired = pickedTokens(o.carried->entries, ownerGone<Observers::Entry>);
  return o.carried.change([&](Observers::Added& added) {
    // Everything that may throw comes before the first change.
    Observers::Entry entry{observer, added.nextToken};
    // Room grown by half when full, so adds cost a constant on average.
    std::vector<Observers::Entry>& entries = added.entries;
    if (entries.size() == entries.capacity()) entries.reserve(entries.size() + entries.size() / 2 + 4);
    takeOut(entries, expired, gone);
    entries.push_back(std::move(entry));
    return added.nextToken++;
  });
}

void NotificationCenter::removeObserver(std::uint64_t token) {
  std::vector<Observers::Entry> gone;
  Observers& o = observers();
  std::lock_guard lock(o.mutex);
  if (!holds(o.carried->entries, token)) return;
  o.carried.change([token, &gone](Observers::Added& added) {
    takeOut(added.entries, std::span<const std::uint64_t>(&token, 1), gone);
  });
}

void NotificationCenter::removeObserver(const std::shared_ptr<const void>& owner) {
  std::vector<Observers::Entry> gone;
  Observers& o = observers();
  std::lock_guard lock(o.mutex);
  const std::vector<std::uint64_t> removed = pickedTokens(o.carried->entries, [&owner](const Observers::Entry& e) {
    const std::weak_ptr<const void>& held = e.observer->owner;
    return held.expired() || (!held.owner_before(owner) && !owner.owner_before(held));
  });
  if (removed.empty()) return;
  o.carried.change([&removed, &gone](Observers::Added& added) { takeOut(added.entries, removed, gone); });
}

void NotificationCenter::post(std::string_view name, std::shared_ptr<const void> object) {
  struct Due {
    std::shared_ptr<const Observers::Observer> observer;  // first: goes after the owner
    std::uint64_t token;
    std::shared_ptr<const void> owner;
  };
  std::vector<Due> due;
  std::vector<Observers::Entry> gone;
  {
    Observers& o = observers();
    std::lock_guard lock(o.mutex);
    const std::vector<Observers::Entry>& entries = o.carried->entries;
    const std::vector<std::uint64_t> expired = pickedTokens(entries, ownerGone<Observers::Entry>);
    if (!expired.empty()) {
      o.carried.change([&expired, &gone](Observers::Added& added) { takeOut(added.entries, expired, gone); });
    }
    for (const Observers::Entry& e : entries) {
      const Observers::Observer& observer = *e.observer;
      if (observer.name && *observer.name != name) continue;
      if (auto owner = observer.owner.lock()) due.push_back(Due{e.observer, e.token, std::move(owner)});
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
      stillThere = holds(o.carried->entries, d.token);
    }
    if (stillThere) d.observer->handler(notification);
    // A handler removed meanwhile goes now, not at the end of the post;
    // after the owner, whose release may run its maker's code.
    d.owner.reset();
    d.observer.reset();
  }
}

}  // namespace vantrel
