#!/usr/bin/env bash
# Every public header compiles together with every other in one translation
# unit (no name defined twice, no macro or declaration that clashes), with
# the given compiler, under C++20.
#
#   check_headers_together.sh <source dir> <file listing the headers> <c++ compiler>
set -uo pipefail
source_dir=$1
list=$2
cxx=$3
unit=$(mktemp --suffix=.cpp)
trap 'rm -f "$unit"' EXIT
count=0
while IFS= read -r header; do
  [ -n "$header" ] || continue
  printf '#include "%s"\n' "$header" >>"$unit"
  count=$((count + 1))
done <"$list"
[ "$count" -gt 0 ] || { echo "no headers listed in $list"; exit 1; }
if ! "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$source_dir" "$unit"; then
  echo "the $count public headers do not compile together ($cxx)"
  exit 1
fi
echo "$count public headers compile together in one translation unit ($cxx)"
