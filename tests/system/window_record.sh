# --record in a window, on the real clock: frames at the asked rate while the
# pattern draws (into the recording's hidden new file), and SIGTERM (ending
# through the normal path) puts a complete GIF in place. The recording keeps
# the screen's own pixels: the text screen, shown at 4:3 in the window, is
# recorded at 640 x 400.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3 identify
start_x

write_settings PatternNumber=7
start_program --record "$WORK/r.gif" --record-fps 20
frames=0
for _ in $(seq 300); do
  growing=$(find "$WORK" -maxdepth 1 -name '.r.gif.tmp-*' | head -n 1)
  [ -n "$growing" ] && frames=$(identify "$growing" 2>/dev/null | wc -l)
  [ "$frames" -ge 10 ] && break
  sleep 0.1
done
[ "$frames" -ge 10 ] || fail "only $frames frames after 30 s"
[ -e "$WORK/r.gif" ] && fail "r.gif is there before the recording is complete"
kill -TERM "$GLW_PID"
wait_program
[ -z "$(find "$WORK" -maxdepth 1 -name '.r.gif.tmp-*')" ] || fail "the hidden new file is left"
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
identify "$WORK/r.gif" >"$WORK/frames.txt" 2>"$WORK/identify.txt" ||
  fail "the GIF does not decode: $(cat "$WORK/identify.txt")"
[ -s "$WORK/identify.txt" ] && fail "the GIF decodes with complaints: $(cat "$WORK/identify.txt")"
[ "$(wc -l <"$WORK/frames.txt")" -ge 10 ] || fail "fewer frames at the end than before"
grep -q "640x480 640x480+0+0" "$WORK/frames.txt" || fail "no full first frame: $(head -n 2 "$WORK/frames.txt")"
# Frames of a real clock: each 5 centiseconds, or a multiple where a turn was late.
delays=$(identify -format "%T\n" "$WORK/r.gif" | sort -n | uniq -c | sort -rn | head -n 1)
[ "$(awk '{print $2}' <<<"$delays")" = 5 ] || fail "the usual delay is not 5 cs: $delays"

start_program /B --record "$WORK/text.gif"
sleep 1
[ "$(xdotool getwindowgeometry "$WINDOW_ID" | sed -n 's/.*Geometry: //p')" = 1280x960 ] ||
  fail "the text screen's window is not 4:3"
kill -TERM "$GLW_PID"
wait_program
[ "$STATUS" = 0 ] || fail "text screen: exit status $STATUS"
identify "$WORK/text.gif" | head -n 1 | grep -q "640x400 640x400+0+0" ||
  fail "the text screen is not recorded at its own size: $(identify "$WORK/text.gif" | head -n 1)"
echo "PASS"
