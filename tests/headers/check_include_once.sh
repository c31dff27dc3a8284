#!/usr/bin/env bash
# Every header of the project starts its code with `#pragma once`: a file
# that includes one twice, directly or through others, gets it once.
#
#   check_include_once.sh <source dir>
set -uo pipefail
cd "$1" || exit 1
missing=$(find vantrel -name '*.h' -print0 | xargs -0 grep -L '^#pragma once$')
if [ -n "$missing" ]; then
  echo "headers without #pragma once:"
  echo "$missing" | sed 's/^/  /'
  exit 1
fi
echo "$(find vantrel -name '*.h' | wc -l) headers, each with #pragma once"
