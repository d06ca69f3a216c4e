#!/bin/bash
# SIGTERM, SIGINT and SIGHUP end a resident copy at once, while it waits and
# while it is popped up, and the copy removes its socket.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3
start_x
export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=$XDG_RUNTIME_DIR/glimweft-$DISPLAY-55
write_settings TsrTimeout=600

# The resident copy names its process in its answer on the socket.
copy_pid() {
  python3 - "$socket" <<'PY'
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.connect(sys.argv[1])
s.settimeout(5)
print(s.recv(64).split()[-1].decode())
PY
}

install() {
  (cd "$WORK" && timeout 20 "$GLW" --window /T >"$WORK/out.txt" 2>"$WORK/err.txt")
  local status=$?
  [ "$status" = 0 ] || fail "/T ended with status $status"
  wait_for "no socket after /T" test -S "$socket"
  GLW_PID=$(copy_pid) || fail "the resident copy did not answer"
}
ended() { ! kill -0 "$GLW_PID" 2>/dev/null; }
popped_up() { [ -n "$(xdotool search --onlyvisible --pid "$GLW_PID" 2>/dev/null)" ]; }

for signal in HUP INT TERM; do
  install
  kill -"$signal" "$GLW_PID"
  wait_for "a waiting copy outlived SIG$signal" ended
  [ -e "$socket" ] && fail "SIG$signal left the socket of a waiting copy"
  GLW_PID=

  install
  xdotool key alt+t
  wait_for "no pop-up after Alt-T" popped_up
  kill -"$signal" "$GLW_PID"
  wait_for "a popped-up copy outlived SIG$signal" ended
  [ -e "$socket" ] && fail "SIG$signal left the socket of a popped-up copy"
  GLW_PID=
done
echo "PASS"
