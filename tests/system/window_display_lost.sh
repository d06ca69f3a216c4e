#!/bin/bash
# The X connection dies while the window is up (the server killed, or the
# window killed with xdotool windowkill): the run ends at once with one line
# and status 1, every time; a popped-up resident copy ends too (status 0,
# nobody waits for it) and removes its socket.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3
write_settings

# Waits for the run to end after its display went, and checks how.
check_ended() {
  local what=$1
  wait_program
  [ "$STATUS" = 1 ] || fail "$what: exit status $STATUS, wanted 1"
  [ "$(cat "$WORK/err.txt")" = "GLIMWEFT(tm): the display went away." ] ||
    fail "$what: stderr: $(head -c 300 "$WORK/err.txt")"
  echo "$what: ok"
}

for round in 1 2 3; do
  start_x
  start_program
  kill -KILL "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
  check_ended "server killed ($round)"

  start_x
  start_program
  xdotool windowkill "$WINDOW_ID"
  check_ended "window killed ($round)"
  kill -TERM "$XVFB_PID" && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
done

# A resident copy popped up when its server goes.
start_x
export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=$XDG_RUNTIME_DIR/glimweft-$DISPLAY-55
write_settings TsrTimeout=600
(cd "$WORK" && timeout 20 "$GLW" --window /T >"$WORK/out.txt" 2>"$WORK/err.txt") ||
  fail "/T failed"
wait_for "no socket after /T" test -S "$socket"
GLW_PID=$(python3 -c 'import socket,sys; s=socket.socket(socket.AF_UNIX); s.connect(sys.argv[1]); s.settimeout(5); print(s.recv(64).split()[-1].decode())' "$socket")
popped_up() { [ -n "$(xdotool search --onlyvisible --pid "$GLW_PID" 2>/dev/null)" ]; }
copy_ended() { ! kill -0 "$GLW_PID" 2>/dev/null; }
xdotool key alt+t
wait_for "no pop-up after Alt-T" popped_up
kill -KILL "$XVFB_PID"
wait "$XVFB_PID" 2>/dev/null
XVFB_PID=
wait_for "the popped-up copy outlived its server" copy_ended
GLW_PID=
[ -e "$socket" ] && fail "the popped-up copy left its socket"
echo "PASS"
