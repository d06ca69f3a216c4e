#!/bin/bash
# The resident pop-up and the full-screen window on a desktop. Two monitors
# made with xrandr --setmonitor: the pop-up shows the pattern on the one
# under the pointer and black on the other, the desktop on neither, and
# follows a monitor that goes away while it is up; under openbox there,
# --fullscreen fills the monitor it opens on. Under real window
# managers (openbox, fluxbox, xfwm4): --fullscreen fills the screen and Alt-Enter
# toggles it; the pop-up comes above another program's full-screen window,
# takes the keyboard, and gives the focus back to that window at pop-down.
source "$(dirname "$0")/resident_common.bash"
source "$(dirname "$0")/window_manager.bash"
need_tools xrandr xprop import

# The shot's pixels in a rectangle: "black" when all are black, "drawn"
# when some are neither black nor the colour given (hex RRGGBB), "colour"
# when the colour shows.
shot_part() {
  python3 - "$work/now.rgb" "${screen_size%x*}" "$@" <<'PY'
import sys
data, width = open(sys.argv[1], "rb").read(), int(sys.argv[2])
left, top, w, h = (int(a) for a in sys.argv[3:7])
colour = bytes.fromhex(sys.argv[7]) if len(sys.argv) > 7 else None
pixels = {data[((top + y) * width + left + x) * 3:][:3] for y in range(h) for x in range(w)}
if colour in pixels:
    print("colour")
elif pixels - {b"\0\0\0"}:
    print("drawn")
else:
    print("black")
PY
}
# Waits until the rectangle reads as expected.
shows() {
  local expected=$1
  shift
  screenshot "$work/now.rgb" && [ "$(shot_part "$@")" = "$expected" ]
}

unload() {
  xdotool key alt+t
  wait_until "no pop-up on Alt-T" full_screen_window "$pid"
  xdotool key Escape
  sleep 0.5
  xdotool key y
  wait_until "the copy did not end after Esc and Y" ended "$pid"
}

wm_ready() { window_manager_ready; }
# The program in a window, full-screen from the start; sets program and window.
start_full_screen_program() {
  (cd "$work" && exec "$glimweft" --window --fullscreen >"$work/window.out" 2>&1) &
  program=$!
  extra_pids="$extra_pids $program"
  program_window() { test -n "$(visible_windows "$program")"; }
  wait_until "no window: $(cat "$work/window.out")" program_window
  window=$(visible_windows "$program" | head -n1)
}
stop_program() {
  kill "$program"
  wait "$program" 2>/dev/null
}

# ---- Two monitors, no window manager ----
screen_size=1600x600
start_server
start_desktop
xrandr --setmonitor glw-left 800/211x600/159+0+0 none >/dev/null
xrandr --setmonitor glw-right 800/211x600/159+800+0 none >/dev/null
screenshot "$work/desktop.rgb" || fail "no screenshot"
write_settings 600
install
pid=$(resident_pids)
xdotool mousemove 1200 300
xdotool key alt+t
wait_until "no pop-up over both monitors" full_screen_window "$pid"
# The picture at its whole scale (1x) centred on the right monitor.
wait_until "no pattern on the monitor under the pointer" shows drawn 880 60 640 480
wait_until "the other monitor is not black" shows black 0 0 800 600
shows black 800 0 80 600 || fail "the right monitor's margin is not black"
# The right monitor goes: the picture moves to the one left.
xrandr --delmonitor glw-right >/dev/null
wait_until "the picture did not follow the monitors" shows drawn 80 60 640 480
wait_until "the monitor that went is not black" shows black 800 0 800 600
xdotool key x
desktop_back "$pid"
unload
# --fullscreen under a window manager fills the monitor it opens on (the
# one under the pointer, where openbox puts new windows).
if command -v openbox >/dev/null; then
  xrandr --setmonitor glw-right 800/211x600/159+800+0 none >/dev/null
  HOME=$work openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  extra_pids="$extra_pids $wm_pid"
  wait_until "openbox did not start" wm_ready
  xdotool mousemove 1200 300
  start_full_screen_program
  on_right_monitor() {
    xdotool getwindowgeometry "$window" | tr -d '\n' | grep -q "Position: 800,0 .*Geometry: 800x600"
  }
  wait_until "--fullscreen did not fill the monitor it opened on" on_right_monitor
  stop_program
  kill "$wm_pid"
  wait "$wm_pid" 2>/dev/null
fi
kill "$desktop"
desktop=
kill "$server"
wait "$server" 2>/dev/null
server=

# ---- Window managers ----
screen_size=800x600
geometry_of() { xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Geometry/ {print $2}'; }
window_fills() { [ "$(geometry_of "$1")" = "$screen_size" ]; }
window_smaller() { [ "$(geometry_of "$1")" = 640x480 ]; }
tried=
for wm in openbox fluxbox xfwm4; do
  command -v "$wm" >/dev/null || continue
  tried="$tried $wm"
  start_server
  options=
  [ "$wm" = xfwm4 ] && options=--compositor=off
  start_wm() {
    HOME=$work "$wm" $options >"$work/$wm.log" 2>&1 &
    wm_pid=$!
    extra_pids="$extra_pids $wm_pid"
  }
  start_wm
  # A window manager that ends at once (a loaded machine has seen one miss
  # the new server) is started once more.
  restarted=
  wm_started() {
    wm_ready && return 0
    kill -0 "$wm_pid" 2>/dev/null && return 1
    [ -z "$restarted" ] || fail "$wm ended: $(grep -v 'Failed to read\|default value' "$work/$wm.log")"
    restarted=1
    start_wm
    return 1
  }
  wait_until "$wm did not start" wm_started

  # --fullscreen, and Alt-Enter both ways.
  write_settings 600
  start_full_screen_program
  wait_until "--fullscreen does not fill the screen under $wm" window_fills "$window"
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key alt+Return
  wait_until "Alt-Enter did not leave full screen under $wm" window_smaller "$window"
  xdotool key alt+Return
  wait_until "Alt-Enter did not fill the screen again under $wm" window_fills "$window"
  stop_program

  # The pop-up over another program's full-screen window.
  start_desktop 0x993366 0 0 400 300 fullscreen
  wait_until "the other program is not full-screen under $wm" window_fills "$desktop_window"
  wait_until "the other program has no focus under $wm" focus_is_desktop
  screenshot "$work/desktop.rgb"
  install
  pid=$(resident_pids)
  xdotool key alt+t
  wait_until "no pop-up under $wm" full_screen_window "$pid"
  wait_until "the pop-up is not above the full-screen window under $wm" \
    shows drawn 0 0 800 600 993366
  pop_up_window=$(visible_windows "$pid" | head -n1)
  wait_until "the pop-up did not take the keyboard under $wm" \
    test "$(focus_window)" = "$pop_up_window"
  xdotool key x
  desktop_back "$pid"
  unload
  kill "$desktop"
  desktop=
  kill "$wm_pid"
  wait "$wm_pid" 2>/dev/null
  kill "$server"
  wait "$server" 2>/dev/null
  server=
done
[ -n "$tried" ] || { echo "note: no window manager installed; skipped"; exit 77; }
sanitizer_clean
echo "ok (window managers:$tried)"
exit 0
