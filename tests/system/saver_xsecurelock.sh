#!/usr/bin/env bash
# xsecurelock, the real locker, with XSECURELOCK_SAVER set to the installed
# saver_glimweft: on an X server split into two monitors it runs one copy
# per monitor (through its saver_multiplex), each drawing its picture
# letterboxed in its monitor (screenshot) with the settings of the
# configuration folder, and the two pictures differ; SIGUSR1 (its "start afresh") keeps a copy drawing;
# SIGTERM to the locker ends both copies, and nothing is left running.
source "$(dirname "$0")/saver_lib.bash" "$@"
need xsecurelock
install_prefix
wrapper=$PREFIX/libexec/xsecurelock/saver_glimweft
[ -x "$wrapper" ] || fail "no installed $wrapper"
start_monitors 900 1300 640

# A home of the test's own: the wrapper reads ~/.config/glimweft.
export HOME=$WORK/home
unset XDG_CONFIG_HOME
spots_settings_in "$HOME/.config/glimweft"
cp "$HOME/.config/glimweft/GLWSETUP.BIN" "$WORK/settings.before"

XSECURELOCK_SAVER=$wrapper XSECURELOCK_NO_COMPOSITE=1 xsecurelock >"$WORK/xsecurelock.log" 2>&1 &
locker=$!
STARTED+=("$locker")
wait_copies 2
echo "xsecurelock started copies ${PIDS[*]}"
wait_for_pictures "${MONITORS[@]}" || fail "the pictures are not where they belong"
# Started in the same second, each copy draws a picture of its own.
pictures_differ "$WORK/shot.ppm" "${MONITORS[@]}"

# A fresh start: the copy wipes its picture and draws on.
kill -USR1 "${PIDS[0]}"
sleep 1
running "${PIDS[0]}" || fail "SIGUSR1 ended the copy"
wait_for_pictures "${MONITORS[@]}" >/dev/null || fail "no picture after SIGUSR1"

kill -TERM "$locker"
secs=$(seconds_until_gone "${PIDS[@]}" "$locker")
for pid in "${PIDS[@]}" "$locker"; do
  running "$pid" && fail "process $pid still runs after SIGTERM to xsecurelock"
done
wait "$locker" 2>/dev/null
echo "SIGTERM to xsecurelock: both copies ended after $secs s"
cmp -s "$WORK/settings.before" "$HOME/.config/glimweft/GLWSETUP.BIN" ||
  fail "the settings file was changed"
if grep -i "glimweft" "$WORK/xsecurelock.log"; then
  fail "the copies wrote error lines"
fi
echo "xsecurelock: ok"
