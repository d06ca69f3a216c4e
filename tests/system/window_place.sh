#!/bin/bash
# The window opens at twice the picture's size where the screen's usable
# area has room for that, else at the picture's own size, centred on the
# screen: for the graphics screen a run starts on, and for the text screen
# of /B, which at 4:3 takes the graphics screen's size (with
# --square-pixels its own).
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool xprop
write_settings

place() {
  xdotool getwindowgeometry "$WINDOW_ID" 2>/dev/null |
    awk '/Position/ {p = $2} /Geometry/ {g = $2} END {print p, g}'
}

# screen, usable area (_NET_WORKAREA; - for none), arguments (- for none),
# the window's place and size. (On fd 3: nothing started here reads them.)
while read -r screen workarea args position size <&3; do
  what="$screen, usable $workarea, arguments $args"
  XVFB_SCREEN=$screen start_x
  if [ "$workarea" != - ]; then
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$workarea" ||
      fail "$what: cannot set the usable area"
  fi
  [ "$args" = - ] && args=
  args=${args//_/ }
  # shellcheck disable=SC2086
  start_program $args
  wait_for "$what: the window is at $(place), not $position $size" \
    test "$(place)" = "$position $size"
  kill -TERM "$GLW_PID"
  wait_program
  kill -TERM "$XVFB_PID" && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
  echo "$what: $position $size"
done 3<<'CASES'
1600x1200x24 - - 160,120 1280x960
1600x1200x24 - /B 160,120 1280x960
1600x1200x24 - /B_--square-pixels 160,200 1280x800
640x480x24 - - 0,0 640x480
1600x1200x24 0,0,1600,900 - 480,360 640x480
CASES
echo "PASS"
