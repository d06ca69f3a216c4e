#!/bin/bash
# `make run` without a window or terminal: a first start in a directory
# without GLWSETUP.BIN still renders the default pattern headless and says
# where the picture is.
set -u
bin=$(realpath "$1")
run=$(realpath "$(dirname "$0")/../../tools/run.sh")
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY TMPDIR="$work" bash "$run" "$bin" </dev/null 2>&1)
status=$?
[ $status -eq 0 ] || { echo "FAIL: status $status: $out"; exit 1; }
png=$(ls "$work"/glimweft-*.png 2>/dev/null | head -1)
[ -s "$png" ] || { echo "FAIL: no picture: $out"; exit 1; }
grep -qF "$png" <<<"$out" || { echo "FAIL: the picture's path is not told: $out"; exit 1; }
[ ! -e "$work/GLWSETUP.BIN" ] || { echo "FAIL: a headless render wrote the settings file"; exit 1; }
echo ok
