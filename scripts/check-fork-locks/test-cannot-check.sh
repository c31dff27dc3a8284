#!/usr/bin/env bash
# The fork-lock check's answer when it cannot check (CTest
# `check_fork_locks_cannot_check`): no build folder, no compile database and
# no cmake to make one, a cmake that fails, a database it cannot read, one
# that names no source of vantrel/. Each must end with exit 2 and a message
# saying why, before anything is parsed, never with a traceback.
set -uo pipefail
check=$(cd "$(dirname "$0")/.." && pwd)/check-fork-locks.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# PATH for the check: the tools its script needs, without cmake; and the
# same with a cmake that fails.
mkdir -p "$scratch/bin" "$scratch/failing-bin" "$scratch/empty" "$scratch/not-json" "$scratch/no-library"
ln -s "$(command -v dirname)" "$scratch/bin/dirname"
ln -s "$(command -v dirname)" "$scratch/failing-bin/dirname"
printf '#!/bin/sh\necho "cmake: cannot configure here" >&2\nexit 1\n' >"$scratch/failing-bin/cmake"
chmod +x "$scratch/failing-bin/cmake"
echo '[{"directory": "/nowhere", "file": "a.cpp"' >"$scratch/not-json/compile_commands.json"
echo '[{"directory": "/nowhere", "file": "a.cpp", "command": "c++ -c a.cpp"}]' \
  >"$scratch/no-library/compile_commands.json"

failures=0
# path for PATH | build folder | what the message must say
while IFS='|' read -r bin build says; do
  output=$(PATH="$scratch/$bin" "$BASH" "$check" "$scratch/$build" 1 2>&1 </dev/null)
  status=$?
  if [ "$status" -ne 2 ] || ! grep -qF -- "$says" <<<"$output" || grep -q Traceback <<<"$output"; then
    echo "FAILED: build folder $build, PATH $bin: exit $status, expected 2 and \"$says\":"
    echo "$output" | sed 's/^/  | /'
    failures=$((failures + 1))
  fi
done <<'CASES'
bin|missing|no build folder
bin|empty|cmake cannot be run
failing-bin|empty|cannot configure a build for the compile database
bin|not-json|cannot read the compile database
bin|no-library|no source file of vantrel/
CASES
if [ "$failures" -ne 0 ]; then
  echo "check-fork-locks: $failures of 5 cases did not end as a check that cannot check must"
  exit 1
fi
echo "check-fork-locks: each of 5 cases it cannot check ends with exit 2 and its reason"
