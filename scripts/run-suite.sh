#!/usr/bin/env bash
# `make test`: the whole suite. The four builds (AddressSanitizer,
# ThreadSanitizer, optimised, fuzz) run one after another, and each
# build's checks start as soon as it is done, beside the builds still to
# come. Those builds run at the lowest priority (nice 19): they take the
# processor time the checks leave, and the checks leave a good share of it
# while their cases wait on timers, child processes and X servers. A
# sanitizer build alone keeps every processor busy, so they never overlap.
#
# Prints each phase's wall time, its start and end since the suite began,
# and, for a build run in the background, its log
# (build/build-<stage>.log), whose end is printed when the build fails.
# Every phase runs even when an earlier one failed (but a failed build's
# checks); the status is 1 when any failed.
#
#   run-suite.sh          (from the project's root, as `make test` runs it)
set -uo pipefail
cd "$(dirname "$0")/.."
make_cmd=${MAKE:-make}
suite_start=$(date +%s)
status=0
mkdir -p build
done_dir=$(mktemp -d)
chain_pid=""
cleanup() {
  # Interrupted: the background builds go with the suite.
  [ -n "$chain_pid" ] && kill -- "-$chain_pid" 2>/dev/null
  rm -rf "$done_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

since() { echo $(( $(date +%s) - suite_start )); }

# phase <name> <make target>: runs the target, prints its line.
phase() {
  local name=$1 target=$2 from rc
  from=$(since)
  "$make_cmd" --no-print-directory "$target"
  rc=$?
  echo "stage $name: $(( $(since) - from ))s (from ${from}s to $(since)s)$( [ $rc -eq 0 ] || echo ", FAILED")"
  return $rc
}

phase deps deps || exit 1

# The builds after the first, in order, at the lowest priority. Each writes
# its status to <done_dir>/<build> when it ends. They stay in the suite's
# session: where the kernel groups a session's processes (autogroup), a
# priority counts only against the processes of its own session, and a
# session of their own would take half of every processor. Job control
# gives them a process group of their own, which an interruption ends.
set -m
nice -n 19 bash -c '
  for build in "$@"; do
    date +%s >"'"$done_dir"'/$build.start"
    "'"$make_cmd"'" --no-print-directory "build-$build" >"build/build-$build.log" 2>&1
    echo $? >"'"$done_dir"'/$build.tmp" && mv "'"$done_dir"'/$build.tmp" "'"$done_dir"'/$build"
  done' chain tsan opt fuzz &
chain_pid=$!
set +m

# await <build>: waits for the background build to end, prints its line;
# fails when it failed or the chain ended without it.
await() {
  local build=$1 from rc
  from=$(since)
  while [ ! -f "$done_dir/$build" ]; do
    if ! kill -0 "$chain_pid" 2>/dev/null && [ ! -f "$done_dir/$build" ]; then
      echo "stage build-$build: the background builds ended without it, FAILED"
      return 1
    fi
    sleep 1
  done
  rc=$(cat "$done_dir/$build")
  local began ended
  began=$(( $(cat "$done_dir/$build.start") - suite_start ))
  ended=$(( $(stat -c %Y "$done_dir/$build") - suite_start ))
  echo "stage build-$build: $(( ended - began ))s in the background (from ${began}s to ${ended}s; log build/build-$build.log)$( [ "$rc" -eq 0 ] || echo ", FAILED")"
  if [ "$rc" -ne 0 ]; then
    echo "the end of build/build-$build.log:"
    tail -n 60 "build/build-$build.log"
  fi
  return "$rc"
}

if phase build-asan build-asan; then
  phase check-asan check-asan || status=1
else
  status=1
fi
for build in tsan opt fuzz; do
  if await "$build"; then
    phase "check-$build" "check-$build" || status=1
  else
    status=1
  fi
done
wait "$chain_pid" 2>/dev/null
chain_pid=""
exit $status
