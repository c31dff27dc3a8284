#!/usr/bin/env bash
# Runs two builds of one benchmark program in turns, in one run, and prints
# each benchmark's median throughput, the ratio of the medians (new/old) and
# the median of each round's ratio (the two runs of a round meet nearly the
# same load): a build of an earlier commit beside the current one, on a
# machine whose load changes while they run.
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
print(f"{'benchmark':<40} {'old items/s':>12} {'new items/s':>12} {'new/old':>8} {'rounds':>8}")
for name, sides in rates.items():
    olds, news = sides.get("old", []), sides.get("new", [])
    if not olds or not news:
        continue
    old, new = statistics.median(olds), statistics.median(news)
    paired = statistics.median(n / o for o, n in zip(olds, news) if o)
    print(f"{name:<40} {old:>12.4g} {new:>12.4g} {new / old:>8.2f} {paired:>8.2f}")
PY
