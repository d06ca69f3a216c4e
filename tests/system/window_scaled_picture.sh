#!/bin/bash
# The whole picture in the window, pixel for pixel, at the whole scale the
# window allows: a still screen (the short-cut list) scaled up from a
# headless snapshot of it, centred on black. In full screen at three, four
# and nine times (where the server's fixed-point scaling drifts unless it is
# set up with care), on the text screen of /B at 4:3 (each line the
# snapshot's row under its centre: ImageMagick's -sample) and with square
# pixels, after another window covered part of it, after the window was
# shrunk below the picture's size and grown again, and on a 16-bit screen
# (with a little leeway: the screenshot reads 16-bit colours back a step
# off).
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3 import convert compare
python3 -c "import tkinter" 2>/dev/null || { echo "note: python3-tk is missing; skipping"; exit 77; }
write_settings CharacterIndex=1  # a drawing character that is not drawn at random

# An override-redirect window over part of the screen for a second, gone
# again: what it covered is exposed.
cover() {
  python3 - "$@" <<'PY'
import sys, time, tkinter
left, top, width, height = map(int, sys.argv[1:5])
root = tkinter.Tk()
root.overrideredirect(True)
root.configure(background="white")
root.geometry(f"{width}x{height}+{left}+{top}")
root.update()
time.sleep(1)
root.destroy()
PY
}

# shows REFERENCE FUZZ [CROP]: the window's shot is the reference scaled by
# the largest whole scale that fits and centred on black; CROP (WxH+X+Y, in
# the reference's pixels) compares only that part of it, for a window too
# large to compare whole; FUZZ is the colour difference allowed (percent).
shows() {
  local reference=$1 fuzz=$2 crop=${3:-}
  local geometry width height ref_w ref_h scale left top
  geometry=$(xdotool getwindowgeometry "$WINDOW_ID" 2>/dev/null | sed -n 's/.*Geometry: //p')
  width=${geometry%x*} height=${geometry#*x}
  ref_w=$(identify -format %w "$reference") ref_h=$(identify -format %h "$reference")
  local shown_h=$ref_h
  [ "$SQUARE" = 1 ] || [ "$ref_h" -ge $((ref_w * 3 / 4)) ] || shown_h=$((ref_w * 3 / 4))
  scale=$((width / ref_w < height / shown_h ? width / ref_w : height / shown_h))
  [ "$scale" -ge 1 ] || return 1
  if [ -n "$crop" ]; then
    [ "$shown_h" = "$ref_h" ] || fail "a crop of a stretched picture is not compared"
    local size=${crop%%+*} at=${crop#*+}
    local crop_w=${size%x*} crop_h=${size#*x} crop_x=${at%+*} crop_y=${at#*+}
    left=$(((width - ref_w * scale) / 2 + crop_x * scale))
    top=$(((height - ref_h * scale) / 2 + crop_y * scale))
    convert "$reference" -crop "$crop" +repage -filter point -scale "$((scale * 100))%" \
      "$WORK/expected.png" || return 1
    import -window "$WINDOW_ID" -crop "$((crop_w * scale))x$((crop_h * scale))+$left+$top" \
      +repage "$WORK/shot.png" 2>/dev/null || return 1
  else
    convert "$reference" -sample "$((ref_w * scale))x$((shown_h * scale))!" -background black \
      -gravity center -extent "${width}x$height" "$WORK/expected.png" || return 1
    import -window "$WINDOW_ID" "$WORK/shot.png" 2>/dev/null || return 1
  fi
  [ "$(compare -metric AE -fuzz "$fuzz%" "$WORK/shot.png" "$WORK/expected.png" null: 2>&1)" = 0 ]
}

# Waits (at most 30 s) until the window shows the picture (shows' arguments).
wait_shows() {
  local what=$1 deadline=$((SECONDS + 30))
  shift
  until shows "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$what (differing pixels: $(compare -metric AE \
      -fuzz "$2%" "$WORK/shot.png" "$WORK/expected.png" null: 2>&1))"
    sleep 0.2
  done
}

# check NAME SCREEN LIST-KEY ACTION FUZZ CROP -- PROGRAM-OPTIONS...: the
# short-cut list (the options menu's item LIST-KEY) shows exactly, and
# again after ACTION.
check() {
  local name=$1 screen=$2 key=$3 action=$4 fuzz=$5 crop=$6
  shift 7
  XVFB_SCREEN=$screen start_x
  mkdir -p "$WORK/$name"
  cp "$WORK/GLWSETUP.BIN" "$WORK/$name/"
  local tail=() option
  for option in "$@"; do [ "${option#--}" = "$option" ] && tail+=("$option"); done
  SQUARE=0
  [[ " $* " == *" --square-pixels "* ]] && SQUARE=1
  (cd "$WORK/$name" && "$GLW" --headless --keys "@1 F1 @2 $key @3 dump end" \
    --snapshot "$WORK/$name.png" "${tail[@]}") || fail "$name: headless reference failed"
  start_program "$@"
  type_keys F1
  sleep 0.5
  type_keys "$key"
  wait_shows "$name: the window does not show the picture" "$WORK/$name.png" "$fuzz" "$crop"
  if [ -n "$action" ]; then
    eval "$action"
    wait_shows "$name: after $action the window does not show the picture" \
      "$WORK/$name.png" "$fuzz" "$crop"
  fi
  kill -TERM "$GLW_PID"
  wait "$GLW_PID" 2>/dev/null
  GLW_PID=
  kill -TERM "$XVFB_PID" && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
  echo "$name: ok"
}

#     name        screen        key  action                                   fuzz crop
check three-times 2560x1600x24  H    "cover 300 200 1200 900"                 0    "" -- --fullscreen
check four-times  2600x2000x24  H    ""                                       0    "" -- --fullscreen
check nine-times  5760x4320x24  H    ""                                       0    "160x120+480+360" -- --fullscreen
check text-screen 1920x1440x24  F    ""                                       0    "" -- --fullscreen /B
check text-4-3x2  1600x1200x24  F    "cover 300 200 600 500"                  0    "" -- /B
check text-square 1920x1440x24  F    ""                                       0    "" -- --fullscreen /B --square-pixels
check shrunk      1920x1440x24  H    "xdotool windowsize \$WINDOW_ID 500 300; sleep 1; xdotool windowsize \$WINDOW_ID 1300 1000" \
  0 "" --
check 16-bit      1024x768x16   H    "cover 100 100 500 300"                  5    "" -- --fullscreen
echo "PASS"
