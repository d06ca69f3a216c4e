#!/bin/bash
# Resident mode of the whole program on a private Xvfb server (no window
# manager): "/T" returns at once and leaves one resident copy; a second "/T"
# finds it; Alt-T brings up a full-screen window that draws a pattern, and a
# key takes it away, giving the desktop back as it was (picture and keyboard
# focus); the idle time-out brings it up by itself, and pointer motion and
# clicks hold it off; Esc then Y ends the copy and removes its socket; a
# copy also ends when the X server goes away.
source "$(dirname "$0")/resident_common.bash"

start_server
start_desktop
screenshot "$work/desktop.rgb" || fail "no screenshot"
write_settings 600
cp "$work/GLWSETUP.BIN" "$work/settings.before"

install
pids=$(resident_pids)
[ "$(echo "$pids" | wc -w)" = 1 ] || fail "expected one resident copy, found: $pids"
pid=$pids
[ -s "$work/out" ] && fail "/T wrote: $(cat "$work/out")"

(cd "$work" && timeout 20 "$glimweft" /T >"$work/out2" 2>&1)
grep -q '^\*\*\* GLIMWEFT(tm) already installed\.$' "$work/out2" ||
  fail "second /T said: $(cat "$work/out2")"
[ "$(resident_pids | wc -w)" = 1 ] || fail "the second /T stayed"

xdotool key alt+t
wait_until "no full-screen window after Alt-T" full_screen_window "$pid"
wait_until "the pop-up drew nothing" pattern_drawn
xdotool key x
desktop_back "$pid"

# Again: the hot key still reaches the copy after a pop-down.
xdotool key alt+t
wait_until "no window after the second Alt-T" full_screen_window "$pid"
xdotool key Escape
sleep 0.5
xdotool key y
wait_until "the copy did not end after Esc and Y" ended "$pid"
[ -e "$socket" ] && fail "the socket stayed after unloading"
wait_until "the keyboard focus did not come back after unloading" focus_is_desktop
cmp -s "$work/GLWSETUP.BIN" "$work/settings.before" || fail "settings changed while resident"

# The idle time-out of 2 seconds brings the window up by itself; pointer
# motion counts as activity: while the pointer moves, from before the copy
# starts waiting, the time-out never comes.
write_settings 2
cp "$work/GLWSETUP.BIN" "$work/settings.before"
# Every step is longer than the few pixels a resting pointer may stray, so
# that even a mover held up by a loaded machine moves it far enough; it
# moves until the check is over, however long the copy took to start.
(moved=0
while [ ! -e "$work/stop-moving" ]; do
  moved=$((moved + 1))
  xdotool mousemove $((100 + moved * 37 % 500)) $((100 + moved * 23 % 300))
  sleep 0.1
done) &
mover=$!
extra_pids="$extra_pids $mover"
install
pid=$(resident_pids)
some_window() { ! no_window "$1"; }
never_within 3 "the window came up while the pointer moved" some_window "$pid"
touch "$work/stop-moving"
wait "$mover"
wait_until "no window after the pointer stopped" full_screen_window "$pid"
xdotool key x
desktop_back "$pid"

# Clicks count as activity: three seconds of them hold it off.
for _ in $(seq 10); do
  xdotool click 1
  sleep 0.3
  no_window "$pid" || fail "the window came up while the mouse was clicked"
done
wait_until "no window after the clicks stopped" full_screen_window "$pid"
xdotool key x
desktop_back "$pid"
cmp -s "$work/GLWSETUP.BIN" "$work/settings.before" || fail "settings changed while resident"

# The X server goes away: the copy ends and tidies up.
kill "$desktop"
desktop=
kill "$server"
wait "$server" 2>/dev/null
server=
wait_until "the copy outlived its X server" ended "$pid"
[ -e "$socket" ] && fail "the socket stayed after the server went"
sanitizer_clean
echo "ok"
exit 0
