#!/bin/bash
# The terminal display draws the text screen: the start-up banner and a text
# pattern's cells with their characters and colours, on 25 rows and on a
# taller, wider terminal, which gets 40 rows centred between black columns,
# and on a terminal of 8 colours, where bright foregrounds are bold.
source "$(dirname "$0")/terminal_lib.bash"
glw_write_settings

# 80 x 25, the display type given.
glw_start_shell 80 25
glw_run --terminal /MONTYPE=3
glw_wait_for "GLIMWEFT(tm) 2.1c" || fail "no banner"
glw_cells text 23 | grep -qF "GLIMWEFT(tm) 2.1c" || fail "banner not on row 23"
col=$(($(glw_cells text 23 | grep -bo "GLIMWEFT" | cut -d: -f1) + 1))
# LtYellow on Blue: terminal colours 11 on 4.
[ "$(glw_cells color 23 "$col")" = "11 4 " ] || fail "banner colours: $(glw_cells color 23 "$col")"
ok=0
for i in $(seq 100); do
  glw_cells pattern 1 22 "▒" 4 >/dev/null 2>&1 && ok=1 && break
  sleep 0.1
done
[ $ok = 1 ] || fail "pattern cells: $(glw_cells pattern 1 22 "▒" 4 2>&1)"
tmx send-keys q
glw_expect_shell_back 0
tmx kill-server 2>/dev/null

# A taller, wider terminal, the display type detected: 40 rows.
glw_start_shell 100 40
glw_run --terminal
glw_wait_for "GLIMWEFT(tm) 2.1c" || fail "no banner on 40 rows"
glw_cells text 38 | grep -qF "GLIMWEFT(tm) 2.1c" || fail "banner not on row 38"
[ "$(glw_cells text 38 | grep -bo "GLIMWEFT" | cut -d: -f1)" = $((10 + col - 1)) ] ||
  fail "banner not centred: $(glw_cells text 38)"
glw_cells_soon pattern 1 37 "▒" 4 10 || fail "pattern cells on 40 rows"
# Ctrl-C is a key like any other: it ends the run.
tmx send-keys C-c
glw_expect_shell_back 0

# Eight colours: LtYellow is bold yellow.
if infocmp screen >/dev/null 2>&1; then
  tmx kill-server 2>/dev/null
  glw_start_shell 80 25
  glw_run TERM=screen --terminal
  glw_wait_for "GLIMWEFT(tm) 2.1c" || fail "no banner with 8 colours"
  [ "$(glw_cells color 23 "$col")" = "3 4 bold" ] ||
    fail "banner colours with 8 colours: $(glw_cells color 23 "$col")"
  tmx send-keys q
  glw_expect_shell_back 0
fi
echo "terminal drawing: ok"
