# Shared by the wayland_*.sh system tests: a compositor run by a throwaway
# user (sway, weston and KWin refuse root or need a user's session), with a
# private runtime directory, the program copied where that user can read
# it, screenshots, keys and the resident copy's processes. Sourced with the
# program's path as $1 and the build directory as $2. A test adds the
# process ids it starts to STARTED; every one is stopped at the end, then
# the user is removed.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/waiting.bash"
GLW_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
GLW_BUILD=$(realpath "${2:-$(dirname "$1")}")
STARTED=()
WL_USER=
OUTPUTS=()
WORK=

fail() {
  echo "FAIL: $*"
  for log in "$WORK"/*.log "$WORK"/*.err; do
    [ -s "$log" ] && { echo "--- $log"; tail -n 15 "$log"; }
  done
  exit 1
}

need() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "note: $tool is not installed; this Wayland test is skipped"
      exit 77
    fi
  done
}
source "$(dirname "${BASH_SOURCE[0]}")/throwaway_user.bash"
need python3 useradd userdel setpriv
[ "$(id -u)" -eq 0 ] || { echo "note: a throwaway user needs root; skipped"; exit 77; }

cleanup() {
  local i pid
  for pid in $(copies); do stop_pid "$pid"; done
  for ((i = ${#STARTED[@]} - 1; i >= 0; i--)); do stop_pid "${STARTED[i]}"; done
  remove_throwaways
  [ -n "$WORK" ] && rm -rf "$WORK"
}
trap cleanup EXIT

# The work directory, readable by the user (a checkout under /root is not).
WORK=$(mktemp -d /tmp/glw-wayland-XXXXXX)
chmod 755 "$WORK"
WL_USER=glwwl$$
make_throwaway_user "$WL_USER" -m -s /bin/sh || { WL_USER=; fail "useradd failed"; }
WL_HOME=$(throwaway_home "$WL_USER")
RUNTIME=$WORK/run
mkdir -m 700 "$RUNTIME"
chown "$WL_USER:" "$RUNTIME"
HOMEDIR=$WORK/home  # the program's working directory, with its settings
mkdir "$HOMEDIR"
chown "$WL_USER:" "$HOMEDIR"
copy_program "$1" "$WORK" || fail "cannot copy the program for $WL_USER"
GLW=$WORK/glimweft
if [ -x "$GLW_BUILD/glw_wayland_test_client" ]; then
  cp "$GLW_BUILD/glw_wayland_test_client" "$WORK/client"
  chmod 755 "$WORK/client"
fi
WAYLAND_NAME=wayland-glw
SOCKET=$RUNTIME/glimweft-$WAYLAND_NAME-55

# Under the sanitizers the resident copy's reports go to files (its streams
# go to /dev/null), checked at the end.
SANITIZED=
# The tests' own client keeps its few objects to the end.
CLIENT_ENV=
if ldd "$GLW" 2>/dev/null | grep -q libasan; then
  SANITIZED=1
  CLIENT_ENV=ASAN_OPTIONS=detect_leaks=0
  SAN_DIR=$WORK/sanitizer
  mkdir -m 777 "$SAN_DIR"
fi
sanitizer_clean() {
  [ -n "$SANITIZED" ] || return 0
  local report
  for report in "$SAN_DIR"/*; do
    [ -e "$report" ] || continue
    if grep -qE 'ERROR|runtime error' "$report"; then
      cat "$report"
      fail "the sanitizers reported a fault ($report)"
    fi
  done
}

# Runs a command as the user in the session: "as_user CMD ARGS...". In the
# background, "exec_as_user CMD ARGS... &" runs it as the background job
# itself, so that $! is its process id.
as_user() {
  local san=()
  [ -n "$SANITIZED" ] && san=("ASAN_OPTIONS=${ASAN_OPTIONS:-}:log_path=$SAN_DIR/asan"
    "UBSAN_OPTIONS=${UBSAN_OPTIONS:-}:log_path=$SAN_DIR/ubsan")
  ${AS_USER_EXEC:-} setpriv --reuid "$WL_USER" --regid "$WL_USER" --init-groups \
    env -i PATH=/usr/bin:/bin HOME="$WL_HOME" USER="$WL_USER" XDG_RUNTIME_DIR="$RUNTIME" \
    WAYLAND_DISPLAY="$WAYLAND_NAME" XDG_SESSION_TYPE=wayland ${SWAYSOCK:+SWAYSOCK=$SWAYSOCK} \
    ${DBUS_SESSION_BUS_ADDRESS:+DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS} \
    "${san[@]}" "$@"
}
exec_as_user() { AS_USER_EXEC=exec as_user "$@"; }

# A private session bus of the user's, its address exported.
start_session_bus() {
  exec_as_user dbus-daemon --session --nofork --nopidfile --address="unix:path=$RUNTIME/bus" \
    >"$WORK/dbus.log" 2>&1 &
  STARTED+=($!)
  wait_until "the session bus did not start" test -S "$RUNTIME/bus"
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$RUNTIME/bus
}

# A player's inhibitor, held on org.freedesktop.ScreenSaver (which the copy
# serves on the session bus) until stop_pid "$INHIBITOR".
start_inhibitor() {
  exec_as_user /usr/bin/python3 -u -c '
import dbus, signal
bus = dbus.SessionBus()
saver = bus.get_object("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver")
print(saver.Inhibit("glw-test", "a film", dbus_interface="org.freedesktop.ScreenSaver"))
signal.pause()' >"$WORK/inhibit.out" 2>"$WORK/inhibit.err" &
  STARTED+=($!)
  INHIBITOR=$!
  wait_until "the D-Bus inhibitor got no cookie" grep -q '^[0-9]' "$WORK/inhibit.out"
}

wait_until() {
  local what=$1 end
  shift
  end=$(($(date +%s%N) + ${WITHIN:-20} * 1000000000))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    "$@" && return 0
    sleep 0.1
  done
  [ ${#OUTPUTS[@]} -gt 0 ] && what+=" (the outputs show: $(outputs_show | tr '\n' ' '))"
  fail "$what"
}

# sway's headless back-end with the outputs given as WIDTHxHEIGHT (in
# the surfaces' pixels), side by side from the left; the first exists from
# the start. Without Xwayland, unless SWAY_XWAYLAND=enable (sway then
# starts it at the first X client; xwayland_display names its display).
# Each output has twice the pixels at scale 2: a full-screen
# surface then never matches its output's pixels, and sway composes it
# instead of scanning it out, which its screenshots of a headless output
# would not show.
start_sway() {
  need sway swaymsg wtype grim
  local x=0 i=1 size w h
  cat >"$WORK/sway.conf" <<CONF
default_border none
focus_follows_mouse no
xwayland ${SWAY_XWAYLAND:-disable}
CONF
  chmod 644 "$WORK/sway.conf"
  (cd "$HOMEDIR" && exec setpriv --reuid "$WL_USER" --regid "$WL_USER" --init-groups \
    env -i PATH=/usr/bin:/bin HOME="$WL_HOME" XDG_RUNTIME_DIR="$RUNTIME" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$WORK/sway.conf" >"$WORK/sway.log" 2>&1) &
  STARTED+=($!)
  COMPOSITOR=$!
  WITHIN=10 wait_until "sway did not start" eval 'ls "$RUNTIME"/sway-ipc.*.sock >/dev/null 2>&1'
  SWAYSOCK=$(ls "$RUNTIME"/sway-ipc.*.sock | head -n1)
  WAYLAND_NAME=$(cd "$RUNTIME" && ls wayland-* | grep -v lock | head -n1)
  SOCKET=$RUNTIME/glimweft-$WAYLAND_NAME-55
  OUTPUTS=()
  for size in "$@"; do
    w=${size%x*}
    h=${size#*x}
    ((i > 1)) && as_user swaymsg create_output >/dev/null
    as_user swaymsg output "HEADLESS-$i" resolution "$((w * 2))x$((h * 2))" scale 2 \
      position "$x" 0 >/dev/null || fail "cannot set up output HEADLESS-$i"
    OUTPUTS+=("HEADLESS-$i")
    x=$((x + w))
    i=$((i + 1))
  done
}

# The X display of sway's Xwayland (":N"), which sway's user holds the
# lock of; empty until sway has made it.
xwayland_display() {
  local lock
  lock=$(find /tmp -maxdepth 1 -name '.X*-lock' -user "$WL_USER" 2>/dev/null | head -n1)
  [ -n "$lock" ] || return 1
  lock=${lock#/tmp/.X}
  echo ":${lock%-lock}"
}

# The desktop's program: a window of the colour, focused. Sets DESKTOP.
start_desktop() {
  [ -x "$WORK/client" ] || fail "the test client was not built"
  exec_as_user $CLIENT_ENV "$WORK/client" "${2:-window}" "${1:-0x336699}" >"$WORK/client.out" \
    2>"$WORK/client.err" &
  STARTED+=($!)
  DESKTOP=$!
  wait_until "the desktop window did not show" grep -q ready "$WORK/client.out"
}

# The app_id of the window sway gives the keyboard focus.
focused_app() {
  as_user swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("focused") and node.get("type") in ("con", "floating_con"):
        print(node.get("app_id") or node.get("name"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

write_settings() {
  python3 "$GLW_SOURCE/tools/settings_record.py" "$HOMEDIR/GLWSETUP.BIN" "$@"
  chown "$WL_USER:" "$HOMEDIR/GLWSETUP.BIN"
}

# Our copies of the program (the user runs nothing else by that path).
copies() {
  local pid
  for pid in $(pgrep -f "^$WORK/glimweft" 2>/dev/null); do ended "$pid" || echo "$pid"; done
}
resident_pid() { copies | head -n1; }

# /T as the user: returns at once with status 0 and leaves the socket.
install() {
  local started status
  started=$(date +%s)
  (cd "$HOMEDIR" && as_user timeout 20 "$GLW" /T >"$WORK/install.out" 2>"$WORK/install.err")
  status=$?
  [ "$status" = 0 ] || fail "/T ended with status $status: $(cat "$WORK/install.err")"
  [ $(($(date +%s) - started)) -le 5 ] || fail "/T did not return at once"
  wait_until "no socket after /T" test -S "$SOCKET"
  PID=$(resident_pid)
  [ -n "$PID" ] || fail "no resident copy after /T"
}

# What shows on each output, one word an output: "picture", "black",
# "desktop" or "other".
outputs_show() {
  local i=1 output
  for output in "${OUTPUTS[@]}"; do
    as_user grim -o "$output" -t ppm - >"$WORK/shot$i.ppm" 2>/dev/null || return 1
    i=$((i + 1))
  done
  python3 - "$WORK" "${DESKTOP_COLOUR:-0x336699}" "${#OUTPUTS[@]}" <<'PY'
import sys
work, desktop, count = sys.argv[1], int(sys.argv[2], 0).to_bytes(3, "big"), int(sys.argv[3])
for i in range(1, count + 1):
    data = open(f"{work}/shot{i}.ppm", "rb").read()
    header = data.split(b"\n", 3)
    width, height = map(int, header[1].split())
    pixels = header[3]
    seen = {pixels[at:at + 3] for at in range(0, width * height * 3, 3 * 7)}
    if desktop in seen or b"\x3f\x3f\x3f" in seen:  # the window, or sway's grey
        print("desktop")
    elif seen == {b"\0\0\0"}:
        print("black")
    elif len(seen) > 1:
        print("picture")
    else:
        print("other")
PY
}
# Whether the outputs show exactly the words given, in order.
shows() { [ "$(outputs_show | tr '\n' ' ')" = "$* " ]; }
# The picture on one output and black on all the others.
covered() {
  local shown
  shown=$(outputs_show) || return 1
  [ "$(grep -cx picture <<<"$shown")" = 1 ] &&
    [ "$(grep -cx black <<<"$shown")" = $((${#OUTPUTS[@]} - 1)) ]
}
uncovered() {
  local word
  for word in $(outputs_show); do [ "$word" = desktop ] || return 1; done
}
popped_up() { as_user swaymsg -t get_tree | grep -q '"app_id": "glimweft"'; }
# Up, with the keyboard: keys typed now reach the pop-up.
has_keyboard() { [ "$(focused_app)" = glimweft ]; }
popped_down() { ! popped_up && uncovered && [ "$(focused_app)" = glw-desktop ]; }

# wtype makes a new virtual keyboard each time: the seat gains a keyboard,
# which clients take up only then; its keys wait a moment for that.
key() { as_user wtype -s 300 "$@"; }
