# A display that answers but has every RandR output switched off (the
# screen made smaller than the output's only mode turns it off): --window
# and "/T" each say so in one line and end with status 2.
source "$(dirname "$0")/window_common.bash"
need Xvfb xrandr
XVFB_SCREEN=1600x600x24 start_x
xrandr --fb 800x600 2>/dev/null
xrandr --listmonitors | grep -q '^Monitors: 0$' || fail "xrandr left a monitor on"
write_settings TsrTimeout=600
export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
for args in "--window" "/T" "--window /T"; do
  # shellcheck disable=SC2086
  (cd "$WORK" && timeout 20 "$GLW" $args >"$WORK/out.txt" 2>"$WORK/err.txt")
  status=$?
  [ "$status" = 2 ] || fail "$args: status $status, wanted 2"
  [ "$(wc -l <"$WORK/err.txt")" = 1 ] || fail "$args: not one line on stderr"
  grep -q "no monitor switched on" "$WORK/err.txt" || fail "$args: $(cat "$WORK/err.txt")"
  echo "$args: $(cat "$WORK/err.txt")"
done
echo "PASS"
