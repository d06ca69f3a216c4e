#!/bin/bash
# The resident copy's session bus beyond one copy and one saver, on private
# Xvfb servers sharing one private session bus: a call made while the copy
# is popped up is answered at once (GetActive true, and the cookie it gives
# still releases the inhibitor after the pop-down); programs coming and
# going on the bus do not wake the waiting copy; two displays of one user
# (one bus) each pop up on idle, a player's inhibitor holds both off, and
# the second copy takes the name and the inhibitor over when the first
# goes; a screen saver started later can take the name over, the copy then
# leaves the idle pop-ups to it, and serves the name again when it leaves.
source "$(dirname "$0")/resident_common.bash"
need_tools dbus-daemon dbus-send
need_python_modules dbus

timeout_s=5
start_bus session DBUS_SESSION_BUS_ADDRESS
unset DBUS_SYSTEM_BUS_ADDRESS

start_server
first_display=$DISPLAY
first_socket=$socket
write_settings "$timeout_s"
install
first=$(resident_pids)
owner_pid() {
  local owner
  owner=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner \
    string:org.freedesktop.ScreenSaver 2>/dev/null | tr -d ' ')
  [ -n "$owner" ] || return 1
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:"$owner" | awk '{print $2}'
}
owner_is() { [ "$(owner_pid)" = "$1" ]; }
within 10 "the copy does not serve org.freedesktop.ScreenSaver" owner_is "$first"
# Whether the copy on the display pops up / is popped down.
up_on() { DISPLAY=$1 full_screen_window "$2"; }
down_on() { DISPLAY=$1 no_window "$2"; }
key_on() { DISPLAY=$1 xdotool key "$2"; }

# ---- Calls while popped up ----
key_on "$first_display" alt+t
wait_until "no pop-up on Alt-T" up_on "$first_display" "$first"
# A browser whose playlist starts the next video: it stays on the bus,
# and releases its inhibitor when told to (a line on its input).
mkfifo "$work/browser.in"
cat >"$work/browser.py" <<'PY'
import dbus, sys, time
saver = dbus.Interface(dbus.SessionBus().get_object("org.freedesktop.ScreenSaver",
                       "/org/freedesktop/ScreenSaver"), "org.freedesktop.ScreenSaver")
start = time.monotonic()
try:
    active = bool(saver.GetActive(timeout=2))
    cookie = saver.Inhibit("browser", "the next video", timeout=2)
except dbus.DBusException as error:
    sys.exit("no answer while popped up: %s" % error.get_dbus_name())
took = time.monotonic() - start
print("answered" if active and took < 0.5 else
      "GetActive %s, the calls took %.2f s" % (active, took))
sys.stdin.readline()
saver.UnInhibit(cookie)
print("released")
sys.stdin.readline()
PY
"$python" -u "$work/browser.py" <"$work/browser.in" >"$work/browser" &
browser=$!
extra_pids="$extra_pids $browser"
exec 8>"$work/browser.in"
wait_until "the browser's calls were not answered while popped up" test -s "$work/browser"
grep -qx answered "$work/browser" || fail "while popped up: $(cat "$work/browser")"
key_on "$first_display" x
wait_until "the pop-up stayed after a key" down_on "$first_display" "$first"
never_within $((timeout_s + 2)) "an idle pop-up while the browser's inhibitor holds" \
  up_on "$first_display" "$first"
echo >&8
wait_until "the browser could not release its inhibitor" grep -qx released "$work/browser"
within $((timeout_s + 3)) "no idle pop-up once the browser released its inhibitor" \
  up_on "$first_display" "$first"
key_on "$first_display" x
wait_until "the pop-up stayed after a key" down_on "$first_display" "$first"
exec 8>&-

# ---- Programs coming and going on the bus ----
switches() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$first/status"; }
before=$(switches)
"$python" - <<'PY'
import dbus
for _ in range(300):
    dbus.bus.BusConnection(dbus.bus.BUS_SESSION).close()
PY
woken=$(($(switches) - before))
echo "300 connections came and went: the copy woke $woken times"
[ "$woken" -le 30 ] || fail "the copy woke $woken times for 300 connections of others"

# ---- A second display on the same bus ----
start_second_server() {
  local saved_server=$server
  start_server
  second_server=$server
  server=$saved_server
  extra_pids="$extra_pids $second_server"
}
start_second_server
second_display=$DISPLAY
install
second=$(resident_pids)
DISPLAY=$first_display
owner_is "$first" || fail "the second copy took the name from the first"
within $((timeout_s + 10)) "the second display never pops up on idle" \
  up_on "$second_display" "$second"
key_on "$second_display" x
wait_until "the second pop-up stayed after a key" down_on "$second_display" "$second"
wait_until "the first display did not pop up on idle" up_on "$first_display" "$first"
key_on "$first_display" x
wait_until "the first pop-up stayed after a key" down_on "$first_display" "$first"

# A player holds both off; the first copy goes, the second takes over.
"$python" -u - >"$work/player" <<'PY' &
import dbus, signal
saver = dbus.SessionBus().get_object("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver")
print(int(saver.Inhibit("film player", "playing", dbus_interface="org.freedesktop.ScreenSaver")))
signal.pause()
PY
player=$!
extra_pids="$extra_pids $player"
wait_until "the player got no cookie" test -s "$work/player"
key_on "$first_display" shift
key_on "$second_display" shift
held() { up_on "$first_display" "$first" || up_on "$second_display" "$second"; }
never_within $((timeout_s + 2)) "a pop-up while the player inhibits" held
kill "$first"
wait_until "the first copy did not end on SIGTERM" ended "$first"
within 10 "the second copy did not take the name over" owner_is "$second"
never_within $((timeout_s + 2)) "the inhibitor was lost with the first copy" \
  up_on "$second_display" "$second"
kill "$player"
wait "$player" 2>/dev/null
within 5 "no pop-up once the player went" up_on "$second_display" "$second"
key_on "$second_display" x
wait_until "the pop-up stayed after a key" down_on "$second_display" "$second"

# ---- A screen saver started later takes the name ----
"$python" -u - >"$work/other" <<'PY' &
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
class Saver(dbus.service.Object):
    @dbus.service.method("org.freedesktop.ScreenSaver", out_signature="b")
    def GetActive(self):
        return False
bus = dbus.SessionBus()
reply = bus.request_name("org.freedesktop.ScreenSaver", dbus.bus.NAME_FLAG_REPLACE_EXISTING |
                         dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
Saver(bus, "/org/freedesktop/ScreenSaver")
print("owner" if reply == dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER else "refused")
GLib.MainLoop().run()
PY
other=$!
extra_pids="$extra_pids $other"
wait_until "the later saver did not start" test -s "$work/other"
grep -qx owner "$work/other" || fail "a saver started later could not take the name"
never_within $((timeout_s + 2)) "an idle pop-up while the later saver owns the name" \
  up_on "$second_display" "$second"
kill "$other"
wait "$other" 2>/dev/null
within 10 "the copy did not serve the name again" owner_is "$second"
within 5 "no idle pop-up once the later saver went" up_on "$second_display" "$second"
key_on "$second_display" x
wait_until "the pop-up stayed after a key" down_on "$second_display" "$second"

kill "$second"
wait_until "the copy did not end on SIGTERM" ended "$second"
rm -f "$first_socket"
sanitizer_clean
echo "ok"
exit 0
