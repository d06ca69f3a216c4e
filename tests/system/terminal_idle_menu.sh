#!/bin/bash
# A menu waiting for a key sleeps in the terminal too: the settings form
# (its field blinks five times a second) and the options menu (its clock
# turns once a second) wake the program a few times a second, not once a
# frame to look for the terminal's signals. Counted as the times the
# process went to sleep (its voluntary context switches).
source "$(dirname "$0")/terminal_lib.bash"

sleeps() {
  awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"
}

check_sleeps() {
  local what=$1 pid=$2 before after
  sleep 0.5
  before=$(sleeps "$pid")
  sleep 3
  after=$(sleeps "$pid")
  echo "$what: $((after - before)) sleeps in 3 s"
  ((after - before <= 45)) || fail "$what woke $((after - before)) times in 3 s (at most 45)"
}

glw_write_settings
glw_start_shell 80 25
tmx send-keys "exec '$GLW_BIN' --terminal /S" Enter
glw_wait_for "RESIDENT TIME-OUT" || fail "no settings form"
pid=$(tmx display-message -p '#{pane_pid}')
check_sleeps "the settings form" "$pid"
tmx send-keys Escape
glw_wait_for "OPTIONS MENU" || fail "no options menu"
check_sleeps "the options menu" "$pid"
echo "PASS"
