#!/bin/bash
# Resident mode on sway's headless back-end with two outputs, run by a
# throwaway user: /T returns at once, says once how to bind the hot key and
# leaves one copy with its socket; a second /T finds it; one time-out after
# the last key the pop-up covers both outputs (the picture on the focused
# one, black on the other, no desktop); a key ends it and the focus
# returns to the desktop's window; glimweft --pop-up brings it up at once;
# Esc then Y unloads the copy and removes its socket; /P asks on the
# screen before going resident.
source "$(dirname "$0")/wayland_common.bash" "$@"
start_sway 800x600 640x480
start_desktop
write_settings TsrTimeout=600
cp "$HOMEDIR/GLWSETUP.BIN" "$WORK/settings.before"
uncovered || fail "the desktop does not show before /T"

install
[ "$(grep -c . "$WORK/install.err")" = 1 ] && grep -q "glimweft --pop-up" "$WORK/install.err" ||
  fail "/T did not say once how to bind the hot key: $(cat "$WORK/install.err")"
[ -s "$WORK/install.out" ] && fail "/T wrote on standard output: $(cat "$WORK/install.out")"
[ "$(copies | wc -l)" = 1 ] || fail "expected one resident copy: $(copies)"

(cd "$HOMEDIR" && as_user timeout 20 "$GLW" /T >"$WORK/second.out" 2>&1)
grep -qx '\*\*\* GLIMWEFT(tm) already installed\.' "$WORK/second.out" ||
  fail "the second /T said: $(cat "$WORK/second.out")"
[ "$(copies | wc -l)" = 1 ] || fail "the second /T stayed"

# --pop-up: at once, with the 600 s time-out far away.
as_user "$GLW" --pop-up 2>"$WORK/popup.err" || fail "--pop-up failed: $(cat "$WORK/popup.err")"
wait_until "the pop-up did not take the keyboard" has_keyboard
wait_until "--pop-up did not cover both outputs" covered
key x
wait_until "a key did not give the desktop back (focus $(focused_app))" popped_down
cmp -s "$HOMEDIR/GLWSETUP.BIN" "$WORK/settings.before" || fail "settings changed while resident"

# Esc, then Y: the copy goes with its socket.
as_user "$GLW" --pop-up || fail "the second --pop-up failed"
wait_until "no pop-up after the second --pop-up" has_keyboard
key -k Escape
sleep 0.5
key y
wait_until "the copy did not end after Esc and Y" ended "$PID"
[ -e "$SOCKET" ] && fail "the socket stayed after unloading"
wait_until "the desktop did not come back after unloading" popped_down

# The idle pop-up: a time-out of 3 s after the last key.
write_settings TsrTimeout=3
install
key a
started=$(date +%s%N)
wait_until "no idle pop-up" has_keyboard
waited=$((($(date +%s%N) - started) / 1000000))
((waited >= 2500)) || fail "the idle pop-up came after $waited ms, before the time-out"
wait_until "the idle pop-up did not cover both outputs" covered
echo "idle pop-up $waited ms after the last key; outputs: $(outputs_show | tr '\n' ' ')"
key x
WITHIN=3 wait_until "a key did not end the idle pop-up" popped_down
# Keys held off the next one: each key starts the count again.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  key b
  sleep 0.5
  popped_up && fail "the pop-up came while keys were typed"
done
wait_until "no idle pop-up after the keys stopped" has_keyboard
key x
WITHIN=3 wait_until "the last pop-up did not go" popped_down
stop_pid "$PID"

# /T /P: the question covers the outputs before anything is resident; Y
# installs, and the foreground copy ends with status 0.
write_settings TsrTimeout=600
(cd "$HOMEDIR" && exec_as_user timeout 30 "$GLW" /T /P >"$WORK/ask.out" 2>"$WORK/ask.err") &
asking=$!
wait_until "the /P question did not take the keyboard" has_keyboard
[ -e "$SOCKET" ] && fail "a socket before the /P question was answered"
key y
wait_until "no socket after Y to the /P question" test -S "$SOCKET"
wait "$asking"
status=$?
[ "$status" = 0 ] || fail "/T /P ended with status $status: $(cat "$WORK/ask.err")"
PID=$(resident_pid)
[ -n "$PID" ] || fail "no resident copy after /T /P"
WITHIN=5 wait_until "the question stayed up after Y" popped_down
stop_pid "$PID"
sanitizer_clean
echo "ok"
