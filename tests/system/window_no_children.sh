#!/bin/bash
# A window run starts nothing that outlives it or runs beside it: no
# dbus-daemon autolaunched for the display, no child process at all.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR
start_x
write_settings

# The run's environment carries a mark of its own, which whatever it starts
# inherits (an autolaunched dbus-daemon too). The display's name would not
# do: tests running beside this one reuse display numbers, and a process of
# theirs may still carry this one's from an X server that has gone.
export GLW_NO_CHILDREN_RUN=$$.$RANDOM

# Processes other than the X server that carry the run's mark.
started_by_the_run() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "${proc#/proc/}" = "$XVFB_PID" ] && continue
    tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qx "GLW_NO_CHILDREN_RUN=$GLW_NO_CHILDREN_RUN" &&
      echo "${proc#/proc/} $(tr '\0' ' ' 2>/dev/null <"$proc/cmdline")"
  done
}

start_program
type_keys Next  # a tone too: already at the top speed
sleep 1
children=$(ps -o pid=,args= --ppid "$GLW_PID")
type_keys q
wait_program
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
[ -z "$children" ] || fail "child processes during the run: $children"
left=$(started_by_the_run | grep -v -e xdotool -e python3)
if [ -n "$left" ]; then
  # Stop what the run left behind, by its id, before failing.
  for pid in $(echo "$left" | cut -d' ' -f1); do kill "$pid" 2>/dev/null; done
  fail "left behind: $left"
fi
echo "PASS"
