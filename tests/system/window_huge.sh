# A huge window (16000 x 16000, which an X server allows, whatever its
# screen) costs no buffer of its size: the picture stops at 8K a side
# (7680 pixels), centred, and what the window cost follows its size back
# down when it shrinks.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool
XVFB_SCREEN=1280x1024x24 start_x
write_settings
start_program
rss_mb() { echo $(($(awk '/^VmRSS/ {print $2}' "/proc/$GLW_PID/status") / 1024)); }
sized() { xdotool getwindowgeometry "$WINDOW_ID" | grep -q "Geometry: $1\$"; }
for size in "16000 16000" "1280 960"; do
  xdotool windowsize "$WINDOW_ID" $size
  wait_for "the window did not become ${size/ /x}" sized "${size/ /x}"
  sleep 2
  kill -0 "$GLW_PID" 2>/dev/null || fail "the program ended at ${size/ /x}"
  echo "${size/ /x}: $(rss_mb) MB resident"
  [ "$(rss_mb)" -lt 300 ] || fail "${size/ /x}: $(rss_mb) MB resident"
done
kill -TERM "$GLW_PID"
wait_program
echo "PASS"
