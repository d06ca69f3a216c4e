#!/bin/bash
# What holds off the idle pop-up on Wayland (sway's headless back-end, a
# throwaway user, a private session bus): an inhibitor held on the
# org.freedesktop.ScreenSaver service that the resident copy serves, as on
# X11 (when it goes, the pop-up follows within a time-out), and a program
# holding the idle-inhibit protocol on its visible surface, as a video
# player does: the compositor withholds its idle notification. What the
# compositor does once that program has gone is its own: swayidle, run
# beside the copy, shows it, and the copy must do the same.
source "$(dirname "$0")/wayland_common.bash" "$@"
need dbus-daemon swayidle
[ -x /usr/bin/python3 ] && /usr/bin/python3 -c "import dbus" 2>/dev/null ||
  { echo "note: python3-dbus is not installed; skipped"; exit 77; }
start_sway 800x600
start_session_bus
write_settings TsrTimeout=2
start_desktop
install

start_inhibitor
never_within 6 "the pop-up came while a D-Bus inhibitor was held" popped_up
stop_pid "$INHIBITOR"
WITHIN=5 wait_until "no pop-up after the D-Bus inhibitor went" has_keyboard
key x
WITHIN=2 wait_until "a key did not end the pop-up" eval '! popped_up'

# The idle-inhibit protocol, with swayidle as the witness.
stop_pid "$DESKTOP"
exec_as_user swayidle -w timeout 2 'echo idle' resume 'echo resumed' >"$WORK/swayidle.out" 2>&1 &
STARTED+=($!)
start_desktop 0x336699 inhibit
key a
never_within 6 "the pop-up came while a program held the idle-inhibit protocol" popped_up
grep -qx idle "$WORK/swayidle.out" && fail "swayidle went idle while the inhibitor was held"
stop_pid "$DESKTOP"
sleep 4
if grep -qx idle "$WORK/swayidle.out"; then
  wait_until "swayidle went idle after the inhibitor, the copy did not" has_keyboard
  echo "after the inhibitor: swayidle went idle and the copy popped up"
else
  popped_up && fail "the copy popped up where swayidle saw no idle"
  echo "after the inhibitor: sway sends no more idle notifications (swayidle neither)"
fi
stop_pid "$PID"
sanitizer_clean
echo "ok"
