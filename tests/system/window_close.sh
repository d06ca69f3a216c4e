# Closing the window, or SIGTERM, ends the run through its normal path:
# the settings are saved and the exit status is 0.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3
start_x

write_settings ColorRange=15
start_program
type_keys F4
sleep 0.5
close_window
wait_program
[ "$STATUS" = 0 ] || fail "window close: exit status $STATUS"
[ "$(settings_field 22)" = 7 ] || fail "window close: ColorRange $(settings_field 22) was not saved"

write_settings ColorRange=15
start_program
type_keys F4
sleep 0.5
kill -TERM "$GLW_PID"
wait_program
[ "$STATUS" = 0 ] || fail "SIGTERM: exit status $STATUS"
[ "$(settings_field 22)" = 7 ] || fail "SIGTERM: ColorRange $(settings_field 22) was not saved"
echo "PASS"
