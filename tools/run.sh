#!/usr/bin/env bash
# Runs the screen saver in a window or terminal when one is available;
# otherwise renders the default pattern headless and says where the picture is.
set -eu
bin=$1
if "$bin" --can-display 2>/dev/null; then
  exec "$bin"
fi
out=${TMPDIR:-/tmp}/glimweft-$(id -u).png
"$bin" --headless --steps 5000 --snapshot "$out"
echo "No window or terminal backend is available here; a headless picture of the default pattern is in $out"
