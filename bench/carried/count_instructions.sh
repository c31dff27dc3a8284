#!/usr/bin/env bash
# Counts the instructions per call of each case of carried_writes_bench
# under callgrind, and the peak memory of the cases that hold large values,
# then compares them with the counts recorded before the per-process states
# kept what the program set twice (instructions_7102977.txt beside this
# script). Prints a table (case, 7102977, now, ratio, limit) and exits with
# 1 when a case exceeds its limit, 2 when it could not measure.
#
#   bench/carried/count_instructions.sh build/bench/bench/carried_writes_bench
#   bench/carried/count_instructions.sh --only=observers/ <binary>       some cases only
#   bench/carried/count_instructions.sh --record <binary> > FILE        a new baseline
#   bench/carried/count_instructions.sh --baseline FILE <binary>        another baseline
#
# Each case's limit is the program's (`--list-cases`). The counts are
# callgrind's "totals" of each dump the program makes (every thread's
# instructions between its zeroing and its dump), divided by the case's
# number of calls. The peak resident size is the program's own report of
# one case run alone in a fresh process, without valgrind; the smallest of
# three runs counts.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
baseline="$here/instructions_7102977.txt"
record=0
only=""
binary=""
usage() {
  echo "usage: $0 [--record] [--baseline FILE] [--only=TEXT] <carried_writes_bench>" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case "$1" in
    --record) record=1 ;;
    --baseline) [ $# -ge 2 ] || usage; baseline=$2; shift ;;
    --only=*) only=${1#--only=} ;;
    -*) usage ;;
    *) [ -z "$binary" ] || usage; binary=$1 ;;
  esac
  shift
done
[ -n "$binary" ] || usage
[ -x "$binary" ] || { echo "count_instructions: $binary is not a program" >&2; exit 2; }
command -v valgrind >/dev/null || { echo "count_instructions: valgrind is not installed" >&2; exit 2; }
[ "$record" = 1 ] || [ -r "$baseline" ] || { echo "count_instructions: no baseline $baseline" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Instructions: one run, every case in turn, each dump named after its case.
if ! valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/cg.%p" \
    "$binary" --count-instructions --only="$only" >"$work/cases" 2>"$work/valgrind.log"; then
  echo "count_instructions: the counting run failed:" >&2
  grep -v '^==' "$work/valgrind.log" | tail -20 >&2
  exit 2
fi
for dump in "$work"/cg.*.*; do
  awk '/^desc: Trigger: Client Request: / { sub(/^desc: Trigger: Client Request: /, ""); name = $0 }
       /^totals:/ { print name, $2 }' "$dump"
done >"$work/totals"
# "case <name> <calls> <limit>" from the program, per case counted.
awk 'NR == FNR { total[$1] = $2; next }
     $1 == "case" {
       if (!($2 in total)) { print "count_instructions: no dump for " $2 > "/dev/stderr"; exit 2 }
       printf "instructions %s %.0f %s\n", $2, total[$2] / $3, $4
     }' "$work/totals" "$work/cases" >"$work/now"

# Peak memory: each case that has a measure, alone, three times.
"$binary" --list-cases | awk '$4 != "-" { print $1, $4 }' | while read -r name limit; do
  case "$name" in *"$only"*) ;; *) continue ;; esac
  smallest=""
  for _ in 1 2 3; do
    kib=$("$binary" --peak-memory="$name" | awk '$1 == "peak" { print $3 }')
    [ -n "$kib" ] || { echo "count_instructions: no peak memory for $name" >&2; exit 2; }
    if [ -z "$smallest" ] || [ "$kib" -lt "$smallest" ]; then smallest=$kib; fi
  done
  echo "peak $name $smallest $limit"
done >>"$work/now"

if [ "$record" = 1 ]; then
  echo "# Instructions per call (callgrind, every thread) and peak resident size in KiB of each case of"
  echo "# bench/carried/carried_writes_bench.cpp. Measured with $(valgrind --version),"
  echo "# $(c++ --version | head -1), a Release build (make bench's configuration), by"
  echo "# bench/carried/count_instructions.sh --record build/bench/bench/carried_writes_bench"
  awk '{ print $1, $2, $3 }' "$work/now"
  exit 0
fi

# The table; a case over its limit fails, and so does a case of the
# baseline that was not measured (a whole run only).
awk -v only="$only" '
  NR == FNR { if ($1 !~ /^#/ && NF >= 3) base[$1 " " $2] = $3; next }
  {
    key = $1 " " $2; seen[key] = 1
    label = ($1 == "peak" ? "peak KiB: " : "") $2
    if (!(key in base)) { printf "%-44s %14s %14s %8s %6s  new\n", label, "-", $3, "-", $4; next }
    ratio = base[key] > 0 ? $3 / base[key] : 0
    verdict = ratio > $4 ? "OVER" : "ok"
    if (verdict == "OVER") over++
    printf "%-44s %14s %14s %8.3f %6.2f  %s\n", label, base[key], $3, ratio, $4, verdict
  }
  BEGIN { printf "%-44s %14s %14s %8s %6s\n", "case", "7102977", "now", "ratio", "limit" }
  END {
    if (only == "") for (key in base) if (!(key in seen)) { print "missing: " key; missing++ }
    if (over || missing) { printf "%d case(s) over their limit, %d missing\n", over, missing; exit 1 }
    print "every case within its limit"
  }' "$baseline" "$work/now"
