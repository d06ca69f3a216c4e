#!/bin/bash
# A window run starts nothing that outlives it or runs beside it: no
# dbus-daemon autolaunched for the display, no child process at all.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR
start_x
write_settings

# Processes other than the X server that were started for this display.
for_this_display() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "${proc#/proc/}" = "$XVFB_PID" ] && continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" &&
      echo "${proc#/proc/} $(tr '\0' ' ' <"$proc/cmdline")"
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
left=$(for_this_display | grep -v -e xdotool -e python3)
if [ -n "$left" ]; then
  # Stop what the run left behind, by its id, before failing.
  for pid in $(echo "$left" | cut -d' ' -f1); do kill "$pid" 2>/dev/null; done
  fail "left behind: $left"
fi
echo "PASS"
