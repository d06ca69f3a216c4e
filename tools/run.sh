#!/usr/bin/env bash
# Runs the screen saver in a window or the terminal when one is there;
# otherwise renders the default pattern headless and says where the picture is.
set -eu
bin=$1
backends=$("$bin" --list-hosts)
if { [[ " $backends " == *" window "* ]] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; } ||
   { [[ " $backends " == *" terminal "* ]] && [ -t 0 ] && [ -t 1 ]; }; then
  exec "$bin"
fi
out=${TMPDIR:-/tmp}/glimweft-$(id -u).png
# Esc leaves the settings form that a first start (no GLWSETUP.BIN) shows.
"$bin" --headless --keys Esc --steps 5000 --snapshot "$out"
echo "No window or terminal to draw in; a headless picture of the default pattern is in $out"
