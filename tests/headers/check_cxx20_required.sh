#!/usr/bin/env bash
# A program compiled with an older standard than C++20 meets one error line
# naming C++20 (vantrel/api.h), whichever public header it includes first,
# and nothing else: the check must come before anything that fails under
# C++17, and end the compilation.
#
#   check_cxx20_required.sh <source dir> <file listing the headers> <c++ compiler>
#
# The standard library's headers that the listed headers include are
# compiled once, under C++17, into a precompiled header that each check
# starts from: they must compile there (else the check fails), and a
# header's own includes of them then cost nothing. The rest of what a
# header includes (the project's headers, other libraries') is compiled
# for each header, as a program would.
#
# Every header gets its own translation unit, and one compiler run takes
# them all (a compiler's start costs more than the check itself): each
# unit's diagnostics name its file, in the "included from" chain or as the
# place of the error, so every error line counts for the last unit named.
set -uo pipefail
source_dir=$1
list=$2
cxx=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
checked=0

# The standard headers named (no folder, no extension), in the order first met.
while IFS= read -r header; do
  [ -n "$header" ] || continue
  sed -n -E 's/^#include <([^./>]+)>.*/#include <\1>/p' "$source_dir/$header"
done <"$list" | awk '!seen[$0]++' >"$work/standard.h"
case "$("$cxx" --version 2>/dev/null | head -n 1)" in
  *clang*) precompiled="$work/standard.h.pch"; use=(-include-pch "$precompiled") ;;
  *) precompiled="$work/standard.h.gch"; use=(-include "$work/standard.h" -Winvalid-pch) ;;
esac
if ! out=$("$cxx" -std=c++17 -x c++-header -I"$source_dir" "$work/standard.h" -o "$precompiled" 2>&1); then
  echo "the standard headers the public headers include do not compile under -std=c++17 ($cxx):"
  printf '%s\n' "$out" | grep -E 'error' | head -n 5 | sed 's/^/  /'
  exit 1
fi

headers=()
while IFS= read -r header; do
  [ -n "$header" ] && headers+=("$header")
done <"$list"
[ ${#headers[@]} -gt 0 ] || { echo "no headers listed in $list"; exit 1; }
units=()
for i in "${!headers[@]}"; do
  printf '#include "%s"\n' "${headers[$i]}" >"$work/cxx17_unit_$i.cpp"
  units+=("$work/cxx17_unit_$i.cpp")
done
out=$("$cxx" -std=c++17 -fsyntax-only "${use[@]}" -I"$source_dir" "${units[@]}" 2>&1)

# Per unit: its error lines, one line per error, "-" before the first unit.
awk -v count=${#headers[@]} '
  { if (match($0, /cxx17_unit_[0-9]+\.cpp:/)) unit = substr($0, RSTART + 11, RLENGTH - 16) }
  /(^|: )(fatal )?error:/ {
    key = (unit == "" ? "-" : unit)
    errors[key] = errors[key] $0 "\x1f"
    n[key]++
  }
  END {
    if ("-" in n) print "-\t" errors["-"]
    for (i = 0; i < count; i++) print i "\t" n[i] + 0 "\t" errors[i]
  }' <<<"$out" >"$work/verdicts"

while IFS=$'\t' read -r unit errors lines; do
  if [ "$unit" = "-" ]; then
    echo "errors before any header's own ($cxx):"
    tr '\037' '\n' <<<"$errors" | grep . | head -n 5 | sed 's/^/  /'
    status=1
    continue
  fi
  checked=$((checked + 1))
  if [ "$errors" != 1 ] || ! grep -q 'C++20' <<<"$lines"; then
    echo "${headers[$unit]} under -std=c++17 ($cxx): expected one error naming C++20, got:"
    tr '\037' '\n' <<<"$lines" | grep . | head -n 5 | sed 's/^/  /'
    status=1
  fi
done <"$work/verdicts"
[ "$status" -ne 0 ] || echo "$checked headers: one error naming C++20 each under -std=c++17 ($cxx)"
exit $status
