// A C library locale compiled with localedef for the tests, once per test
// build rather than once per case: localedef takes about a second, and every
// case is a process of its own.
//
// The compiled locales live in $VANTREL_TEST_LOCALES (CTest points it at a
// folder of the build tree) and are shared by every case of the build; a
// case run by hand without it compiles into a folder of its own, which the
// caller removes. A locale is built beside its final place and renamed into
// it whole, so cases building it at once never read a half-written one.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vantrel::testing {

struct CompiledLocale {
  // The folder to put in LOCPATH: it holds "<name>.UTF-8". Empty on failure.
  std::filesystem::path folder;
  // Whether the folder belongs to the caller alone (remove it when done).
  bool owned = false;
  // Why the locale could not be compiled.
  std::string whyNot;
};

// `name` as "de_DE": the locale "<name>.UTF-8" compiled from the system's
// locale sources (Debian package "locales").
inline CompiledLocale compiledLocale(const std::string& name) {
  namespace fs = std::filesystem;
  static int builds = 0;
  CompiledLocale result;
  const char* shared = std::getenv("VANTREL_TEST_LOCALES");
  if (shared != nullptr && *shared != '\0') {
    result.folder = shared;
  } else {
    result.folder = fs::temp_directory_path() / ("vantrel-locales-" + std::to_string(::getpid()));
    result.owned = true;
  }
  const std::string locale = name + ".UTF-8";
  const fs::path target = result.folder / locale;
  std::error_code error;
  if (fs::exists(target / "LC_NUMERIC", error)) return result;

  const fs::path scratch =
      result.folder / (".build-" + std::to_string(::getpid()) + "-" + std::to_string(builds++));
  fs::create_directories(scratch, error);
  const std::string command =
      "localedef -i " + name + " -f UTF-8 '" + (scratch / locale).string() + "' >/dev/null 2>&1";
  // localedef answers 1 for warnings it has written the locale anyway.
  const int status = std::system(command.c_str());
  if (!fs::exists(scratch / locale / "LC_NUMERIC", error)) {
    result.whyNot = "localedef could not build " + locale + " (status " + std::to_string(status) +
                    "); install the Debian package 'locales'";
    fs::remove_all(scratch, error);
    result.folder.clear();
    return result;
  }
  // Another case may have put its copy in place first: then it stays.
  fs::rename(scratch / locale, target, error);
  fs::remove_all(scratch, error);
  if (!fs::exists(target / "LC_NUMERIC", error)) {
    result.whyNot = "the compiled " + locale + " could not be moved to " + target.string();
    result.folder.clear();
  }
  return result;
}

}  // namespace vantrel::testing
