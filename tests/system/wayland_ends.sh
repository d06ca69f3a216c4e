#!/bin/bash
# How a resident copy on Wayland (sway's headless back-end, a throwaway
# user) ends and how its pop-up ends: the mouse ends the pop-up as an
# "other key" (a motion of a few pixels does not, a longer one does, and so
# does a click); SIGTERM ends the copy, waiting or popped up, and removes
# its socket; the compositor going away ends it too, socket and all.
source "$(dirname "$0")/wayland_common.bash" "$@"
start_sway 800x600 640x480
start_desktop
write_settings TsrTimeout=600
install

mouse() { as_user $CLIENT_ENV "$WORK/client" "$@" 2>>"$WORK/mouse.err"; }
as_user "$GLW" --pop-up
wait_until "no pop-up" has_keyboard
sleep 1  # the pattern draws
mouse move 3 2
sleep 1
has_keyboard || fail "a motion of a few pixels ended the pop-up"
mouse move 40 30
WITHIN=5 wait_until "moving the mouse did not end the pop-up" popped_down
as_user "$GLW" --pop-up
wait_until "no second pop-up" has_keyboard
sleep 1
mouse click
WITHIN=5 wait_until "a click did not end the pop-up" popped_down
[ "$(copies)" = "$PID" ] || fail "the copy did not stay resident after the mouse"

# SIGTERM while popped up, then while waiting.
as_user "$GLW" --pop-up
wait_until "no pop-up before SIGTERM" has_keyboard
kill -TERM "$PID"
wait_until "SIGTERM did not end the popped-up copy" ended "$PID"
[ -e "$SOCKET" ] && fail "the socket stayed after SIGTERM"
wait_until "the desktop did not come back after SIGTERM" popped_down
install
kill -TERM "$PID"
wait_until "SIGTERM did not end the waiting copy" ended "$PID"
[ -e "$SOCKET" ] && fail "the socket stayed after SIGTERM while waiting"

# The compositor goes away, the copy popped up.
install
as_user "$GLW" --pop-up
wait_until "no pop-up before the compositor went" has_keyboard
stop_pid "$COMPOSITOR"
wait_until "the copy outlived its compositor" ended "$PID"
[ -e "$SOCKET" ] && fail "the socket stayed after the compositor went"
sanitizer_clean
echo "ok"
