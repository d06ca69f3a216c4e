#!/bin/bash
# Resident mode in the terminal, on a machine that has an X display: a copy
# in the background would have nothing to pop up on, so "/T" (and a stored
# resident mode) is refused with one line and status 2, and nothing stays
# resident.
source "$(dirname "$0")/terminal_lib.bash"
command -v Xvfb >/dev/null || glw_skip "Xvfb is missing"

Xvfb -displayfd 9 -screen 0 800x600x24 -nolisten tcp -noreset 9>"$GLW_DIR/display" 2>/dev/null &
xvfb=$!
stray=
finish() {
  [ -n "$stray" ] && kill $stray 2>/dev/null
  kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  glw_cleanup
}
trap finish EXIT
for _ in $(seq 100); do
  [ -s "$GLW_DIR/display" ] && break
  sleep 0.1
done
[ -s "$GLW_DIR/display" ] || fail "Xvfb did not start"
display=":$(head -n 1 "$GLW_DIR/display")"
mkdir -m 700 "$GLW_DIR/run"

# Our program's processes on that display.
copies() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$GLW_BIN" ] || continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qx "DISPLAY=$display" && echo "${proc#/proc/}"
  done
}

refused() {
  local what=$1 why=$2
  glw_wait_for "glw-status=2" || { stray=$(copies); fail "$what: no status 2"; }
  tmx capture-pane -p -J | grep -qF "$why" || fail "$what: no line saying why"
  glw_expect_shell_back 2
  stray=$(copies)
  [ -z "$stray" ] || fail "$what: a copy stayed resident"
  [ -z "$(ls -A "$GLW_DIR/run")" ] || fail "$what: a socket was made"
}

glw_write_settings
glw_start_shell 80 25
glw_run DISPLAY=$display XDG_RUNTIME_DIR=$GLW_DIR/run --terminal /T
refused "--terminal /T" "resident mode (/T) needs a window to pop up in"

# A resident mode stored in the settings file is found only once the
# terminal is in use; it is refused all the same.
python3 - "$GLW_DIR/GLWSETUP.BIN" <<'PY'
import sys
path = sys.argv[1]
record = bytearray(open(path, "rb").read())
record[32:34] = b"\xff\xff"  # ResidentMode -1
open(path, "wb").write(record)
PY
glw_fresh_pane
glw_run DISPLAY=$display XDG_RUNTIME_DIR=$GLW_DIR/run --terminal
refused "stored resident mode" "GLIMWEFT(tm) resident mode needs an X11 display."
echo "terminal resident: ok"
