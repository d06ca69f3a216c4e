#!/bin/bash
# The resident copy against unruly peers on a private session bus: a peer
# that asks Inhibit in a loop is refused past a bound, while other peers
# still get cookies and its own go when it leaves; a call with the wrong
# arguments is refused and changes nothing. The waiting copy does not wake
# while nothing happens, and when the session bus goes away it goes on
# waiting, without spinning, and still pops up when idle.
source "$(dirname "$0")/resident_common.bash"
need_tools dbus-daemon dbus-send

need_python_modules dbus

# Long enough for the peers below to start inhibiting on a loaded machine
# (a popped-up copy answers no calls): a full parallel suite on two cores
# took more than 15 s from install to the first Inhibit.
timeout_s=45

start_bus session DBUS_SESSION_BUS_ADDRESS
unset DBUS_SYSTEM_BUS_ADDRESS

start_server
write_settings "$timeout_s"
install
pid=$(resident_pids)
pops_up() { full_screen_window "$pid"; }
serves_name() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.ScreenSaver 2>/dev/null |
    grep -q "boolean true"
}
within 10 "the copy does not serve org.freedesktop.ScreenSaver" serves_name

# One peer floods Inhibit; its refusals are D-Bus errors, not a growing list.
"$python" - <<'PY' || fail "the flood of Inhibit calls"
import dbus, sys
def saver():
    return dbus.Interface(dbus.SessionBus(private=True).get_object(
        "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"),
        "org.freedesktop.ScreenSaver")
# One inhibitor first, so that no idle pop-up (which serves no calls)
# comes while the flood goes on.
holder, flooder, other = saver(), saver(), saver()
holder.Inhibit("holder", "the flood")
cookies, refused = set(), 0
for _ in range(2000):
    try:
        cookies.add(int(flooder.Inhibit("flood", "x" * 1000)))
    except dbus.DBusException as error:
        if error.get_dbus_name() != "org.freedesktop.DBus.Error.LimitsExceeded":
            sys.exit("unexpected refusal: %s" % error)
        refused += 1
if refused == 0 or len(cookies) > 256:
    sys.exit("one peer held %d inhibitors" % len(cookies))
if 0 in cookies:
    sys.exit("a cookie of 0")
cookie = int(other.Inhibit("player", "film"))
if cookie in cookies or cookie == 0:
    sys.exit("the other peer's cookie %d is not its own" % cookie)
other.UnInhibit(dbus.UInt32(cookie))
try:
    flooder.Inhibit("only one", signature="s")
    sys.exit("Inhibit with one argument was answered")
except dbus.DBusException as error:
    if error.get_dbus_name() != "org.freedesktop.DBus.Error.InvalidArgs":
        sys.exit("Inhibit with one argument: %s" % error)
PY
# The flooder has left: nothing inhibits any more.
within $((timeout_s + 10)) "no idle pop-up once the flooding peer left" pops_up
xdotool key x
wait_until "the pop-up stayed after a key" no_window "$pid"

# Processor time (user + system ticks) of the copy.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# No wake-ups while it waits with nobody asking: a long time-out here.
kill "$pid"
wait_until "the copy did not end on SIGTERM" ended "$pid"
write_settings 600
install
pid=$(resident_pids)
within 10 "the second copy does not serve the name" serves_name
sleep 1
before=$(cpu_ticks)
sleep 5
[ $(($(cpu_ticks) - before)) -le 2 ] || fail "the waiting copy used the processor"

# The session bus goes away: the copy goes on waiting, quietly.
kill "$bus_pid"
wait "$bus_pid" 2>/dev/null
sleep 1
[ -d "/proc/$pid" ] || fail "the copy ended with the session bus"
before=$(cpu_ticks)
sleep 5
[ $(($(cpu_ticks) - before)) -le 2 ] || fail "the copy spins without its session bus"
xdotool key alt+t
within 10 "no pop-up on Alt-T without the session bus" pops_up
xdotool key x
wait_until "the pop-up stayed after a key" no_window "$pid"

kill "$pid"
wait_until "the copy did not end on SIGTERM" ended "$pid"
sanitizer_clean
echo "ok"
exit 0
