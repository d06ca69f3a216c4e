#!/bin/bash
# The resident pop-up ends on the pointer as on a key that is no short-cut:
# moved more than a few pixels, or a button, pops it down and the copy goes
# on waiting; a twitch of a few pixels does not. With --keys-only the
# pointer leaves the pop-up alone and only a key takes it away.
source "$(dirname "$0")/resident_common.bash"

start_server
start_desktop
screenshot "$work/desktop.rgb" || fail "no screenshot"
write_settings 600

# Brings the pop-up up with Alt-T, the pointer resting, and lets it draw.
pop_up() {
  xdotool mousemove 400 300
  xdotool key alt+t
  wait_until "$1: no pop-up after Alt-T" full_screen_window "$pid"
  wait_until "$1: the pop-up drew nothing" pattern_drawn
  sleep 0.5
}
unload() {
  xdotool key alt+t
  wait_until "no pop-up to unload" full_screen_window "$pid"
  xdotool key Escape
  sleep 0.5
  xdotool key y
  wait_until "the copy did not end after Esc and Y" ended "$pid"
}

install
pid=$(resident_pids)
pop_up "motion"
xdotool mousemove 404 303
sleep 1
full_screen_window "$pid" || fail "a twitch of the pointer popped it down"
xdotool mousemove 440 300
desktop_back "$pid"
kill -0 "$pid" 2>/dev/null || fail "the copy ended on the pointer"

pop_up "button"
xdotool click 1
desktop_back "$pid"
unload

# --keys-only: the pointer moves and clicks; only a key pops it down.
install --keys-only
pid=$(resident_pids)
pop_up "--keys-only"
xdotool mousemove 100 100 click 1
sleep 1
full_screen_window "$pid" || fail "the pointer popped it down with --keys-only"
xdotool key x
desktop_back "$pid"
unload
sanitizer_clean
echo "ok"
