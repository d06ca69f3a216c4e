#!/bin/bash
# Resident mode of the whole program on a private Xvfb server: "/T" returns
# at once and leaves one resident copy; a second "/T" finds it; Alt-T brings
# up a full-screen window and a key takes it away; the idle time-out brings
# it up by itself; Esc then Y ends the copy and removes its socket; a copy
# also ends when the X server goes away.
set -u
glimweft=$1

if ! "$glimweft" --list-backends | grep -qw window; then
  echo "note: this build has no window backend; resident mode on X11 not tested"
  exit 0
fi
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "note: $tool is not installed; resident mode on X11 not tested"
    exit 0
  fi
done

work=$(mktemp -d /tmp/glw-resident-XXXXXX)
server=
cleanup() {
  for pid in $(resident_pids); do kill "$pid" 2>/dev/null; done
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

start_server() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>"$work/display" 2>/dev/null &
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
  local seconds=$1 lo hi
  lo=$(printf '%02x' $((seconds & 255)))
  hi=$(printf '%02x' $((seconds >> 8)))
  {
    printf '\x01\x00\x00\x00\x00\x00\x01\x00\x05\x00\xff\xff\x07\x00\x0f\x00'
    printf '\xff\xff\x00\x00\x0a\x00\x0f\x00\x07\x00\x00\x00\x07\x00\x01\x00'
    printf '\x00\x00'"\\x$lo\\x$hi"
    printf '\x00\x00\x00\x00\x00\x00\x00\x00'
    printf '%230s' ''
  } >"$work/GLWSETUP.BIN"
  [ "$(stat -c %s "$work/GLWSETUP.BIN")" = 274 ] || fail "settings record is not 274 bytes"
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
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.05
  done
  fail "$what"
}

install() {
  local started status
  started=$(date +%s)
  (cd "$work" && timeout 20 "$glimweft" /T >"$work/out" 2>&1)
  status=$?
  [ "$status" = 0 ] || fail "/T ended with status $status: $(cat "$work/out")"
  [ $(($(date +%s) - started)) -le 5 ] || fail "/T did not return at once"
  wait_until "no socket after /T" test -S "$socket"
}

full_screen_window() {
  local window
  window=$(visible_windows "$1" | head -n1)
  [ -n "$window" ] || return 1
  xdotool getwindowgeometry "$window" | grep -q "Geometry: 800x600"
}
no_window() { [ -z "$(visible_windows "$1")" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }

start_server
write_settings 600
cp "$work/GLWSETUP.BIN" "$work/settings.before"

install
pids=$(resident_pids)
[ "$(echo "$pids" | wc -w)" = 1 ] || fail "expected one resident copy, found: $pids"
pid=$pids

(cd "$work" && timeout 20 "$glimweft" /T >"$work/out2" 2>&1)
grep -q '^\*\*\* GLIMWEFT(tm) already installed\.$' "$work/out2" ||
  fail "second /T said: $(cat "$work/out2")"
[ "$(resident_pids | wc -w)" = 1 ] || fail "the second /T stayed"

xdotool key alt+t
wait_until "no full-screen window after Alt-T" full_screen_window "$pid"
xdotool key x
wait_until "the window stayed after a key" no_window "$pid"

xdotool key alt+t
wait_until "no window after the second Alt-T" full_screen_window "$pid"
xdotool key Escape
sleep 0.5
xdotool key y
wait_until "the copy did not end after Esc and Y" ended "$pid"
[ -e "$socket" ] && fail "the socket stayed after unloading"
cmp -s "$work/GLWSETUP.BIN" "$work/settings.before" || fail "settings changed while resident"

# The idle time-out of 2 seconds brings the window up by itself.
write_settings 2
install
pid=$(resident_pids)
wait_until "no window after the idle time-out" full_screen_window "$pid"
xdotool key x
wait_until "the window stayed after a key" no_window "$pid"

# The X server goes away: the copy ends and tidies up.
kill "$server"
wait "$server" 2>/dev/null
server=
wait_until "the copy outlived its X server" ended "$pid"
[ -e "$socket" ] && fail "the socket stayed after the server went"
echo "ok"
exit 0
