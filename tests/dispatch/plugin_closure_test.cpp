// Closures a plugin hands the runtime: their code must stay loaded while the
// runtime holds them, and nothing may keep the plugin loaded afterwards.
#include <dlfcn.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/plugin_unload.h"

namespace vantrel::plugin_closure_test {
namespace {

using namespace std::chrono_literals;

#ifdef VANTREL_CLOSURE_PLUGIN
TEST(PluginClosureTest, APoolBlockKeepsItsCodeUntilDestroyedThenLetsThePluginGo) {
  // The block sleeps 50 ms after its signal. Without its code kept, the pool
  // thread returns into, and then destroys the block with, code unmapped
  // meanwhile: the process crashes within the wait.
  EXPECT_TRUE(::testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN, "pluginBlockSignalsItsWaiter", 100ms));
}

TEST(PluginClosureTest, AnInvalidatedTimerAndACancelledSourceKeepNoHandler) {
  // The loop is not run again: the undo itself must have let go. (The
  // default mode argument would keep the plugin if it were an inline
  // variable.)
  EXPECT_TRUE(::testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN, "pluginTimerAndSourceUndone"));
}

TEST(PluginClosureTest, ASerialRunOfBlocksKeepsItsCodeUntilTheLastIsDestroyed) {
  // The queue lets go of a run of one plugin's blocks at once: not before
  // the last of them has returned and gone.
  EXPECT_TRUE(::testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN, "pluginSerialBlocksSignalTheirWaiter", 100ms));
}

TEST(PluginClosureTest, ManyBlocksFromSeveralThreadsLetThePluginGoOnceAllAreGone) {
  // Every block counts one hold of the plugin, taken and given back on
  // different threads: the plugin leaves once the count is back to zero.
  EXPECT_TRUE(::testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN, "pluginManyBlocksFromSeveralThreads", 20ms));
}

template <class Function>
Function entryOf(void* plugin, const char* name) {
  return reinterpret_cast<Function>(::dlsym(plugin, name));
}

TEST(PluginClosureTest, FortyPluginsHeldAtOnceEachShareACountAndAllUnloadAfterTheirLastBlock) {
  // Forty copies of the plugin, each a shared object of its own, each
  // keeping a block of its own while the others keep theirs: every block's
  // hold shares its plugin's count (none costs a dlopen and a dlclose), the
  // fortieth's blocks run on a serial queue meanwhile, and every plugin
  // unloads once its block is gone. Then the same again: the second forty
  // find room in the counts the first forty left.
  constexpr int kPlugins = 40;
  testing::TemporaryDirectory folder;
  std::vector<std::string> paths;
  for (int i = 0; i < kPlugins; ++i) {
    paths.push_back((folder.path() / ("closure_plugin_" + std::to_string(i + 1) + ".so")).string());
    std::filesystem::copy_file(VANTREL_CLOSURE_PLUGIN, paths.back());
  }
  std::size_t room = 0;
  for (int round = 1; round <= 2; ++round) {
    std::vector<void*> plugins;
    for (const auto& path : paths) {
      plugins.push_back(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
      ASSERT_NE(plugins.back(), nullptr) << ::dlerror();
    }
    for (int i = 0; i < kPlugins; ++i) {
      EXPECT_TRUE(entryOf<bool (*)()>(plugins[i], "pluginKeepABlockSharingACount")())
          << "plugin " << i + 1 << " of " << kPlugins << ", round " << round;
    }
    entryOf<void (*)()>(plugins.back(), "pluginSerialBlocksSignalTheirWaiter")();
    const std::size_t records = entryOf<std::size_t (*)()>(plugins.front(), "pluginCountedHoldRecords")();
    if (round == 1) {
      room = records;
    } else {
      EXPECT_EQ(records, room);
    }
    for (void* plugin : plugins) {
      entryOf<void (*)()>(plugin, "pluginLetGoOfTheKeptBlock")();
      ::dlclose(plugin);
    }
    for (const auto& path : paths) EXPECT_TRUE(::testing::leavesThisProcess(path)) << path << ", round " << round;
  }
}
#endif

#ifdef VANTREL_CLOSURE_PLUGIN_NO_RTTI
// The same plugin built with -fno-rtti: its closures have no type
// information, and the runtime finds the plugin from their code.
TEST(PluginClosureTest, APoolBlockOfAPluginWithoutTypeInformationKeepsItsCode) {
  EXPECT_TRUE(::testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN_NO_RTTI, "pluginBlockSignalsItsWaiter", 100ms));
}

TEST(PluginClosureTest, ManyBlocksOfAPluginWithoutTypeInformationLetItGoOnceAllAreGone) {
  EXPECT_TRUE(
      ::testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN_NO_RTTI, "pluginManyBlocksFromSeveralThreads", 20ms));
}
#endif

}  // namespace
}  // namespace vantrel::plugin_closure_test
