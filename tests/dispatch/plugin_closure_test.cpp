// Closures a plugin hands the runtime: their code must stay loaded while the
// runtime holds them, and nothing may keep the plugin loaded afterwards.
#include <dlfcn.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

bool isMapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(path) != std::string::npos) return true;
  }
  return false;
}

// Opens the plugin, runs `entry`, closes the plugin and answers whether it
// left the process within a few seconds. Then waits `settle`, for work the
// plugin left behind to run into its code if it was unloaded too early.
bool unloadsAfter(const char* entry, std::chrono::milliseconds settle = 0ms) {
#ifdef VANTREL_CLOSURE_PLUGIN
  const std::string path = VANTREL_CLOSURE_PLUGIN;
  void* plugin = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    ADD_FAILURE() << ::dlerror();
    return false;
  }
  auto run = reinterpret_cast<void (*)()>(::dlsym(plugin, entry));
  if (run == nullptr) {
    ADD_FAILURE() << "no " << entry;
    return false;
  }
  run();
  ::dlclose(plugin);
  const auto limit = std::chrono::steady_clock::now() + 5s;
  while (isMapped(path)) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(2ms);
  }
  std::this_thread::sleep_for(settle);
  return true;
#else
  (void)entry;
  (void)settle;
  return true;
#endif
}

TEST(PluginClosureTest, APoolBlockKeepsItsCodeUntilDestroyedThenLetsThePluginGo) {
#ifndef VANTREL_CLOSURE_PLUGIN
  GTEST_SKIP() << "built without shared libraries";
#endif
  // The block sleeps 50 ms after its signal. Without its code kept, the pool
  // thread returns into, and then destroys the block with, code unmapped
  // meanwhile: the process crashes within the wait.
  EXPECT_TRUE(unloadsAfter("pluginBlockSignalsItsWaiter", 100ms));
}

TEST(PluginClosureTest, AnInvalidatedTimerAndACancelledSourceKeepNoHandler) {
#ifndef VANTREL_CLOSURE_PLUGIN
  GTEST_SKIP() << "built without shared libraries";
#endif
  // The loop is not run again: the undo itself must have let go.
  EXPECT_TRUE(unloadsAfter("pluginTimerAndSourceUndone"));
}

}  // namespace
