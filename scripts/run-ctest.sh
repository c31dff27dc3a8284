#!/usr/bin/env bash
# Runs a build's tests for `make test`: the cases holding the X display lock
# (label xvfb) one at a time, beside the others, which run <jobs> at a time.
# Those cases spend most of their time waiting on an X server (one that is
# stopped, or slow to answer): run among the others they would hold one of
# the <jobs> places and leave a processor idle, and run last they would make
# a tail of waiting.
#
#   run-ctest.sh <build dir> <jobs> [ctest options, e.g. -L concurrency]
#
# The output of the X cases follows the others'. Fails when either run fails.
set -uo pipefail
dir=$1
jobs=$2
shift 2
cd "$dir" || exit 1
# The cases of each test program are listed when CTest first loads them
# (gtest_discover_tests): once, here, before two runs would write one list
# at the same time.
ctest -N "$@" >/dev/null || exit 1
x_log=$(mktemp)
trap 'rm -f "$x_log"' EXIT
ctest --output-on-failure -j 1 -L xvfb "$@" >"$x_log" 2>&1 &
x_pid=$!
ctest --output-on-failure -j "$jobs" -LE xvfb "$@"
status=$?
wait "$x_pid"
x_status=$?
echo "The cases beside them, which use an X display:"
cat "$x_log"
[ "$status" -eq 0 ] && [ "$x_status" -eq 0 ]
