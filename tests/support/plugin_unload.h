// Tests with a plugin: load it, run one of its entries, close it, and see it
// leave the process.
//
//   EXPECT_TRUE(testing::pluginUnloadsAfter(VANTREL_CLOSURE_PLUGIN, "pluginRun", 100ms));
//
// Answers whether the plugin's mapping left /proc/self/maps within 60 s of
// the `dlclose` (a unique symbol, or a closure the library still holds,
// keeps it). Then waits `settle`, for work the plugin left behind to run
// into its code, had it been unloaded too early (the process then crashes).
// A plugin for such a test names no inline variable of the libraries and
// makes nothing with std::make_shared, whose unique symbols keep it loaded.
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace testing {

inline bool isMappedInThisProcess(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find(path) != std::string::npos) return true;
  }
  return false;
}

// Whether the mapping of `path` leaves /proc/self/maps within 60 s (a bound
// a loaded machine meets; it ends as soon as the mapping goes).
inline bool leavesThisProcess(const std::string& path) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (isMappedInThisProcess(path)) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline bool pluginUnloadsAfter(const std::string& path, const char* entry,
                               std::chrono::milliseconds settle = std::chrono::milliseconds(0)) {
  void* plugin = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    ADD_FAILURE() << ::dlerror();
    return false;
  }
  auto run = reinterpret_cast<void (*)()>(::dlsym(plugin, entry));
  if (run == nullptr) {
    ADD_FAILURE() << "no " << entry << " in " << path;
    ::dlclose(plugin);
    return false;
  }
  run();
  ::dlclose(plugin);
  if (!leavesThisProcess(path)) return false;
  std::this_thread::sleep_for(settle);
  return true;
}

}  // namespace testing
