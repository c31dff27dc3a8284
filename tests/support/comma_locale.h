// A locale whose decimal separator is a comma, built for the test run.
//
// Compiles de_DE.UTF-8 with localedef (once per test build, see
// compiled_locale.h), points LOCPATH at it and switches the whole process to
// it (setlocale and std::locale's global), so code that wrongly follows the
// locale writes "1,5". Never skips: a machine without the locale sources
// fails the test with the reason. Restores the previous locale when destroyed.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/compiled_locale.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vantrel::testing {

class ScopedCommaDecimalLocale {
 public:
  ScopedCommaDecimalLocale() {
    const CompiledLocale compiled = compiledLocale("de_DE");
    folder_ = compiled.folder;
    ownsFolder_ = compiled.owned;
    if (folder_.empty()) {
      ADD_FAILURE() << compiled.whyNot;
      return;
    }
    const char* previousPath = std::getenv("LOCPATH");
    if (previousPath != nullptr) previousLocPath_ = previousPath;
    hadLocPath_ = previousPath != nullptr;
    ::setenv("LOCPATH", folder_.c_str(), 1);
    previous_ = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
      ADD_FAILURE() << "setlocale(de_DE.UTF-8) failed with LOCPATH=" << folder_;
      return;
    }
    {
#if defined(__SANITIZE_ADDRESS__)
      // glibc's newlocale never frees the list it builds from LOCPATH.
      __lsan::ScopedDisabler ignoreGlibcLeak;
#endif
      previousGlobal_ = std::locale::global(std::locale("de_DE.UTF-8"));
    }
    active_ = true;
  }

  ~ScopedCommaDecimalLocale() {
    if (active_) {
      std::locale::global(previousGlobal_);
      std::setlocale(LC_ALL, previous_.c_str());
    }
    if (hadLocPath_) ::setenv("LOCPATH", previousLocPath_.c_str(), 1); else ::unsetenv("LOCPATH");
    std::error_code ignored;
    if (ownsFolder_) std::filesystem::remove_all(folder_, ignored);
  }

  ScopedCommaDecimalLocale(const ScopedCommaDecimalLocale&) = delete;
  ScopedCommaDecimalLocale& operator=(const ScopedCommaDecimalLocale&) = delete;

  // Whether the process now runs in the comma locale.
  bool active() const { return active_; }

 private:
  std::filesystem::path folder_;
  bool ownsFolder_ = false;
  std::string previous_ = "C";
  std::string previousLocPath_;
  bool hadLocPath_ = false;
  std::locale previousGlobal_;
  bool active_ = false;
};

}  // namespace vantrel::testing
