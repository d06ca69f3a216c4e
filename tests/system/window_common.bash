# Shared by the window system tests: a private X server, a settings file,
# the program in a window, keys typed into it and a way to close it.
# Sourced by tests/system/window_*.sh with the program's path as $1.

# The source tree, for its tools.
GLW_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

GLW=${1:?usage: $0 /path/to/glimweft}
GLW=$(cd "$(dirname "$GLW")" && pwd)/$(basename "$GLW")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/glw-window.XXXXXX")
XVFB_PID=
GLW_PID=
SAVER_USER=  # the throwaway user (make_user), removed at the end

cleanup() {
  [ -n "$GLW_PID" ] && kill -KILL "$GLW_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill -TERM "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  remove_throwaways
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$WORK/err.txt" ] && sed 's/^/  stderr: /' "$WORK/err.txt"
  exit 1
}

# Skips the test (status 77, with a note) when a tool it needs is missing.
need() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "note: $tool is not installed; skipping this window test"
      exit 77
    fi
  done
}

source "$GLW_SOURCE/tests/system/throwaway_user.bash"

# A user of its own, for peers that refuse to run as root and for what an
# ordinary user's start does that root's does not.
make_user() {
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: creating a user needs root"; exit 77; }
  need useradd userdel setpriv
  SAVER_USER=glws$$
  make_throwaway_user "$SAVER_USER" -m -s /bin/sh || { SAVER_USER=; fail "useradd failed"; }
  SAVER_HOME=$(throwaway_home "$SAVER_USER")
  # The command line that runs what follows it as that user, in a clean
  # environment, without a new process: "${AS_USER[@]}" NAME=VALUE... CMD.
  AS_USER=(setpriv --reuid "$SAVER_USER" --regid "$SAVER_USER" --init-groups
    env -i PATH=/usr/bin:/bin HOME="$SAVER_HOME" USER="$SAVER_USER" LOGNAME="$SAVER_USER")
  # The program as that user can run it: a copy in the work directory, as
  # the build may lie where only its owner can reach it (a clone under
  # /root, which is 0700).
  chmod 711 "$WORK"
  mkdir -m 755 "$WORK/program"
  copy_program "$GLW" "$WORK/program" || fail "cannot copy the program for $SAVER_USER"
  USER_GLW=$WORK/program/glimweft
  "${AS_USER[@]}" test -x "$USER_GLW" ||
    fail "$SAVER_USER cannot run $USER_GLW: ${TMPDIR:-/tmp} must be open to every user"
}

# Runs a command as the throwaway user, on this test's display.
as_user() {
  "${AS_USER[@]}" DISPLAY="$DISPLAY" "$@"
}

# A private X server on a display number it picks itself. -noreset: a
# server that resets when its last client goes (xdotool polling for the
# window, say) drops the connections that arrive meanwhile, and the program
# would seem to find no display.
start_x() {
  rm -f "$WORK/display"  # a server started before must not be read for this one
  # XVFB_SCREEN and XVFB_ARGS let a test choose the screen and add options.
  # shellcheck disable=SC2086
  Xvfb -displayfd 9 -screen 0 "${XVFB_SCREEN:-1600x1200x24}" -nolisten tcp -noreset ${XVFB_ARGS:-} \
    9>"$WORK/display" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$WORK/display" ] && break
    sleep 0.1
  done
  [ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$WORK/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  # No sound card is needed: tones are silent without one.
  export SDL_AUDIODRIVER=dummy
  # Under the sanitizers, SDL's software renderer keeps Mesa unloaded: its
  # allocations cannot be traced back and would read as leaks.
  if ldd "$GLW" 2>/dev/null | grep -q libasan; then
    export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
  fi
}

# Writes GLWSETUP.BIN: the default record with TsrTimeout 10 (so no settings
# form), changed by NAME=VALUE pairs of 16-bit fields.
write_settings() {
  python3 "$GLW_SOURCE/tools/settings_record.py" "$WORK/GLWSETUP.BIN" "$@"
}

# The 16-bit field at the byte offset of the saved settings, signed.
settings_field() {
  python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(); print(struct.unpack_from("<h", d, int(sys.argv[2]))[0])' \
    "$WORK/GLWSETUP.BIN" "$1"
}

# The program's windows and their map states, for a failure message: one
# that stays unmapped was never taken by the window manager.
program_windows() {
  local id
  for id in $(xdotool search --name GLIMWEFT 2>/dev/null); do
    printf '%s %s; ' "$id" "$(xwininfo -id "$id" 2>/dev/null | sed -n 's/.*Map State: //p')"
  done
}

# Starts the program in a window in the work directory; sets WINDOW_ID once
# the window is on the screen.
start_program() {
  (cd "$WORK" && exec "$GLW" --window "$@" >"$WORK/out.txt" 2>"$WORK/err.txt") &
  GLW_PID=$!
  WINDOW_ID=
  for _ in $(seq 150); do
    WINDOW_ID=$(xdotool search --onlyvisible --name 'GLIMWEFT' 2>/dev/null | head -n 1)
    [ -n "$WINDOW_ID" ] && break
    kill -0 "$GLW_PID" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
  done
  [ -n "$WINDOW_ID" ] || fail "no window titled GLIMWEFT appeared (its windows: $(program_windows))"
  xdotool windowfocus --sync "$WINDOW_ID" 2>/dev/null || xdotool windowfocus "$WINDOW_ID"
}

type_keys() {
  xdotool windowfocus --sync "$WINDOW_ID" 2>/dev/null || xdotool windowfocus "$WINDOW_ID"
  xdotool key --delay 150 "$@"
}

# Waits (at most 15 s) for the program to end; sets STATUS.
wait_program() {
  for _ in $(seq 150); do
    kill -0 "$GLW_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$GLW_PID" 2>/dev/null; then
    fail "the program did not end"
  fi
  wait "$GLW_PID"
  STATUS=$?
  GLW_PID=
}

# Asks the window to close the way a window manager's close button does.
close_window() {
  python3 - "$WINDOW_ID" <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

display = x.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
window = int(sys.argv[1])
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = window
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(display)
x.XCloseDisplay(display)
PY
}

# Waits (at most 20 s) until the command succeeds, else fails with the text.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 400); do
    "$@" && return 0
    sleep 0.05
  done
  fail "$what"
}
