#!/bin/bash
# Which display a terminal is: colours make a colour text display, none a
# monochrome one; "/B" draws white on black; the graphics screen is refused
# with one line and status 2; "/?" writes its usage text for the shell.
source "$(dirname "$0")/terminal_lib.bash"
glw_write_settings
glw_start_shell 80 25

glw_run --terminal /MONTYPE=7
glw_wait_for "glw-status=2" || fail "no status 2 for MonitorType 7"
tmx capture-pane -p -J | grep -qxF \
  "GLIMWEFT(tm): MonitorType 7 needs a window for its graphics screen." ||
  fail "no message for MonitorType 7"
glw_expect_shell_back 2

glw_run --terminal /?
glw_wait_for "glw-status=0" || fail "no status 0 for /?"
for line in "Generates pseudo-random [ color ] patterns for screen saving." \
  "Usage: GLIMWEFT [ /S ] [ /T ] [ /B ]" \
  "Typical command to install GLIMWEFT(tm):  GLIMWEFT /S /T"; do
  tmx capture-pane -p | grep -qxF "$line" || fail "usage line missing: $line"
done
glw_expect_shell_back 0

banner_colors() {
  glw_wait_for "GLIMWEFT(tm) 2.1c" || fail "no banner ($1)"
  col=$(($(glw_cells text 23 | grep -bo "GLIMWEFT" | cut -d: -f1) + 1))
  glw_cells color 23 "$col"
}

# "/B": white on black, whatever the menu colours say.
glw_run --terminal /B
[ "$(banner_colors /B)" = "7 0 " ] || fail "/B banner colours: $(glw_cells color 23 "$col")"
ok=0
for i in $(seq 100); do
  glw_cells pattern 1 22 "▒" 0 >/dev/null 2>&1 && ok=1 && break
  sleep 0.1
done
[ $ok = 1 ] || fail "/B pattern cells: $(glw_cells pattern 1 22 "▒" 0 2>&1)"
tmx send-keys q
glw_expect_shell_back 0

# A terminal without colours: plain text in the terminal's own colours.
if infocmp vt100 >/dev/null 2>&1; then
  glw_run TERM=vt100 --terminal
  [ "$(banner_colors vt100)" = "-1 -1 " ] || fail "vt100 banner colours: $(glw_cells color 23 "$col")"
  tmx send-keys q
  glw_expect_shell_back 0
fi
echo "terminal display: ok"
