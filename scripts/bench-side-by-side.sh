#!/usr/bin/env bash
# Runs two builds of one benchmark program in turns, in one run, and prints
# each benchmark's median throughput and the ratio of the second to the
# first: a build of an earlier commit beside the current one, on a machine
# whose load changes while they run.
#
#   scripts/bench-side-by-side.sh <old program> <new program> [rounds] [benchmark options...]
#
# e.g. (a worktree of the earlier commit built with `make bench` in $old):
#   scripts/bench-side-by-side.sh $old/build/bench/bench/dispatch_kept_block_bench \
#     build/bench/bench/dispatch_kept_block_bench 10
set -euo pipefail
old=$1
new=$2
rounds=${3:-10}
shift $(($# < 3 ? $# : 3))
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for ((round = 0; round < rounds; ++round)); do
  for side in old new; do
    program=${!side}
    "$program" --benchmark_format=json "$@" >"$results/$side.$round.json" 2>/dev/null
  done
done
python3 - "$results" "$rounds" <<'PY'
import json, statistics, sys
folder, rounds = sys.argv[1], int(sys.argv[2])
rates = {}
for side in ("old", "new"):
    for r in range(rounds):
        with open(f"{folder}/{side}.{r}.json") as f:
            for b in json.load(f)["benchmarks"]:
                if "items_per_second" in b:
                    rates.setdefault(b["name"], {}).setdefault(side, []).append(b["items_per_second"])
print(f"{'benchmark':<44} {'old items/s':>14} {'new items/s':>14} {'new/old':>8}")
for name, sides in rates.items():
    old = statistics.median(sides.get("old", [0]))
    new = statistics.median(sides.get("new", [0]))
    ratio = new / old if old else float("nan")
    print(f"{name:<44} {old:>14.4g} {new:>14.4g} {ratio:>8.2f}")
PY
