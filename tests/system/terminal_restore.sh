#!/bin/bash
# Every way out gives the terminal back: a key (Esc included), the quit
# signals, the fatal signals with their usual status; a stop gives it back
# until the program is continued, which draws the screen again.
source "$(dirname "$0")/terminal_lib.bash"
glw_write_settings
glw_start_shell 80 25

run_until_banner() {
  glw_run --terminal /MONTYPE=3
  glw_wait_for "GLIMWEFT(tm) 2.1c" || fail "no banner"
  pid=$(glw_pid) || fail "no process id"
}

run_until_banner
tmx send-keys x
glw_expect_shell_back 0

run_until_banner
tmx send-keys Escape
glw_expect_shell_back 0

for signal in TERM INT HUP QUIT; do
  run_until_banner
  kill -$signal "$pid"
  glw_expect_shell_back 0
done

for signal in SEGV:139 ABRT:134; do
  run_until_banner
  kill -${signal%:*} "$pid"
  glw_expect_shell_back ${signal#*:}
done

# Stopped: the shell has the terminal; continued: the whole screen again.
run_until_banner
kill -TSTP "$pid"
glw_expect_shell_back 148
tmx send-keys "clear; fg" Enter
glw_wait_format '#{alternate_on}' 1 || fail "not back in the alternate screen"
glw_wait_format '#{keypad_cursor_flag}' 1 || fail "keypad mode not taken again"
ok=0
for i in $(seq 100); do
  glw_cells pattern 1 22 "▒" 4 >/dev/null 2>&1 && ok=1 && break
  sleep 0.1
done
[ $ok = 1 ] || fail "not redrawn when continued: $(glw_cells pattern 1 22 "▒" 4 2>&1)"
tmx send-keys q
glw_wait_format '#{alternate_on}' 0 || fail "did not end after continuing"
tmx send-keys "echo glw-status=\$?" Enter
glw_expect_shell_back 0
echo "terminal restore: ok"
