#!/bin/bash
# A DISPLAY or WAYLAND_DISPLAY that leads nowhere: --window ends at once with
# one line and status 2 (never an invisible run on SDL's offscreen driver),
# and no library adds lines of its own.
set -u
GLW=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-stale.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
# A display number with no server behind it.
number=900
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done

check() {
  local what=$1
  shift
  (cd "$work" && env -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR -u DISPLAY -u WAYLAND_DISPLAY "$@" \
    timeout 20 "$GLW" --window </dev/null >"$work/out" 2>"$work/err")
  local status=$?
  [ "$status" = 2 ] || fail "$what: status $status, wanted 2 ($(cat "$work/err"))"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$what: not one line on stderr: $(cat "$work/err")"
  grep -q "display" "$work/err" || fail "$what: the line does not name the display"
  [ -e "$work/GLWSETUP.BIN" ] && fail "$what: a settings file appeared"
  echo "$what: $(cat "$work/err")"
}
check "no server at :$number" DISPLAY=":$number"
check "DISPLAY=garbage" DISPLAY=garbage
check "stale SSH forward" DISPLAY="localhost:$number.0"
check "nowhere on Wayland" WAYLAND_DISPLAY="glw-nowhere-$$"
check "nowhere on either" DISPLAY=":$number" WAYLAND_DISPLAY="/nonexistent/wayland-0"
echo "PASS"
