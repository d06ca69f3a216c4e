#!/bin/bash
# The resident copy where things go hard, on a private Xvfb with no window
# manager: "/T" whose output is read by the shell returns at once (the
# copy keeps none of the caller's descriptors); a popped-up copy killed
# with SIGKILL, or whose window's connection is killed (xdotool windowkill),
# leaves the keyboard focus with the window that had it; with the X server
# stopped (SIGSTOP), SIGTERM still ends the copy within a second, waiting
# and popped up, and removes its socket; a notification-style window
# (override-redirect) mapped during a pop-up does not stay above it.
source "$(dirname "$0")/resident_common.bash"

start_server
start_desktop
screenshot "$work/desktop.rgb" || fail "no screenshot"
write_settings 600
frozen=
thaw() { [ -n "$frozen" ] && kill -CONT "$server"; frozen=; }
trap 'thaw; cleanup' EXIT

pop_up() {
  xdotool key alt+t
  wait_until "no pop-up on Alt-T" full_screen_window "$pid"
}
# The first of our processes, and not the focus keeper a pop-up has.
copy_pid() { resident_pids | head -n1; }

# ---- The caller's descriptors ----
# As in x=$(glimweft /T 3>&1): the reader waits for every copy of the
# pipe's end to close, and gives up after 10 s here.
exec 7>"$work/seven"
(cd "$work" && exec "$glimweft" /T 3>&1 >/dev/null 2>&1) | timeout 10 cat >"$work/answer"
status=("${PIPESTATUS[@]}")
exec 7>&-
[ "${status[0]}" = 0 ] || fail "/T read by the shell ended with status ${status[0]}"
[ "${status[1]}" = 0 ] || fail "/T read by the shell returned only when the copy went"
[ -s "$work/answer" ] && fail "/T wrote: $(cat "$work/answer")"
wait_until "no socket after /T" test -S "$socket"
pid=$(copy_pid)
held=$(ls -l "/proc/$pid/fd" | grep -c -e "$work/seven" -e 'pipe:')
kept=$(ls -l "/proc/$pid/fd" | grep -e "$work/seven" || true)
[ -z "$kept" ] || fail "the copy keeps the caller's file: $kept"
echo "the copy holds $held pipes of its own"
kill "$pid"
wait_until "the copy did not end on SIGTERM" ended "$pid"

# ---- Killed while popped up: the focus goes back ----
for how in SIGKILL windowkill; do
  install
  pid=$(copy_pid)
  pop_up
  wait_until "the pop-up did not take the focus" sh -c "! [ $(focus_window) = $desktop_window ]"
  case $how in
    SIGKILL) kill -KILL "$pid" ;;
    windowkill) xdotool windowkill "$(visible_windows "$pid" | head -n1)" ;;
  esac
  wait_until "$how: the copy did not end" ended "$pid"
  within 5 "$how: the focus did not go back to the desktop's window ($(focus_window))" \
    focus_is_desktop
  for keeper in $(resident_pids); do
    within 5 "$how: a process of the copy stayed ($keeper)" ended "$keeper"
  done
  rm -f "$socket"
done

# ---- A stopped X server ----
ends_at_once() {
  local what=$1 start took
  start=${EPOCHREALTIME/./}
  kill -TERM "$pid"
  within 3 "$what: SIGTERM did not end the copy" ended "$pid"
  took=$(((${EPOCHREALTIME/./} - start) / 1000))
  echo "$what: ended $took ms after SIGTERM"
  [ "$took" -le 1000 ] || fail "$what: SIGTERM took $took ms"
  [ -e "$socket" ] && fail "$what: the socket stayed"
  thaw
  for keeper in $(resident_pids); do wait_until "$what: a process stayed" ended "$keeper"; done
}
for state in waiting popped-up; do
  install
  pid=$(copy_pid)
  [ "$state" = popped-up ] && pop_up
  kill -STOP "$server" && frozen=1
  sleep 0.5
  ends_at_once "$state, the server stopped"
done

# ---- A notification mapped over the pop-up ----
install
pid=$(copy_pid)
pop_up
python3 -u - >"$work/notification" <<'PY' &
import ctypes, signal
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateWindow.restype = ctypes.c_ulong
x.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

class Attributes(ctypes.Structure):  # XSetWindowAttributes
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("cursor", ctypes.c_ulong)]

display = x.XOpenDisplay(None)
attributes = Attributes(background_pixel=0x00ff00, override_redirect=1)
# CopyFromParent for depth, class and visual; CWBackPixel | CWOverrideRedirect.
window = x.XCreateWindow(display, x.XDefaultRootWindow(display), 500, 20, 250, 80, 0, 0, 0,
                         None, 0x2 | 0x200, ctypes.byref(attributes))
x.XMapRaised(display, window)
x.XSync(display, 0)
print(window)
signal.pause()
PY
notification=$!
extra_pids="$extra_pids $notification"
wait_until "the notification did not show" test -s "$work/notification"
notification_shows() {
  screenshot "$work/now.rgb" && python3 - "$work/now.rgb" "${screen_size%x*}" <<'PY'
import sys
data, width = open(sys.argv[1], "rb").read(), int(sys.argv[2])
sys.exit(0 if data[(40 * width + 600) * 3:][:3] == b"\0\xff\0" else 1)
PY
}
sleep 1
notification_shows && fail "the notification stays above the pop-up"
xdotool key x
wait_until "the window stayed after a key" no_window "$pid"
wait_until "the notification did not show over the desktop" notification_shows
kill "$pid"
wait_until "the copy did not end on SIGTERM" ended "$pid"
sanitizer_clean
echo "ok"
exit 0
