// The stores a test and its forked children make go to a folder of the
// test's, never the user's: XDG_CONFIG_HOME names a fresh temporary folder
// for as long as the object lives (a child forked meanwhile sees it too).
#pragma once

#include <stdlib.h>

#include "tests/support/fixtures.h"

namespace vantrel::testing {

class ConfigHomeFolder {
 public:
  ConfigHomeFolder() { ::setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1); }

 private:
  TemporaryDirectory folder_;
};

}  // namespace vantrel::testing
