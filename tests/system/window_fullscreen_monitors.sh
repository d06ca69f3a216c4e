#!/usr/bin/env bash
# On two monitors of different sizes, --fullscreen (which xss-lock and
# xautolock recipes use) covers both, as the resident pop-up does: the
# picture fills the monitor the pointer is on, letterboxed, and the other
# monitor is black. Without a window manager the window covers the screen by
# its own size. Alt-Enter leaves full screen and q ends the run.
source "$(dirname "$0")/saver_lib.bash" "$@"
need xdotool
start_monitors 700 1000 800
write_settings PatternNumber=2  # Random Spots: the picture is full soon

check_monitors() {
  local what=$1 pointer_x=$2 picture other
  xdotool mousemove "$pointer_x" 300
  start_program --fullscreen
  if ((pointer_x < 1000)); then picture=${MONITORS[0]} other=${MONITORS[1]}; else picture=${MONITORS[1]} other=${MONITORS[0]}; fi
  wait_for_pictures "$picture" || fail "$what: no picture on the pointer's monitor $picture"
  import -window root -depth 8 "$WORK/shot.ppm"
  lit=$(python3 "$HERE/saver_picture.py" --lit "$WORK/shot.ppm" "$other")
  [[ $lit == 0 ]] || fail "$what: the other monitor $other is not black ($lit lit bytes)"
  geometry=$(xdotool getwindowgeometry "$WINDOW_ID" | tr -d '\n')
  [[ $geometry == *"Geometry: 1800x700"* ]] || fail "$what: the window does not cover both monitors: $geometry"
  echo "$what: picture on $picture, $other black, window $geometry"
  type_keys alt+Return
  for _ in $(seq 50); do
    geometry=$(xdotool getwindowgeometry "$WINDOW_ID" | tr -d '\n')
    [[ $geometry != *"Geometry: 1800x700"* ]] && break
    sleep 0.1
  done
  [[ $geometry != *"Geometry: 1800x700"* ]] || fail "$what: Alt-Enter did not leave full screen"
  type_keys q
  wait_program
  [ "$STATUS" = 0 ] || fail "$what: exit status $STATUS"
}

check_monitors "no window manager, pointer on the left" 300
check_monitors "no window manager, pointer on the right" 1400
echo "PASS"
