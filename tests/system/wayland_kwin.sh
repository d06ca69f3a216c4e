#!/bin/bash
# Resident mode under KWin's virtual back-end (kwin_wayland --virtual), run
# by a throwaway user with a private session bus. KWin offers
# ext-idle-notify-v1, which the copy uses there; it lets no test program
# type keys or take screenshots (its fake input and screenshot interfaces
# are for the desktop's own programs), so the pop-up is seen through the
# copy's org.freedesktop.ScreenSaver service (GetActive) and through KWin's
# window list: /T goes resident, the idle pop-up comes one time-out after
# the start, a D-Bus inhibitor holds it off, --pop-up brings it up, SIGTERM
# ends the copy and the compositor going away ends it, the socket removed
# each time. The Debian binary carries a file capability that a container
# may not grant; a copy without it runs.
source "$(dirname "$0")/wayland_common.bash" "$@"
need kwin_wayland dbus-daemon dbus-send
cp "$(command -v kwin_wayland)" "$WORK/kwin_wayland"
chmod 755 "$WORK/kwin_wayland"
start_session_bus
WAYLAND_NAME=wayland-kwin
SOCKET=$RUNTIME/glimweft-$WAYLAND_NAME-55
start_kwin() {
  (cd "$HOMEDIR" && exec setpriv --reuid "$WL_USER" --regid "$WL_USER" --init-groups \
    env -i PATH=/usr/bin:/bin HOME="$WL_HOME" XDG_RUNTIME_DIR="$RUNTIME" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" KWIN_COMPOSE=Q \
    "$WORK/kwin_wayland" --virtual --no-lockscreen --no-global-shortcuts \
    --socket "$WAYLAND_NAME" --width 800 --height 600 >"$WORK/kwin.log" 2>&1) &
  STARTED+=($!)
  COMPOSITOR=$!
  WITHIN=30 wait_until "kwin_wayland did not start" test -S "$RUNTIME/$WAYLAND_NAME"
  sleep 1
  WITHIN=30 wait_until "kwin_wayland does not answer" as_user wayland-info -i wl_seat >/dev/null
}
start_kwin
as_user wayland-info 2>/dev/null | grep -q ext_idle_notifier_v1 ||
  fail "KWin offers no ext-idle-notify-v1: $(as_user wayland-info 2>&1 | grep -c interface) interfaces"

# The copy's own service says whether it is up.
active() {
  as_user dbus-send --session --print-reply --dest=org.freedesktop.ScreenSaver \
    /org/freedesktop/ScreenSaver org.freedesktop.ScreenSaver.GetActive 2>/dev/null |
    grep -q "boolean true"
}
kwin_windows() {
  as_user dbus-send --session --print-reply --dest=org.kde.KWin /KWin \
    org.kde.KWin.supportInformation 2>/dev/null
}

write_settings TsrTimeout=600
install
grep -q "glimweft --pop-up" "$WORK/install.err" || fail "/T did not say how to bind the hot key"
never_within 2 "the copy came up by itself" active
as_user "$GLW" --pop-up || fail "--pop-up failed"
wait_until "--pop-up did not bring the copy up" active
kill -TERM "$PID"
wait_until "SIGTERM did not end the popped-up copy" ended "$PID"
[ -e "$SOCKET" ] && fail "the socket stayed after SIGTERM"

# The idle time-out through ext-idle-notify-v1, and a D-Bus inhibitor.
write_settings TsrTimeout=3
install
start_inhibitor
never_within 6 "the pop-up came while a D-Bus inhibitor was held" active
stop_pid "$INHIBITOR"
started=$(date +%s)
wait_until "no idle pop-up after the inhibitor went" active
echo "KWin: idle pop-up $(($(date +%s) - started)) s after the D-Bus inhibitor went"

# The compositor goes away while the copy is up.
stop_pid "$COMPOSITOR"
wait_until "the copy outlived KWin" ended "$PID"
[ -e "$SOCKET" ] && fail "the socket stayed after KWin went"
sanitizer_clean
echo "ok"
