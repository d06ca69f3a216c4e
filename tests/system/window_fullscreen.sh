#!/bin/bash
# --fullscreen covers the whole screen with or without a window manager, and
# Alt-Enter takes the window out of full screen and back.
source "$(dirname "$0")/window_common.bash"
source "$(dirname "$0")/window_manager.bash"
need Xvfb xdotool python3
write_settings

geometry() { xdotool getwindowgeometry "$WINDOW_ID" 2>/dev/null | tr -d '\n'; }
covers_screen() { geometry | grep -q "Position: 0,0 (screen: 0).*Geometry: 1600x1200"; }
windowed() { ! covers_screen && geometry | grep -q "Geometry: "; }

check_full_screen() {
  local what=$1
  start_program --fullscreen
  wait_for "$what: --fullscreen does not cover the screen" covers_screen
  type_keys alt+Return
  wait_for "$what: Alt-Enter did not leave full screen" windowed
  type_keys alt+Return
  wait_for "$what: Alt-Enter did not go back to full screen" covers_screen
  type_keys q
  wait_program
  [ "$STATUS" = 0 ] || fail "$what: exit status $STATUS"
  echo "$what: ok"
}

start_x
check_full_screen "no window manager"
if command -v openbox >/dev/null && command -v xprop >/dev/null; then
  openbox >/dev/null 2>&1 &
  wm=$!
  wait_for "openbox did not finish starting" window_manager_ready
  check_full_screen "openbox"
  kill "$wm" && wait "$wm" 2>/dev/null
fi
echo "PASS"
