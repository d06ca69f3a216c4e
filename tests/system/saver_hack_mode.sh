#!/usr/bin/env bash
# Hack mode against a window of its own making (a plain black window that
# stands for a saver's): a missing window is a usage error; the picture
# follows the window's size (whole scales letterboxed, shrunk and never
# cropped when small); SIGUSR1 wipes;
# SIGTERM, SIGINT and SIGHUP end it quietly as killed by that signal, the
# window's destruction and the X server going away with status 0; it makes
# no window and no child process, and a bad settings file is left as it was.
source "$(dirname "$0")/saver_lib.bash" "$@"
need xwininfo
python3 -c "import tkinter" 2>/dev/null || { echo "SKIP: python3-tk is missing"; exit 77; }
XVFB_SCREEN=1600x1200x24 XVFB_ARGS=-br start_x

# A window that does not exist is the caller's mistake: one line, status 2.
"$GLW" -window-id 0x7fffffe 2>"$WORK/err.txt"
status=$?
[[ $status == 2 && $(wc -l <"$WORK/err.txt") == 1 ]] &&
  grep -q ": there is no window 0x7fffffe$" "$WORK/err.txt" ||
  fail "a missing window gave status $status"

# Settings folders: Random Spots (which spreads over the whole picture in
# seconds) for the pictures, and a damaged file (which must stay as it is:
# the defaults are drawn). The run directory must stay empty.
spots_settings_in "$WORK/spots"
mkdir -p "$WORK/damaged" "$WORK/run"
head -c 100 /dev/urandom >"$WORK/damaged/GLWSETUP.BIN"
cp "$WORK/damaged/GLWSETUP.BIN" "$WORK/bad.before"
SETTINGS=$WORK/spots

# The stand-in window; its id lands in WINDOW.
open_window() {
  mkfifo "$WORK/window.in.$1"
  python3 "$HERE/saver_window.py" "$2" "$3" <"$WORK/window.in.$1" >"$WORK/window.out.$1" &
  STARTED+=($!)
  exec 7>"$WORK/window.in.$1"
  for i in $(seq 100); do
    WINDOW=$(head -n 1 "$WORK/window.out.$1" 2>/dev/null)
    [ -n "$WINDOW" ] && return 0
    sleep 0.1
  done
  fail "the stand-in window did not open"
}
resize_window() {
  echo "size $1 $2" >&7
  for i in $(seq 100); do
    grep -qx "size $1 $2" "$WORK/window.out.$3" && return 0
    sleep 0.1
  done
  fail "the stand-in window did not become $1 x $2"
}

# Starts a copy on the window the way the callers do: $1 says which form.
start_copy() {
  local form=$1
  shift
  case $form in
    variable) (cd "$WORK/run" && XSCREENSAVER_WINDOW=$WINDOW exec "$GLW" -root --settings-dir "$SETTINGS" 2>"$WORK/err.txt") & ;;
    option) (cd "$WORK/run" && exec "$GLW" -window-id "$((WINDOW))" --settings-dir "$SETTINGS" "$@" 2>"$WORK/err.txt") & ;;
  esac
  GLW_PID=$!
}

# Ends the copy the given way and expects nothing on stderr and the status
# a saver's caller looks for: killed by the signal it sent (128 + its
# number, as the shell reports it), else 0.
end_copy_by() {
  local how=$1 status wanted=0
  case $how in
    TERM | INT | HUP) kill -"$how" "$GLW_PID"; wanted=$((128 + $(kill -l "$how"))) ;;
    destroy) echo quit >&7 ;;
    server) stop_pid "$XVFB_PID"; XVFB_PID= ;;
  esac
  for i in $(seq 100); do running "$GLW_PID" || break; sleep 0.1; done
  running "$GLW_PID" && fail "$how: the copy still runs"
  wait "$GLW_PID"
  status=$?
  GLW_PID=
  [ "$status" = "$wanted" ] || fail "$how: exit status $status, wanted $wanted"
  [ -s "$WORK/err.txt" ] && fail "$how: error lines: $(cat "$WORK/err.txt")"
  echo "$how: ended with status $status, nothing on stderr"
}

children_of_root() { xwininfo -root -children | grep -c '^ *0x'; }

# Sizes: whole scales letterboxed, then a small window shrinks the picture.
open_window 1 1000 700
windows_before=$(children_of_root)
start_copy variable
wait_for_pictures 1000x700+0+0 || fail "no letterboxed picture in 1000 x 700"
[[ $(children_of_root) == "$windows_before" ]] || fail "the copy made a window of its own"
[[ -z $(pgrep -P "$GLW_PID") ]] || fail "the copy has a child process"
resize_window 1300 1000 1
wait_for_pictures 1300x1000+0+0 || fail "the picture did not follow the window to 1300 x 1000"
resize_window 320 200 1
wait_for_pictures 320x200+0+0 || fail "no shrunk picture in 320 x 200"
end_copy_by TERM

# SIGUSR1 wipes: soon after it the picture holds much less than before (a
# wipe is the only way it can lose what it drew).
# At a tenth of the usual pace the drawing after the wipe takes seconds to
# come back to half of what was there, however slow the screenshots are on
# a loaded machine.
resize_window 640 480 1
start_copy option --pace 25
wait_for_pictures 640x480+0+0 >/dev/null || fail "no picture in 640 x 480"
for i in $(seq 100); do
  import -window root -depth 8 "$WORK/before.ppm"
  before=$(python3 "$HERE/saver_picture.py" --lit "$WORK/before.ppm" 640x480+0+0)
  ((before >= 20000)) && break
  sleep 0.2
done
kill -USR1 "$GLW_PID"
for i in $(seq 30); do
  import -window root -depth 8 "$WORK/after.ppm"
  after=$(python3 "$HERE/saver_picture.py" --lit "$WORK/after.ppm" 640x480+0+0)
  ((after * 2 < before)) && break
  sleep 0.1
done
((after * 2 < before)) || fail "SIGUSR1 did not wipe: $before lit bytes before, $after after"
echo "SIGUSR1: $before lit bytes before, $after soon after"
running "$GLW_PID" || fail "SIGUSR1 ended the copy"
end_copy_by INT

SETTINGS=$WORK/damaged
for how in HUP destroy; do
  start_copy variable
  for i in $(seq 100); do
    import -window root -depth 8 "$WORK/shot.ppm"
    (($(python3 "$HERE/saver_picture.py" --lit "$WORK/shot.ppm" 640x480+0+0) > 0)) && break
    sleep 0.2
  done
  running "$GLW_PID" || fail "the copy with damaged settings ended early"
  end_copy_by "$how"
done

# The X server going away ends the copy as quietly, on the root window too.
(cd "$WORK/run" && exec "$GLW" --root --settings-dir "$WORK/spots" 2>"$WORK/err.txt") &
GLW_PID=$!
wait_for_pictures 1600x1200+0+0 >/dev/null || fail "no picture on the root window"
end_copy_by server

cmp -s "$WORK/bad.before" "$WORK/damaged/GLWSETUP.BIN" || fail "the damaged settings file was changed"
for dir in spots damaged; do
  [[ $(ls -A "$WORK/$dir") == GLWSETUP.BIN ]] || fail "files appeared: $(ls -A "$WORK/$dir")"
done
[[ -z $(ls -A "$WORK/run") ]] || fail "files appeared in the run directory: $(ls -A "$WORK/run")"
echo "hack mode: ok"
