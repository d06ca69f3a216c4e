#!/bin/bash
# Resident mode refused: a socket directory someone else could have
# prepared, something in the way of the socket, or the hot key Alt-T held
# by another program ends "/T" with one line that says why and status 2
# (resident mode refused here), with no copy left running and nothing of
# the user's removed.
source "$(dirname "$0")/window_common.bash"
need Xvfb python3
start_x
write_settings TsrTimeout=600

# Runs "/T" and checks that it was refused: status, the reason on stderr
# (one line naming the path), and no copy of ours on this display.
refused() {
  local what=$1 path=$2
  shift 2
  (cd "$WORK" && timeout 20 "$GLW" "$@" /T >"$WORK/out.txt" 2>"$WORK/err.txt")
  local status=$?
  [ "$status" = 2 ] || fail "$what: status $status, wanted 2"
  [ "$(wc -l <"$WORK/err.txt")" = 1 ] || fail "$what: not one line on stderr"
  [ -s "$WORK/out.txt" ] && fail "$what: a second line, on stdout: $(cat "$WORK/out.txt")"
  grep -q "^GLIMWEFT(tm): .*$path" "$WORK/err.txt" || fail "$what: the line does not name $path"
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$GLW" ] || continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" &&
      fail "$what: a copy stayed resident (${proc#/proc/})"
  done
  echo "$what: $(cat "$WORK/err.txt")"
}

export TMPDIR=$WORK/tmp
mkdir -m 1777 "$TMPDIR"
fallback=$TMPDIR/glimweft-$(id -u)
unset XDG_RUNTIME_DIR

mkdir -m 700 "$WORK/elsewhere"
ln -s "$WORK/elsewhere" "$fallback"
refused "fallback directory is a link" "$fallback" --window
rm "$fallback"

mkdir -m 755 "$fallback"
refused "fallback directory open to others" "$fallback" --window
rmdir "$fallback"

export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=$XDG_RUNTIME_DIR/glimweft-$DISPLAY-55
echo "keep me" >"$socket"
refused "a file at the socket's path" "$socket" --window
[ "$(cat "$socket")" = "keep me" ] || fail "the file at the socket's path was changed"
rm "$socket"

# Another program holds Alt-T (a desktop's own short-cut).
python3 - >"$WORK/grab.txt" <<'PY' &
import ctypes, signal
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                       ctypes.c_int, ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
# Alt (Mod1) and the T key, async pointer and keyboard.
x.XGrabKey(display, x.XKeysymToKeycode(display, 0x74), 1 << 3, x.XDefaultRootWindow(display), 0, 1, 1)
x.XSync(display, 0)
print("grabbed", flush=True)
signal.pause()
PY
GRABBER=$!
trap 'kill $GRABBER 2>/dev/null; cleanup' EXIT
wait_for "the other program did not grab Alt-T" grep -q grabbed "$WORK/grab.txt"
refused "Alt-T held by another program" "Alt-T" --window
kill $GRABBER
echo "PASS"
