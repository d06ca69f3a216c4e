#!/bin/bash
# Dialogs in the terminal: setup mode shows the settings form and then the
# options menu, each a full framed page in the menu colours; Esc twice
# leaves them, the run draws, and a key gives the shell back.
source "$(dirname "$0")/terminal_lib.bash"
glw_write_settings
glw_start_shell 80 25

glw_run --terminal /S
glw_wait_for "Number of seconds for TSR timeout" || fail "no settings form"
tmx capture-pane -p | head -1 | grep -qx "╔═*╗" || fail "the form has no frame on row 1"
tmx capture-pane -p | sed -n 24p | grep -qx "╚═*╝" || fail "the form's frame does not end on row 24"
tmx send-keys Escape
glw_wait_for "GLIMWEFT(tm) OPTIONS MENU" || fail "no options menu"
tmx capture-pane -p | sed -n 2p | grep -qF "║ GLIMWEFT(tm) 2.1c ║" || fail "menu header"
tmx capture-pane -p | grep -qF "A - Choose Pattern" || fail "no first menu item"
# LtYellow on Blue, in the terminal's own colour numbers.
[ "$(glw_cells color 5 3)" = "11 4 " ] || fail "menu colours: $(glw_cells color 5 3)"
tmx send-keys Escape
gone=0
for i in $(seq 100); do
  tmx capture-pane -p | grep -qF "OPTIONS MENU" || { gone=1; break; }
  sleep 0.1
done
[ $gone = 1 ] || fail "the options menu stays after Esc"
glw_wait_for "GLIMWEFT(tm) 2.1c" || fail "no banner after the menu"
sleep 0.3  # a key straight after Esc would read as Alt with that key
tmx send-keys q
glw_expect_shell_back 0
echo "ok"
