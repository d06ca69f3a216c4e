#!/bin/bash
# The resident copy and the X server's own saver, on a private Xvfb with a
# private "system" bus carrying a logind mock: an inhibition whose end
# nobody announces (the server's saver switched off, logind's idle block, a
# client holding the server's saver off with XScreenSaverSuspend, as SDL
# and mpv do) holds the idle pop-up off, and once the first two end after
# the time-out has passed the pop-up comes within a couple of seconds, not
# a whole time-out late (the end of a client's hold resets the server's
# idle time, and the count starts again there); while the copy is popped up, the server's saver,
# set to come on sooner than the copy's time-out, stays off, and its
# setting is the same again after the pop-down.
source "$(dirname "$0")/resident_common.bash"
need_tools dbus-daemon dbus-send xset
need_python_modules dbus dbusmock

timeout_s=8
held_s=$((timeout_s + 4))

start_bus system DBUS_SYSTEM_BUS_ADDRESS
export DBUS_SESSION_BUS_ADDRESS=disabled:
start_logind_mock

# The server's saver state as MIT-SCREEN-SAVER tells it: off, on or disabled.
server_saver_state() {
  python3 - <<'PY'
import ctypes
x, xss = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXss.so.1")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
class Info(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong),
                ("event_mask", ctypes.c_ulong)]
xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Info)]
display = x.XOpenDisplay(None)
info = Info()
xss.XScreenSaverQueryInfo(display, x.XDefaultRootWindow(display), ctypes.byref(info))
print(["off", "on", "cycle", "disabled"][info.state])
PY
}
server_saver_on() { [ "$(server_saver_state)" = on ]; }

start_server
write_settings "$timeout_s"
install
pid=$(resident_pids)
pops_up() { full_screen_window "$pid"; }
pop_down() {
  xdotool key x
  wait_until "the pop-up stayed after a key" no_window "$pid"
}

# ---- The server's saver while popped up ----
xset s 2
wait_until "the server's saver did not come on after 2 s" server_saver_on
within $((timeout_s + 5)) "no idle pop-up" pops_up
saver_stayed_off() { ! server_saver_on; }
wait_until "the server's saver stays on over the pop-up" saver_stayed_off
never_within 4 "the server's saver came on over the pop-up" server_saver_on
pop_down
xset q | grep -q "timeout:  2 " || fail "the server's saver time-out changed: $(xset q | grep timeout)"
wait_until "the server's saver no longer comes on after the pop-down" server_saver_on
xset s default
xdotool key shift

# ---- Inhibitions that end after the time-out ----
# A client that holds the server's saver off until its input ends.
suspender() {
  python3 -c '
import ctypes, sys
x, xss = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXss.so.1")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xss.XScreenSaverSuspend.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
xss.XScreenSaverSuspend(display, 1)
x.XSync(display, 0)
print("held", flush=True)
sys.stdin.read()
'
}
for how in "xset s off" logind XScreenSaverSuspend; do
  case $how in
    "xset s off") xset s off ;;
    logind) block_inhibited "sleep:idle" ;;
    XScreenSaverSuspend)
      # Seen once the server's own time-out has passed: set it below ours.
      xset s 2
      mkfifo "$work/suspender.in"
      suspender <"$work/suspender.in" >"$work/suspender" &
      extra_pids="$extra_pids $!"
      exec 8>"$work/suspender.in"
      wait_until "the client did not hold the saver off" grep -q held "$work/suspender"
      ;;
  esac
  xdotool key shift
  never_within "$held_s" "a pop-up while $how holds it off" pops_up
  case $how in
    "xset s off") xset s on ;;
    logind) block_inhibited "sleep" ;;
    XScreenSaverSuspend)
      exec 8>&-
      rm "$work/suspender.in"
      ;;
  esac
  # The server counts the end of a client's hold as a reset of its idle
  # time (as xset s reset): the count starts again there.
  late_s=3
  [ "$how" = XScreenSaverSuspend ] && late_s=$((timeout_s + 3))
  within "$late_s" "the pop-up came late, or not at all, after $how ended" pops_up
  echo "$how: the pop-up came within $late_s s after it ended"
  pop_down
  xset s default
done

kill "$pid"
wait_until "the copy did not end on SIGTERM" ended "$pid"
sanitizer_clean
echo "ok"
exit 0
