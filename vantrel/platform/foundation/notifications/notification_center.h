// File: vantrel/platform/foundation/notifications/notification_center.h
//
// `NotificationCenter`: named notifications delivered synchronously, in
// place of the platform's notification centre.
//
//   auto owner = std::make_shared<Panel>();
//   NotificationCenter::defaultCenter().addObserver(owner, "LanguageChanged",
//       [](const Notification& n) { refresh(); });
//   NotificationCenter::defaultCenter().post("LanguageChanged");   // refresh() runs now
//
// Observers are held weakly through their owner: once the owner is gone its
// handlers are skipped, and dropped at the centre's next `addObserver`,
// `removeObserver` or `post`; there is no need to remove them (though
// `removeObserver` does, at once). A handler should not hold its own owner
// strongly. `post` calls the matching handlers on the posting thread, in the
// order they were added, over a snapshot: a handler may add or remove
// observers or post again. The owner is kept alive while its handler runs.
// The centre neither calls nor destroys a handler while it holds its own
// lock, so a handler's captures may call the centre when destroyed. A
// removed handler is destroyed by `removeObserver`, or, while a `post` is
// calling it, when that call returns. A `post` already under way on another
// thread may still call a handler after `removeObserver` has returned (it
// found the handler there just before calling it, or is calling it); a
// handler removed by an earlier handler of the same post is skipped. A
// handler that throws ends its post: the exception reaches the caller of
// `post`, and the handlers after it are not called for that notification.
// Plugins: a handler keeps the shared object that made it loaded until it
// is destroyed, so a plugin's `dlclose` does not unload it while the centre
// holds one of its handlers; the centre lets go of the observer's owner
// (whose control block is code of whoever made the owner) before the
// handler. Remove a plugin's observers (by token or by owner) before
// closing it, or it stays loaded until the centre drops them. A handler
// whose code the program also exports is not held (`dispatch_queue.h`,
// the README's "Plugins").
// Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vantrel/api.h"
namespace vantrel VANTREL_API {

struct Notification {
  std::string name;
  std::shared_ptr<const void> object;  // the sender, when one is given
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;  // observers refer to this object
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // The process's shared centre.
  [[nodiscard]] static NotificationCenter& defaultCenter();

  // Calls `handler` for each notification named `name` (every notification
  // when nullopt) while `owner` is alive. Answers a token for removal.
  std::uint64_t addObserver(std::weak_ptr<const void> owner, std::optional<std::string> name, Handler handler);
  void removeObserver(std::uint64_t token);
  // Removes every handler of `owner`.
  void removeObserver(const std::shared_ptr<const void>& owner);

  void post(std::string_view name, std::shared_ptr<const void> object = nullptr);

 private:
  // The observers, each process's own: a forked child starts with a copy
  // of its parent's, whatever a thread of the parent was doing at the fork
  // (an addition or removal under way then may be missing), and never
  // waits for a lock a thread of the parent held.
  struct State;
  struct Observers;
  [[nodiscard]] Observers& observers();
  std::unique_ptr<State> state_;
};

}  // namespace vantrel
