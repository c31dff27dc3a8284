// Closures a plugin hands the runtime: their code must stay loaded while the
// runtime holds them, and nothing may keep the plugin loaded afterwards.
#include <chrono>

#include <gtest/gtest.h>

#include "tests/support/plugin_unload.h"

namespace {

using namespace std::chrono_literals;

#ifdef VANTREL_CLOSURE_PLUGIN
TEST(PluginClosureTest, APoolBlockKeepsItsCodeUntilDestroyedThenLetsThePluginGo) {
  // The block sleeps 50 ms after its signal. Without its code kept, the pool
  // thread returns into, and then destroys the block with, code unmapped
  // meanwhile: the process crashes within the wait.
  EXPECT_TRUE(testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN, "pluginBlockSignalsItsWaiter", 100ms));
}

TEST(PluginClosureTest, AnInvalidatedTimerAndACancelledSourceKeepNoHandler) {
  // The loop is not run again: the undo itself must have let go. (The
  // default mode argument would keep the plugin if it were an inline
  // variable.)
  EXPECT_TRUE(testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN, "pluginTimerAndSourceUndone"));
}

TEST(PluginClosureTest, ASerialRunOfBlocksKeepsItsCodeUntilTheLastIsDestroyed) {
  // The queue lets go of a run of one plugin's blocks at once: not before
  // the last of them has returned and gone.
  EXPECT_TRUE(testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN, "pluginSerialBlocksSignalTheirWaiter", 100ms));
}

TEST(PluginClosureTest, ManyBlocksFromSeveralThreadsLetThePluginGoOnceAllAreGone) {
  // Every block counts one hold of the plugin, taken and given back on
  // different threads: the plugin leaves once the count is back to zero.
  EXPECT_TRUE(testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN, "pluginManyBlocksFromSeveralThreads", 20ms));
}
#endif

#ifdef VANTREL_CLOSURE_PLUGIN_NO_RTTI
// The same plugin built with -fno-rtti: its closures have no type
// information, and the runtime finds the plugin from their code.
TEST(PluginClosureTest, APoolBlockOfAPluginWithoutTypeInformationKeepsItsCode) {
  EXPECT_TRUE(testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN_NO_RTTI, "pluginBlockSignalsItsWaiter", 100ms));
}

TEST(PluginClosureTest, ManyBlocksOfAPluginWithoutTypeInformationLetItGoOnceAllAreGone) {
  EXPECT_TRUE(
      testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN_NO_RTTI, "pluginManyBlocksFromSeveralThreads", 20ms));
}
#endif

}  // namespace
