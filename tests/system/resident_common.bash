# Shared by the resident_*.sh system tests: a private Xvfb server, the
# settings file, the resident copy's processes and windows, a stand-in for
# the desktop's programs and screenshots. Sourced with the program's path as
# $1; a test adds what it starts to cleanup_extra (a function) and its
# process ids to extra_pids.
set -u
glimweft=$1
source "$(dirname "${BASH_SOURCE[0]}")/waiting.bash"

# The source tree, for its tools.
GLW_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Exits 77 (a skip) when one of the tools is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "note: $tool is not installed; this resident test is skipped"
      exit 77
    fi
  done
}
# Sets python to a Python 3 that imports every module named (Debian's own,
# where another one comes first on PATH); exits 77 (a skip) when none does.
need_python_modules() {
  local candidate
  python=
  for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c "import $(IFS=,; echo "$*")" 2>/dev/null; then
      python=$candidate
      return
    fi
  done
  echo "note: the Python modules $* are not installed; this resident test is skipped"
  exit 77
}
if ! "$glimweft" --list-hosts | grep -qw window; then
  echo "note: this build has no window host; resident mode on X11 not tested"
  exit 77
fi
need_tools Xvfb xdotool python3 import

work=$(mktemp -d /tmp/glw-resident-XXXXXX)
server=
desktop=
extra_pids=
cleanup() {
  local pid
  for pid in $(resident_pids); do kill "$pid" 2>/dev/null; done
  for pid in $extra_pids; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  [ -n "$desktop" ] && kill "$desktop" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
export SDL_AUDIODRIVER=dummy

# The resident copy's streams go to /dev/null, so under the sanitizers its
# reports go to files, checked at the end. SDL's software renderer keeps
# Mesa unloaded: its allocations cannot be traced back and read as leaks.
sanitized=
if ldd "$glimweft" 2>/dev/null | grep -q libasan; then
  sanitized=1
  export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$work/sanitizer"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$work/sanitizer"
fi
sanitizer_clean() {
  [ -n "$sanitized" ] || return 0
  local report
  for report in "$work"/sanitizer.*; do
    [ -e "$report" ] || continue
    if grep -qE 'ERROR|runtime error' "$report"; then
      cat "$report"
      fail "the sanitizers reported a fault ($report)"
    fi
  done
}

# Extra arguments go to Xvfb. -noreset keeps the server's settings when the
# last client goes, and the connections that arrive meanwhile (a server
# that resets drops them).
screen_size=${screen_size:-800x600}
start_server() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "${screen_size}x24" -noreset "$@" 3>"$work/display" \
    2>/dev/null &
  server=$!
  for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=:$(head -n1 "$work/display")
  socket=$XDG_RUNTIME_DIR/glimweft-$DISPLAY-55
}

# The settings record: defaults with the time-out in seconds (16-bit LE).
write_settings() {
  python3 "$GLW_SOURCE/tools/settings_record.py" "$work/GLWSETUP.BIN" TsrTimeout="$1"
}

# Our glimweft processes on this display.
resident_pids() {
  local dir pid
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ "$(readlink "$dir/exe" 2>/dev/null)" = "$(readlink -f "$glimweft")" ] || continue
    tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qx "DISPLAY=${DISPLAY:-none}" || continue
    echo "$pid"
  done
}

# Visible windows of the resident copy.
visible_windows() {
  xdotool search --onlyvisible --pid "$1" 2>/dev/null
}

wait_until() {
  local what=$1
  shift
  within 20 "$what" "$@"
}
# Fails unless the command succeeds within the seconds.
within() {
  local seconds=$1 what=$2 end
  shift 2
  end=$(($(date +%s%N) + seconds * 1000000000))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    "$@" && return 0
    sleep 0.05
  done
  fail "$what"
}

# start_bus NAME VARIABLE: a private bus daemon (bus_pid), its address
# exported in the variable.
start_bus() {
  local name=$1 variable=$2
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/$name.address" \
    >/dev/null 2>&1 &
  bus_pid=$!
  extra_pids="$extra_pids $bus_pid"
  wait_until "the $name bus did not start" test -s "$work/$name.address"
  export "$variable=$(head -n1 "$work/$name.address")"
}

# logind, mocked on the private system bus (start_bus system
# DBUS_SYSTEM_BUS_ADDRESS first), with BlockInhibited added, which
# block_inhibited sets.
start_logind_mock() {
  "$python" -m dbusmock --system --template logind >"$work/logind.log" 2>&1 &
  extra_pids="$extra_pids $!"
  wait_until "the logind mock did not start" logind_up
  logind org.freedesktop.DBus.Mock.AddProperty string:org.freedesktop.login1.Manager \
    string:BlockInhibited variant:string: >/dev/null || fail "the mock took no BlockInhibited"
}
logind() {
  dbus-send --system --print-reply --dest=org.freedesktop.login1 /org/freedesktop/login1 "$@"
}
logind_up() { logind org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1; }
block_inhibited() {
  logind org.freedesktop.DBus.Properties.Set string:org.freedesktop.login1.Manager \
    string:BlockInhibited variant:string:"$1" >/dev/null
}

# Installs a resident copy: "/T" and the arguments given.
install() {
  local started status
  started=$(date +%s)
  (cd "$work" && timeout 20 "$glimweft" /T "$@" >"$work/out" 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "/T ended with status $status: $(cat "$work/out")"
  [ $(($(date +%s) - started)) -le 5 ] || fail "/T did not return at once"
  wait_until "no socket after /T" test -S "$socket"
}

full_screen_window() {
  local window
  window=$(visible_windows "$1" | head -n1)
  [ -n "$window" ] || return 1
  xdotool getwindowgeometry "$window" | grep -q "Geometry: $screen_size\$"
}
no_window() { [ -z "$(visible_windows "$1")" ]; }

# A stand-in for the desktop's programs: a coloured window that has the
# keyboard focus. Sets desktop (its process) and desktop_window. With
# arguments: the colour, the geometry and "fullscreen" for a window that
# asks the window manager for the whole screen.
start_desktop() {
  local output=$work/desktop.$RANDOM
  python3 -u - "${1:-0x336699}" "${2:-50}" "${3:-60}" "${4:-300}" "${5:-200}" "${6:-}" \
    >"$output" <<'PY' &
import ctypes, signal, sys
colour, left, top, width, height = (int(a, 0) for a in sys.argv[1:6])
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
    [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                              ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
# Under a window manager the window is not viewable at once, and the focus
# request may be refused: the window manager gives the focus then.
ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
x.XSetErrorHandler(ignore)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), left, top, width, height,
                               0, 0, colour)
if sys.argv[6] == "fullscreen":
    state = (ctypes.c_ulong * 1)(x.XInternAtom(display, b"_NET_WM_STATE_FULLSCREEN", 0))
    x.XChangeProperty(display, window, x.XInternAtom(display, b"_NET_WM_STATE", 0),
                      4, 32, 0, state, 1)  # XA_ATOM, PropModeReplace
x.XMapWindow(display, window)
x.XSync(display, 0)
x.XSetInputFocus(display, window, 2, 0)  # RevertToParent, CurrentTime
x.XSync(display, 0)
print(window)
signal.pause()
PY
  desktop=$!
  wait_until "the desktop window did not start" test -s "$output"
  desktop_window=$(head -n1 "$output")
}

focus_window() {
  python3 - <<'PY'
import ctypes
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
display = x.XOpenDisplay(None)
focus, revert = ctypes.c_ulong(), ctypes.c_int()
x.XGetInputFocus(display, ctypes.byref(focus), ctypes.byref(revert))
print(focus.value)
PY
}
focus_is_desktop() { [ "$(focus_window)" = "$desktop_window" ]; }

# The whole screen's pixels, 8-bit RGB.
screenshot() { import -window root -depth 8 "rgb:$1" 2>/dev/null; }
same_as_desktop() {
  screenshot "$work/now.rgb" && cmp -s "$work/now.rgb" "$work/desktop.rgb"
}
# Something is drawn: the shot has a pixel that is neither black nor the
# desktop's.
pattern_drawn() {
  screenshot "$work/now.rgb" || return 1
  python3 - "$work/now.rgb" "$work/desktop.rgb" <<'PY'
import sys
now, before = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
sys.exit(0 if any(now[i:i + 3] not in (b"\0\0\0", before[i:i + 3])
                  for i in range(0, len(now), 3)) else 1)
PY
}

# Checks that the window of the copy popped down and the desktop is back.
desktop_back() {
  wait_until "the window stayed after a key" no_window "$1"
  wait_until "the keyboard focus did not come back to the desktop" focus_is_desktop
  wait_until "the desktop did not look as before after the pop-down" same_as_desktop
}

