#!/bin/bash
# The text screen in a terminal of any size from 40 x 12: a smaller terminal
# shows its top left part (80 x 24, the usual default, loses only the empty
# last row), a larger one shows it centred on black; below 40 x 12 the
# program says so with one line and status 2, the terminal untouched. While
# a pattern draws the terminal's cursor is hidden, and it is back at the
# end. A resize during a run redraws the whole screen in what fits.
source "$(dirname "$0")/terminal_lib.bash"
glw_write_settings

for size in "39 12" "40 11"; do
  set -- $size
  glw_start_shell "$1" "$2"
  tmx send-keys "clear; echo before-run" Enter
  glw_wait_for before-run || fail "no shell"
  glw_run --terminal
  glw_wait_for "glw-status=2" || fail "no status 2 in $1 x $2"
  tmx capture-pane -p -J | grep -qxF \
    "GLIMWEFT(tm) needs a terminal of at least 40 x 12; this one is $1 x $2." ||
    fail "no size message for $1 x $2"
  [ "$(tmx display -p '#{alternate_on}')" = 0 ] || fail "alternate screen entered"
  glw_expect_shell_back 2
  tmx kill-server 2>/dev/null
done

# Random Spots (pattern 2 of the settings) in the colour display's menu
# colours: blanks and its character on blue (terminal colour 4).
#   WIDTH HEIGHT  FIRST LAST  LEFT  BANNER_ROW  ABOVE
# the terminal's rows FIRST to LAST hold the pattern, the screen's first
# column is LEFT + 1, the banner stands on BANNER_ROW (0: cut off), and the
# rows 1 to ABOVE (0: none) are black. A 28-row terminal makes a screen of
# 28 rows, a 60-row one a screen of 50, the most there is.
while read -r width height first last left banner above; do
  glw_start_shell "$width" "$height"
  glw_run --terminal /MONTYPE=3
  glw_cells_soon pattern "$first" "$last" "▒" 4 "$left" ||
    fail "$width x $height: no pattern in rows $first to $last from column $((left + 1))"
  if [ "$banner" != 0 ]; then
    glw_cells text "$banner" | grep -qE "GLIMWEFT\(tm\) 2\.1c|F1 Options" ||
      fail "$width x $height: no banner on row $banner"
  fi
  if [ "$above" != 0 ]; then
    glw_cells black 1 "$above" || fail "$width x $height: not black above the screen"
    glw_cells black $((height - above + 1)) "$height" ||
      fail "$width x $height: not black below the screen"
  fi
  [ "$(tmx display -p '#{cursor_flag}')" = 0 ] || fail "$width x $height: cursor shown over the pattern"
  tmx send-keys q
  glw_expect_shell_back 0
  tmx kill-server 2>/dev/null
done <<'SIZES'
80 24 1 21 0 23 0
40 12 1 12 0 0 0
120 28 1 24 20 26 0
100 60 6 52 10 53 5
SIZES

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
# Grown beyond the screen: centred.
tmx resize-window -x 90 -y 25
glw_cells_soon pattern 1 21 "▒" 4 5 || fail "not centred after growing"
tmx send-keys q
glw_expect_shell_back 0
echo "terminal size: ok"
