#!/bin/bash
# While a pattern draws in the window or full screen, the pointer ends the
# run as a key that is no short-cut does (status 0): moved more than a few
# pixels, a button or the wheel. A pointer that rests while the window goes
# full screen and back, a twitch of a few pixels, and anything the pointer
# does in a menu leave the run going; --keys-only leaves every pointer
# event alone.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3
start_x
write_settings PatternNumber=2

running() { kill -0 "$GLW_PID" 2>/dev/null; }
# Starts a run with the pointer resting in the middle of the screen, and
# lets its pattern draw for a moment.
start_run() {
  xdotool mousemove 800 600
  start_program "$@"
  sleep 1
  running || fail "$CASE: the run ended before the pointer did anything"
}
still_running() {
  sleep 1
  running || fail "$CASE: the run ended after $1"
}
ended_by() {
  wait_program
  [ "$STATUS" = 0 ] || fail "$CASE: $1 ended the run with status $STATUS"
  echo "$CASE: $1 ended the run"
}

CASE="window, motion"
start_run
xdotool mousemove 804 603
still_running "a move of a few pixels"
xdotool mousemove 840 600
ended_by "a move of 40 pixels"

CASE="window, button"
start_run
xdotool click 1
ended_by "button 1"

CASE="window, wheel"
start_run
xdotool click 5
ended_by "the wheel"

CASE="full screen, motion"
start_run --fullscreen
xdotool mousemove 800 640
ended_by "a move of 40 pixels"

CASE="Alt-Enter"
start_run
type_keys alt+Return
sleep 0.5
type_keys alt+Return
still_running "full screen and back with the pointer resting"
type_keys q
ended_by "q"

CASE="menu"
start_run
type_keys F1
sleep 0.5
xdotool mousemove 400 300 click 1
still_running "the pointer in the options menu"
type_keys Escape
sleep 1
running || fail "$CASE: leaving the menu ended the run"
xdotool mousemove 800 600
ended_by "a move of the pointer after the menu"

CASE="--keys-only"
start_run --keys-only
xdotool mousemove 200 200 click 1 click 5
still_running "the pointer with --keys-only"
type_keys q
ended_by "q"
echo "PASS"
