#!/usr/bin/env bash
# A program that links the desktop module but calls only
# Pasteboard::general() copies to the desktop's clipboard: built against the
# installed libraries with CMake and with pkg-config, linked with
# --as-needed (Debian's default, which the sanitizers' link turns off), run
# under a private Xvfb and read back with `xclip -o`. Also checks that the
# installed libraries run no code of their own as they load.
#
#   desktop_clipboard.sh <build dir> <source dir> <work dir> <c++ compiler> [<flags>]
set -euo pipefail
build_dir=$1
source_dir=$2
work=$3
cxx=$4
flags=${5:-}
cmake=${CMAKE:-cmake}

for tool in Xvfb xclip pkg-config; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed: desktop consumer check skipped"; exit 0; }
done

rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"
"$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log"
libdir=$(dirname "$(find "$prefix" -name 'libvantrel_desktop.so' | head -n 1)")

# Loading a library runs its initialisers. GCC names the one of a source
# file with dynamic initialisation _GLOBAL__sub_I_<file> (the sanitizers'
# own module constructors are named otherwise); the libraries have none.
# One nm for all of them: on a loaded machine every process started costs.
initialisers=$(nm -A "$libdir"/libvantrel_*.so | awk '$3 ~ /^_GLOBAL__sub_I_/ {
  file = substr($1, 1, index($1, ".so:") + 2)
  sub(/.*\//, "", file)
  print file " runs code of its own as it loads: " $3
}')
if [ -n "$initialisers" ]; then
  echo "$initialisers" >&2
  exit 1
fi

link_flags="-Wl,--as-needed $flags"
"$cmake" -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_PREFIX_PATH=$prefix" \
  "-DCMAKE_CXX_COMPILER=$cxx" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=$link_flags" \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++20 -O2 $flags "$source_dir/copy_text.cpp" $(pkg-config --cflags --libs vantrel-desktop) \
  -Wl,--as-needed "-Wl,-rpath,$libdir" -o "$work/copy_text_pc"

# How long the script waits for each step below that depends on another
# process (Xvfb taking connections, the program saying it copied, the
# clipboard answering its text, the program ending): a bound for a broken
# run only. On a machine loaded many times over its processors the X
# server, the program and xclip each get a sliver of one, and a step that
# takes a fraction of a second alone can take minutes.
limit=240

# A private display, its number chosen by Xvfb itself (-displayfd), which
# writes it once it takes connections, as the tests' XvfbServer waits for
# its server: the first number from 0 that no X server holds, below the
# tests' Xvfb servers (91 to 159) and far below their stand-in displays
# (160 and up, a bare socket each, which Xvfb would not see as held).
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 640x480x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true' EXIT
exec {display_fd}<"$work/display"
number=""
read -r -t "$limit" number <&"$display_fd" || true
exec {display_fd}<&-
if [[ ! "$number" =~ ^[0-9]+$ ]]; then
  echo "Xvfb did not start (it said \"$number\"):" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"

# Whether process `pid` still runs (this shell reaps its children as they
# end, so an ended one is gone).
running() { kill -0 "$1" 2>/dev/null; }

# The program says "copied" once `writeItems` returned, which may be before
# the X server has handed it the clipboard: a write waits for the server at
# most 5 s, and a take already asked of it goes ahead once it answers. So
# the clipboard is read until it answers the copied text, as long as the
# program runs (it serves until its standard input closes).
status=0
for program in "$work/build/copy_text" "$work/copy_text_pc"; do
  name=$(basename "$program")
  if ! readelf -dW "$program" | grep -q 'NEEDED.*libvantrel_desktop'; then
    echo "$name does not need libvantrel_desktop: the linker dropped it" >&2
    status=1
  fi
  text="copied by $name $RANDOM"
  rm -f "$work/input" "$work/output"
  mkfifo "$work/input" "$work/output"
  "$program" "$text" <"$work/input" >"$work/output" 2>"$work/$name.err" &
  copier=$!
  exec {input}>"$work/input" {output}<"$work/output"
  said=""
  read -r -t "$limit" said <&"$output" || true
  pasted=""
  unanswered=""
  if [ "$said" = "copied" ]; then
    deadline=$((SECONDS + limit))
    while :; do
      pasted=$(timeout -k 5 "$limit" xclip -selection clipboard -o 2>/dev/null || true)
      [ "$pasted" = "$text" ] && break
      running "$copier" || { unanswered="before $name ended"; break; }
      [ "$SECONDS" -lt "$deadline" ] || { unanswered="for ${limit} s"; break; }
      sleep 0.1
    done
  fi
  # Its input closes: the program stops serving and ends.
  exec {input}>&- {output}<&-
  deadline=$((SECONDS + limit))
  while running "$copier" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
  if running "$copier"; then
    echo "$name did not end within ${limit} s of its input closing" >&2
    kill -KILL "$copier" 2>/dev/null || true
    status=1
  fi
  wait "$copier" || { echo "$name failed ($?):" >&2; cat "$work/$name.err" >&2; status=1; }
  if [ "$said" != "copied" ]; then
    echo "$name said \"$said\", expected \"copied\"" >&2
    status=1
  elif [ "$pasted" != "$text" ]; then
    echo "$name: xclip pasted \"$pasted\", expected \"$text\" ($unanswered)" >&2
    status=1
  fi
done
exit $status
