# Closing the window, another client destroying it (xdotool windowclose) or
# SIGTERM ends the run through its normal path: the settings are saved and
# the exit status is 0.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3
start_x

for how in close destroy SIGTERM; do
  write_settings ColorRange=15
  start_program
  type_keys F4
  sleep 0.5
  case $how in
    close) close_window ;;
    destroy) xdotool windowclose "$WINDOW_ID" ;;
    SIGTERM) kill -TERM "$GLW_PID" ;;
  esac
  wait_program
  [ "$STATUS" = 0 ] || fail "$how: exit status $STATUS"
  [ "$(settings_field 22)" = 7 ] || fail "$how: ColorRange $(settings_field 22) was not saved"
done
echo "PASS"
