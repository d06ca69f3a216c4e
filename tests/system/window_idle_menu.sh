#!/bin/bash
# A menu waiting for a key sleeps: the settings form (whose field blinks
# five times a second) and the options menu (whose clock turns once a
# second) each wake the program a few times a second, not at every
# hundredth of a second or on a fine polling grid. Counted as the times the
# process went to sleep (its voluntary context switches, every thread),
# which a machine's load does not change.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3
start_x
write_settings

# Sleeps of all the program's threads so far.
sleeps() {
  local task total=0
  for task in /proc/"$GLW_PID"/task/*; do
    total=$((total + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# At most 15 a second: the blinks or clock turns, the frames that show them
# and the replies the display sends back.
check_sleeps() {
  local what=$1 before after
  sleep 0.5
  before=$(sleeps)
  sleep 3
  after=$(sleeps)
  echo "$what: $((after - before)) sleeps in 3 s"
  ((after - before <= 45)) || fail "$what woke $((after - before)) times in 3 s (at most 45)"
}

start_program /S
check_sleeps "the settings form"
type_keys Escape
check_sleeps "the options menu"
type_keys Escape  # the saver runs
sleep 0.5
type_keys q
wait_program
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
echo "PASS"
