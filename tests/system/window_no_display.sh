# With no display, --window says so in one line and ends with status 2.
GLW=${1:?}
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$GLW" --window 2>&1 >/dev/null)
status=$?
[ "$status" = 2 ] || { echo "FAIL: status $status"; exit 1; }
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || { echo "FAIL: not one line: $err"; exit 1; }
case "$err" in
  *display*) ;;
  *) echo "FAIL: the message does not name the display: $err"; exit 1 ;;
esac
echo "PASS"
