#!/usr/bin/env bash
# Runs the screen saver in a window or the terminal when one is there;
# otherwise renders the pattern headless and says where the picture is.
set -eu
bin=$1
hosts=$("$bin" --list-hosts)
if { [[ " $hosts " == *" window "* ]] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; } ||
   { [[ " $hosts " == *" terminal "* ]] && [ -t 0 ] && [ -t 1 ]; }; then
  exec "$bin"
fi
out=${TMPDIR:-/tmp}/glimweft-$(id -u).png
# The stored pattern, or the default one at a first start. A first start
# (no GLWSETUP.BIN, one of another length than 274 bytes, or one whose idle
# time-out is 0) shows the settings form first, answered with a time-out of
# 10 seconds; any other start goes straight to the pattern, which those
# keys would end.
settings=${GLIMWEFT_DIR:-.}/GLWSETUP.BIN
keys=(--keys "1 0 Esc")
if [ -f "$settings" ] && [ "$(stat -c %s "$settings")" = 274 ] &&
  [ "$(od -An -tu2 -j34 -N2 "$settings" | tr -d ' ')" != 0 ]; then
  keys=()
fi
"$bin" --headless "${keys[@]}" --steps 5000 --snapshot "$out"
echo "No window or terminal to draw in; a headless picture of the pattern is in $out"
