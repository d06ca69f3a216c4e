#!/bin/bash
# Without a resident copy, on sway's headless back-end with two outputs: the
# README's swayidle recipe runs glimweft --fullscreen after the idle
# time-out, which covers both outputs (the picture on one, black on the
# other), takes the keyboard, and ends at a key with the desktop back and
# the settings file as it was.
source "$(dirname "$0")/wayland_common.bash" "$@"
need swayidle
start_sway 800x600 640x480
start_desktop
mkdir "$HOMEDIR/settings"
chown "$WL_USER:" "$HOMEDIR/settings"
write_settings TsrTimeout=600
mv "$HOMEDIR/GLWSETUP.BIN" "$HOMEDIR/settings/"

exec_as_user swayidle -w timeout 6 \
  "$GLW --fullscreen --settings-dir $HOMEDIR/settings 2>>$HOMEDIR/saver.err" \
  >"$WORK/swayidle.log" 2>&1 &
STARTED+=($!)
swayidle=$!
key a
wait_until "swayidle did not start the saver" eval '[ -n "$(copies)" ]'
saver=$(copies)
wait_until "the saver did not take the keyboard" has_keyboard
wait_until "the saver did not cover both outputs" covered
echo "the saver shows: $(outputs_show | tr '\n' ' ')"
key x
pressed=$(($(date +%s%N) / 1000000))
WITHIN=5 wait_until "a key did not end the saver" ended "$saver"
echo "the saver ended $(($(date +%s%N) / 1000000 - pressed)) ms after the key"
WITHIN=3 wait_until "the desktop did not come back" popped_down
stop_pid "$swayidle"
[ -s "$HOMEDIR/saver.err" ] && fail "the saver wrote: $(cat "$HOMEDIR/saver.err")"

(cd "$HOMEDIR" && exec_as_user timeout 60 "$GLW" --fullscreen --keys-only \
  --settings-dir "$HOMEDIR/settings" >"$WORK/keys-only.out" 2>&1) &
saver=$!
wait_until "--fullscreen --keys-only did not take the keyboard" has_keyboard
sleep 1
as_user $CLIENT_ENV "$WORK/client" move 60 40 && as_user $CLIENT_ENV "$WORK/client" click
sleep 1
has_keyboard || fail "the mouse ended a --keys-only run"
key x
WITHIN=5 wait_until "a key did not end the --keys-only run" ended "$saver"
sanitizer_clean
echo "ok"
