// Operations a plugin queues: the code of their blocks must stay loaded
// while the queue holds them, and nothing may keep the plugin loaded
// afterwards.
#include <chrono>

#include <gtest/gtest.h>

#include "tests/support/plugin_unload.h"

namespace plugin_operation_test {
namespace {

using namespace std::chrono_literals;

#ifdef VANTREL_OPERATION_PLUGIN
TEST(PluginOperationTest, AFinishedOperationKeepsItsBlocksCodeUntilDestroyedThenLetsThePluginGo) {
  // The block sleeps 50 ms after finishing its operation; the queue's
  // waiter returns meanwhile. Without the block's code kept, the pool thread
  // returns into, and then destroys the operation with, code unmapped
  // meanwhile: the process crashes within the wait.
  EXPECT_TRUE(testing::pluginUnloadsAfter(VANTREL_OPERATION_PLUGIN, "pluginOperationFinishedAndWaitedFor", 100ms));
}
#endif

}  // namespace
}  // namespace plugin_operation_test
