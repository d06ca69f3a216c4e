#!/usr/bin/env bash
# Hack mode and an X server that does not answer (stopped with SIGSTOP, as a
# hung server would be): the caller's signals still count. A SIGUSR1 that
# comes while the copy is still connecting does not end it (its handlers
# come first), and SIGTERM ends it within a second, while it connects and
# while it draws, with status 0.
source "$(dirname "$0")/saver_lib.bash" "$@"
XVFB_SCREEN=800x600x24 start_x
spots_settings_in "$WORK/spots"

frozen=
freeze() { kill -STOP "$XVFB_PID" && frozen=1; }
thaw() { [ -n "$frozen" ] && kill -CONT "$XVFB_PID"; frozen=; }
# The server must be able to end when the test does.
trap 'thaw; cleanup' EXIT

start_copy() {
  (cd "$WORK" && exec "$GLW" -root --settings-dir "$WORK/spots" 2>"$WORK/err.txt") &
  GLW_PID=$!
}
# Whether the copy holds a connection to the server yet.
connected() { ls -l "/proc/$GLW_PID/fd" 2>/dev/null | grep -q 'socket:'; }

# SIGTERM ends the copy within a second, with status 0.
ends_at_once() {
  local what=$1 took status
  kill -TERM "$GLW_PID"
  took=$(seconds_until_gone "$GLW_PID")
  running "$GLW_PID" && fail "$what: SIGTERM did not end the copy"
  wait "$GLW_PID"
  status=$?
  GLW_PID=
  echo "$what: ended $took s after SIGTERM, status $status"
  [[ ${took%.*} -lt 1 ]] || fail "$what: SIGTERM took $took s"
  [ "$status" = 0 ] || fail "$what: exit status $status, wanted 0"
}

# Connecting to the stopped server.
freeze
start_copy
wait_for "the copy did not connect to the server" connected
kill -USR1 "$GLW_PID"
sleep 0.5
running "$GLW_PID" || {
  wait "$GLW_PID"
  fail "SIGUSR1 while connecting ended the copy with status $?"
}
ends_at_once "connecting to a stopped server"
thaw

# Drawing, when the server stops.
start_copy
wait_for_pictures 800x600+0+0 >/dev/null || fail "no picture on the root window"
freeze
sleep 0.5
ends_at_once "drawing for a stopped server"
thaw
echo "frozen server: ok"
