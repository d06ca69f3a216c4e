#!/usr/bin/env bash
# xscreensaver, the real daemon, runs the installed glimweft as its only
# hack: on an X server split into two monitors of different sizes,
# xscreensaver-command -activate starts one copy per monitor, each drawing
# its picture letterboxed in its monitor (screenshot), with the settings of
# the user's configuration folder, which hack mode reads by itself, the two
# pictures different; -deactivate ends both copies.
# xscreensaver refuses to run hacks as root: it runs as a throwaway user.
source "$(dirname "$0")/saver_lib.bash" "$@"
need xscreensaver xscreensaver-command
make_user
install_prefix
start_monitors 1000 1400 700

# The user's settings: Random Spots, in the folder the entry names.
spots_settings_in "$SAVER_HOME/.config/glimweft"
cp "$SAVER_HOME/.config/glimweft/GLWSETUP.BIN" "$WORK/settings.before"
cat >"$SAVER_HOME/.xscreensaver" <<EOF
mode:		one
selected:	0
timeout:	0:30:00
lock:		False
splash:		False
fade:		False
unfade:		False
programs:	"GLIMWEFT" $PREFIX/bin/glimweft -root \\n\\

EOF
chown -R "$SAVER_USER:" "$SAVER_HOME"

as_user xscreensaver -no-splash -verbose >"$WORK/xscreensaver.log" 2>&1 &
STARTED+=($!)
for i in $(seq 100); do
  as_user xscreensaver-command -time >/dev/null 2>&1 && break
  sleep 0.2
done
as_user xscreensaver-command -activate >/dev/null || fail "xscreensaver-command -activate failed"
wait_copies 2
echo "xscreensaver started copies ${PIDS[*]}"
for pid in "${PIDS[@]}"; do
  [[ -z $(pgrep -P "$pid") ]] || fail "copy $pid has a child process"
done
wait_for_pictures "${MONITORS[@]}" || fail "the pictures are not where they belong"
# Started in the same second, each copy draws a picture of its own.
pictures_differ "$WORK/shot.ppm" "${MONITORS[@]}"

as_user xscreensaver-command -deactivate >/dev/null || fail "xscreensaver-command -deactivate failed"
secs=$(seconds_until_gone "${PIDS[@]}")
for pid in "${PIDS[@]}"; do
  running "$pid" && fail "copy $pid still runs after -deactivate"
done
echo "xscreensaver-command -deactivate: both copies ended $secs s after it returned"
grep -E "DEACTIVATE|unblanking|killing pid|exited|killed" "$WORK/xscreensaver.log"
if grep "(glimweft) exited abnormally" "$WORK/xscreensaver.log"; then
  fail "xscreensaver saw a copy exit abnormally"
fi
cmp -s "$WORK/settings.before" "$SAVER_HOME/.config/glimweft/GLWSETUP.BIN" ||
  fail "the settings file was changed"
[[ $(ls -A "$SAVER_HOME/.config/glimweft") == GLWSETUP.BIN ]] ||
  fail "files left in the settings folder: $(ls -A "$SAVER_HOME/.config/glimweft")"
grep -q "glimweft" "$WORK/xscreensaver.log" || fail "xscreensaver did not name the hack"
if grep -i "glimweft(tm)\|glimweft:" "$WORK/xscreensaver.log"; then
  fail "the copies wrote error lines"
fi
echo "xscreensaver: ok"
