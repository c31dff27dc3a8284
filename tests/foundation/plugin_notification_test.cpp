// Notification observers of a plugin that is closed while the centre still
// holds them: the centre lets go of everything of the plugin's (the owner's
// control block included) before the handler that keeps it loaded.
#include <dlfcn.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/support/plugin_unload.h"
#include "vantrel/platform/foundation/notifications/notification_center.h"

namespace vantrel::plugin_notification_test {
namespace {

#ifdef VANTREL_NOTIFICATION_PLUGIN
// Opens the plugin, runs `entry` with this program's centre and `name`,
// closes it; answers whether
// the plugin is still loaded then (held by the observer the centre keeps).
bool stillLoadedAfter(const char* entry, const char* name) {
  void* plugin = ::dlopen(VANTREL_NOTIFICATION_PLUGIN, RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    ADD_FAILURE() << ::dlerror();
    return false;
  }
  auto run = reinterpret_cast<void (*)(NotificationCenter&, const char*)>(::dlsym(plugin, entry));
  if (run == nullptr) {
    ADD_FAILURE() << "no " << entry << " in the plugin";
    ::dlclose(plugin);
    return false;
  }
  run(NotificationCenter::defaultCenter(), name);
  ::dlclose(plugin);
  return testing::isMappedInThisProcess(VANTREL_NOTIFICATION_PLUGIN);
}

TEST(PluginNotificationTest, AnObserverWhoseOwnerIsGoneIsDroppedAtThePostAndLetsThePluginGo) {
  // The entry holds a weak_ptr whose control block is the plugin's code:
  // the post that drops the entry lets it go before the handler, the last
  // hold of the plugin.
  ASSERT_TRUE(stillLoadedAfter("pluginObserverWithADroppedOwner", "PluginNotificationTest.Dropped"));
  NotificationCenter::defaultCenter().post("PluginNotificationTest.Dropped");
  EXPECT_TRUE(testing::leavesThisProcess(VANTREL_NOTIFICATION_PLUGIN));
}

TEST(PluginNotificationTest, AHandlerThatRemovesItselfAndDropsItsOwnerLetsThePluginGoAfterThePost) {
  // During the call the post holds the owner's last reference and the
  // handler's last hold: it lets the owner go first.
  ASSERT_TRUE(stillLoadedAfter("pluginObserverThatLetsGoWhenCalled", "PluginNotificationTest.Called"));
  NotificationCenter::defaultCenter().post("PluginNotificationTest.Called");
  EXPECT_TRUE(testing::leavesThisProcess(VANTREL_NOTIFICATION_PLUGIN));
}
#endif

}  // namespace
}  // namespace vantrel::plugin_notification_test
