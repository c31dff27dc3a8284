// Runs a fuzz target once on every file named on the command line, or held
// in a folder named there: the seed corpora become regression tests of the
// sanitizer build, without libFuzzer. Every target is linked in, under a
// name of its own; the first argument picks one.
//   fuzz_replay <target> <file or folder>...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "replay_targets.h"

int main(int argc, char** argv) {
  using vantrel_fuzz_replay::kTargetCount;
  using vantrel_fuzz_replay::kTargets;
  const vantrel_fuzz_replay::Target* target = nullptr;
  for (std::size_t i = 0; argc > 1 && i < kTargetCount; ++i) {
    if (kTargets[i].name == argv[1]) target = &kTargets[i];
  }
  if (target == nullptr) {
    std::fprintf(stderr, "replay: no fuzz target %s\n", argc > 1 ? argv[1] : "named");
    return 2;
  }
  std::vector<std::filesystem::path> inputs;
  for (int i = 2; i < argc; ++i) {
    const std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(arg)) {
        if (entry.is_regular_file()) inputs.push_back(entry.path());
      }
    } else if (std::filesystem::is_regular_file(arg)) {
      inputs.push_back(arg);
    } else {
      std::fprintf(stderr, "replay: no such input %s\n", argv[i]);
      return 2;
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no inputs\n");
    return 2;
  }
  for (const auto& path : inputs) {
    // Named before the run, so a crash report says which input it was.
    std::fprintf(stderr, "replay: %s\n", path.c_str());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A fresh allocation of the exact size, so reads past the end are caught.
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    target->run(data.data(), data.size());
  }
  std::fprintf(stderr, "replay: %zu inputs\n", inputs.size());
  return 0;
}
