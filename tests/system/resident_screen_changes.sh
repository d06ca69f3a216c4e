#!/bin/bash
# The pop-up follows the screen while it is up, on a private Xvfb with no
# window manager: the screen growing (a laptop docked: xrandr switches the
# output to a wider mode) makes the pop-up grow with it at once; with the
# pointer in the gap below the smaller of two monitors of different sizes
# the picture goes to the nearest monitor; when the pointer has moved to
# the other monitor meanwhile, a monitor that goes and comes back leaves
# the picture with the pointer.
source "$(dirname "$0")/resident_common.bash"
need_tools xrandr import

# "drawn" when some pixels of the rectangle of the shot are not black.
shows_drawn() {
  screenshot "$work/now.rgb" && python3 - "$work/now.rgb" "$(current_width)" "$@" <<'PY'
import sys
data, width = open(sys.argv[1], "rb").read(), int(sys.argv[2])
left, top, w, h = (int(a) for a in sys.argv[3:7])
sys.exit(0 if any(data[((top + y) * width + left + x) * 3:][:3] != b"\0\0\0"
                  for y in range(0, h, 4) for x in range(0, w, 4)) else 1)
PY
}
shows_black() { ! shows_drawn "$@"; }
current_width() { xdotool getdisplaygeometry | cut -d' ' -f1; }
geometry_is() {
  xdotool getwindowgeometry "$(visible_windows "$pid" | head -n1)" 2>/dev/null |
    grep -q "Geometry: $1\$"
}

screen_size=1600x600
start_server
# The output at 800 x 600 first, as a laptop's own screen.
xrandr --newmode glw-small 10 800 801 802 803 600 601 602 603 >/dev/null 2>&1
xrandr --addmode screen glw-small || fail "xrandr could not add a mode"
xrandr --output screen --mode glw-small || fail "xrandr could not switch to 800 x 600"
write_settings 600
# The pointer moves while the pop-up is up: with --keys-only that does not
# pop it down.
install --keys-only
pid=$(resident_pids)
xdotool mousemove 400 300
xdotool key alt+t
wait_until "no pop-up at 800 x 600" geometry_is 800x600
xrandr --fb 1600x600 --output screen --mode 1600x600 || fail "xrandr could not grow the screen"
within 3 "the pop-up did not grow with the screen" geometry_is 1600x600
xdotool key x
wait_until "the pop-up stayed after a key" no_window "$pid"

# Two monitors of different sizes; the pointer in the gap below the right one.
xrandr --setmonitor glw-left 800/211x600/159+0+0 none >/dev/null
xrandr --setmonitor glw-right 800/211x400/106+800+0 none >/dev/null
xdotool mousemove 1200 500
xdotool key alt+t
wait_until "no pop-up over both monitors" geometry_is 1600x600
wait_until "the picture is not on the monitor nearest the pointer" shows_drawn 880 0 640 400
shows_black 0 0 800 600 || fail "the picture is on the first monitor, not the nearest"
# The pointer goes to the left monitor; the right one goes and comes back.
xdotool mousemove 300 300
xrandr --delmonitor glw-right >/dev/null
wait_until "the picture did not move to the monitor left" shows_drawn 80 60 640 480
xrandr --setmonitor glw-right 800/211x400/106+800+0 none >/dev/null
sleep 1
shows_drawn 80 60 640 480 || fail "the picture left the pointer's monitor when the other came back"
shows_black 800 0 800 600 || fail "the monitor that came back is not black"
xdotool key x
wait_until "the pop-up stayed after a key" no_window "$pid"

kill "$pid"
wait_until "the copy did not end on SIGTERM" ended "$pid"
sanitizer_clean
echo "ok"
exit 0
