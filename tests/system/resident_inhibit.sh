#!/bin/bash
# The resident copy and the desktop's ways of saying "do not blank now", on
# a private Xvfb with a private session bus and a private "system" bus that
# carries a logind mock. Each inhibitor is held for longer than the idle
# time-out, during which no pop-up may come; when it ends, the pop-up comes
# one time-out after the last input (here at once, the last key being long
# ago). Alt-T pops up while inhibited. Another program owning the
# org.freedesktop.ScreenSaver name keeps the idle pop-ups to itself until it
# leaves the bus, and the copy then serves the name.
source "$(dirname "$0")/resident_common.bash"
need_tools dbus-daemon dbus-send xset

need_python_modules dbus dbusmock

timeout_s=5
held_s=$((timeout_s + 3))  # an inhibitor is held this long, with no input
late_s=3                   # a pop-up "at once" comes within this

start_server
start_desktop
screenshot "$work/desktop.rgb" || fail "no screenshot"
start_bus session DBUS_SESSION_BUS_ADDRESS
start_bus system DBUS_SYSTEM_BUS_ADDRESS

start_logind_mock

# The unique bus name and process of the owner of org.freedesktop.ScreenSaver.
saver_owner() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetNameOwner string:org.freedesktop.ScreenSaver 2>/dev/null |
    tr -d ' '
}
saver_owner_pid() {
  local owner
  owner=$(saver_owner)
  [ -n "$owner" ] || return 1
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:"$owner" | awk '{print $2}'
}
owner_is() { [ "$(saver_owner_pid)" = "$1" ]; }

# A player: inhibits on the path given and waits to be killed, which most
# players are, without UnInhibit. Sets player (its process) and cookie.
start_player() {
  rm -f "$work/cookie"
  "$python" -u - "$1" >"$work/cookie" <<'PY' &
import dbus, signal, sys
saver = dbus.SessionBus().get_object("org.freedesktop.ScreenSaver", sys.argv[1])
print(int(saver.Inhibit("film player", "playing a film",
                        dbus_interface="org.freedesktop.ScreenSaver")))
signal.pause()
PY
  player=$!
  extra_pids="$extra_pids $player"
  wait_until "the player got no cookie" test -s "$work/cookie"
  cookie=$(head -n1 "$work/cookie")
}
stop_player() {
  kill "$player"
  wait "$player" 2>/dev/null
}
saver_call() {
  dbus-send --session --print-reply --dest=org.freedesktop.ScreenSaver "$@" >/dev/null
}

write_settings "$timeout_s"
install
pid=$(resident_pids)
within 10 "the copy does not serve org.freedesktop.ScreenSaver" owner_is "$pid"
pops_up() { full_screen_window "$pid"; }
pop_down() {
  xdotool key x
  desktop_back "$pid"
}

# The idle time-out works at all here.
within $((timeout_s + 10)) "no idle pop-up without inhibitors" pops_up
pop_down

# A player on each of the two object paths; another peer cannot take its
# cookie away; killed, its inhibition goes with it.
for path in /org/freedesktop/ScreenSaver /ScreenSaver; do
  start_player "$path"
  saver_call "$path" org.freedesktop.ScreenSaver.UnInhibit uint32:"$cookie" ||
    fail "UnInhibit was refused"
  # Alt-T is the user's own wish.
  xdotool key alt+t
  within 10 "no pop-up on Alt-T while inhibited" pops_up
  pop_down
  never_within "$held_s" "a pop-up while a player on $path inhibits" pops_up
  stop_player
  within "$late_s" "no pop-up at once when the player went ($path)" pops_up
  pop_down
done

# A player that says UnInhibit itself; SimulateUserActivity restarts the count.
start_player /org/freedesktop/ScreenSaver
"$python" - "$cookie" <<'PY' || fail "a peer could not inhibit and uninhibit"
import dbus, sys
saver = dbus.Interface(dbus.SessionBus().get_object("org.freedesktop.ScreenSaver",
                       "/org/freedesktop/ScreenSaver"), "org.freedesktop.ScreenSaver")
saver.UnInhibit(saver.Inhibit("call", "in a call"))
PY
never_within 2 "a pop-up while the first player still inhibits" pops_up
stop_player
within "$late_s" "no pop-up at once after the last inhibitor" pops_up
pop_down
sleep $((timeout_s - 2))
saver_call /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.SimulateUserActivity ||
  fail "SimulateUserActivity was refused"
never_within 3 "SimulateUserActivity did not restart the count" pops_up
within 10 "no pop-up after simulated activity" pops_up
pop_down

# The X server's saver switched off, then on again.
xset s off
never_within "$held_s" "a pop-up while the server's saver is off" pops_up
xset s on
within $((timeout_s + late_s)) "no pop-up after xset s on" pops_up
pop_down

# Resets of the server's idle time every second, as some players send.
end=$(($(date +%s) + held_s))
while [ "$(date +%s)" -lt "$end" ]; do
  pops_up && fail "a pop-up while the server's idle time is reset"
  xset s reset
  sleep 1
done
within $((timeout_s + late_s)) "no pop-up after the resets stopped" pops_up
pop_down

# logind's idle block.
block_inhibited "sleep:idle"
never_within "$held_s" "a pop-up while logind blocks idle" pops_up
block_inhibited "sleep"
within $((timeout_s + late_s)) "no pop-up after logind's block ended" pops_up
pop_down

# Unload; a desktop saver owns the name before the next copy starts.
xdotool key alt+t
within 10 "no pop-up on Alt-T" pops_up
xdotool key Escape
sleep 0.5
xdotool key y
wait_until "the copy did not end after Esc and Y" ended "$pid"
within 10 "the name stayed with the unloaded copy" test -z "$(saver_owner)"
"$python" -u - >"$work/other" <<'PY' &
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
class Saver(dbus.service.Object):
    @dbus.service.method("org.freedesktop.ScreenSaver", out_signature="b")
    def GetActive(self):
        return False
name = dbus.service.BusName("org.freedesktop.ScreenSaver", dbus.SessionBus())
Saver(dbus.SessionBus(), "/org/freedesktop/ScreenSaver")
print("ready")
GLib.MainLoop().run()
PY
other=$!
extra_pids="$extra_pids $other"
wait_until "the other saver did not start" test -s "$work/other"
install
pid=$(resident_pids)
never_within "$held_s" "an idle pop-up while another saver owns the name" pops_up
owner_is "$other" || fail "the copy took the name from its owner"
kill "$other"
wait "$other" 2>/dev/null
within "$late_s" "no pop-up once the other saver went" pops_up
pop_down
within 10 "the copy did not take the freed name" owner_is "$pid"

kill "$pid"
wait_until "the copy did not end on SIGTERM" ended "$pid"
sanitizer_clean
echo "ok"
exit 0
