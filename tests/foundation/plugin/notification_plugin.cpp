// A plugin the foundation tests load and close. It adds notification
// observers whose owners it made and lets them go without removing the
// observers; the host closes it and posts afterwards. The host hands it its
// centre (the host's libraries may be other copies than the plugin's). It names no inline
// variable of the libraries and makes nothing with std::make_shared, whose
// unique symbols would keep it loaded.
#include <cstdint>
#include <memory>

#include <vantrel/platform/foundation/notifications/notification_center.h>

#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A type of this plugin's own: its shared_ptr's control block is code of
// the plugin, run when the last weak_ptr to it goes.
struct Owner {
  int value = 0;
};

vantrel::NotificationCenter* gCenter = nullptr;
std::shared_ptr<Owner>* gOwner = nullptr;
std::uint64_t gToken = 0;

}  // namespace

// An observer whose owner is dropped at once; the centre keeps the entry
// (a weak_ptr to the owner and the handler) until its next post.
PLUGIN_EXPORT void pluginObserverWithADroppedOwner(vantrel::NotificationCenter& center, const char* name) {
  std::shared_ptr<Owner> owner(new Owner);
  center.addObserver(owner, name, [](const vantrel::Notification&) {});
}

// An observer whose handler removes itself and drops the last reference
// but the post's own to its owner: the post lets the owner go after the
// handler's call.
PLUGIN_EXPORT void pluginObserverThatLetsGoWhenCalled(vantrel::NotificationCenter& center, const char* name) {
  gCenter = &center;
  gOwner = new std::shared_ptr<Owner>(new Owner);
  gToken = center.addObserver(*gOwner, name, [](const vantrel::Notification&) {
    gCenter->removeObserver(gToken);
    delete gOwner;
    gOwner = nullptr;
  });
}
