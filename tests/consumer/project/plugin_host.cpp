// Loads the plugin, runs it, closes it and lives on: every Vantrel library
// the plugin brought must still be loaded, since its threads and callbacks
// outlive the plugin, and the plugin itself must be gone.
#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

namespace {

// Whether an object whose path ends in `path`'s file name is loaded.
bool isLoaded(const std::string& path) {
  struct Search {
    std::string file;
    bool found = false;
  } search{path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1)};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        auto* s = static_cast<Search*>(out);
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.size() >= s->file.size() && name.compare(name.size() - s->file.size(), s->file.size(), s->file) == 0) {
          s->found = true;
        }
        return 0;
      },
      &search);
  return search.found;
}

std::set<std::string> loadedVantrelLibraries() {
  std::set<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        const auto slash = name.rfind('/');
        const std::string file = name.substr(slash == std::string::npos ? 0 : slash + 1);
        if (file.rfind("libvantrel_", 0) == 0) static_cast<std::set<std::string>*>(out)->insert(file);
        return 0;
      },
      &names);
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  void* plugin = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (plugin == nullptr) {
    std::fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  auto run = reinterpret_cast<int (*)()>(dlsym(plugin, "pluginRun"));
  if (run == nullptr) return 1;
  const int total = run();
  const std::set<std::string> loaded = loadedVantrelLibraries();
  dlclose(plugin);
  // The plugin goes once the runtime has destroyed the closures it held
  // (its last block is still running); nothing else may keep it loaded.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (isLoaded(argv[1]) && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const bool pluginUnloaded = !isLoaded(argv[1]);
  // The pool's threads wake now and then; give them a moment in the host.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::set<std::string> after = loadedVantrelLibraries();
  for (const std::string& name : loaded) {
    if (after.count(name) == 0) std::printf("unloaded %s\n", name.c_str());
  }
  std::printf("plugin: %d, %zu libraries loaded, %zu after dlclose, plugin %s\n", total, loaded.size(),
              after.size(), pluginUnloaded ? "unloaded" : "still loaded");
  return 0;
}
