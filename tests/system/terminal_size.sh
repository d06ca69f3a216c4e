#!/bin/bash
# A terminal smaller than 80 x 25 gets one line and status 2, untouched; a
# resize during a run redraws the whole screen in what fits.
source "$(dirname "$0")/terminal_lib.bash"
glw_write_settings

for size in "79 25" "80 24"; do
  set -- $size
  glw_start_shell "$1" "$2"
  tmx send-keys "clear; echo before-run" Enter
  glw_wait_for before-run || fail "no shell"
  glw_run --terminal
  glw_wait_for "glw-status=2" || fail "no status 2 in $1 x $2"
  tmx capture-pane -p -J | grep -qxF \
    "GLIMWEFT(tm) needs a terminal of at least 80 x 25; this one is $1 x $2." ||
    fail "no size message for $1 x $2"
  [ "$(tmx display -p '#{alternate_on}')" = 0 ] || fail "alternate screen entered"
  glw_expect_shell_back 2
  tmx kill-server 2>/dev/null
done

# Shrunk, then grown back: every cell is drawn again, not only new ones.
glw_start_shell 80 25
glw_run --terminal /MONTYPE=3
glw_wait_for "GLIMWEFT(tm) 2.1c" || fail "no banner"
tmx resize-window -x 60 -y 15
sleep 1
tmx resize-window -x 80 -y 25
ok=0
for i in $(seq 100); do
  glw_cells pattern 1 22 "▒" 4 >/dev/null 2>&1 &&
    glw_cells text 23 | grep -qE "GLIMWEFT\(tm\) 2\.1c|F1" && ok=1 && break
  sleep 0.1
done
[ $ok = 1 ] || fail "not redrawn after the resize: $(glw_cells pattern 1 22 "▒" 4 2>&1)"
tmx send-keys q
glw_expect_shell_back 0
echo "terminal size: ok"
