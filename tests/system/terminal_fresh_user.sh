#!/bin/bash
# A fresh user in the usual 80 x 24 terminal (a tmux pane) runs
# `glimweft --terminal` in their home: the first start's settings form shows
# whole, Enter keeps its time-out, and the pattern draws (Blew Pie in the
# default menu colours, the banner on row 23, no cursor over it); a key
# ends it, the shell is back as it was and the settings file is made. As
# root the user is a throwaway account made and removed here, with the
# program copied where it can read it; otherwise it is this user with a
# home of nothing but a fresh directory.
source "$(dirname "$0")/terminal_lib.bash"
source "$(dirname "$0")/throwaway_user.bash"

BIN_DIR=$(mktemp -d "${TMPDIR:-/tmp}/glw-fresh-bin.XXXXXX")
chmod 755 "$BIN_DIR"
copy_program "$GLW_BIN" "$BIN_DIR" || { echo "FAIL: cannot copy the program"; exit 1; }
FRESH_USER=
cleanup() {
  glw_cleanup
  remove_throwaways
  rm -rf "$BIN_DIR"
}
trap cleanup EXIT

if [ "$(id -u)" = 0 ]; then
  for tool in useradd userdel setpriv; do
    command -v "$tool" >/dev/null || glw_skip "$tool is missing"
  done
  FRESH_USER=glwf$$
  make_throwaway_user "$FRESH_USER" -m -s /bin/bash || { FRESH_USER=; fail "useradd failed"; }
  FRESH_HOME=$(throwaway_home "$FRESH_USER")
  BECOME="setpriv --reuid $FRESH_USER --regid $FRESH_USER --init-groups"
else
  FRESH_HOME=$GLW_DIR/home
  mkdir "$FRESH_HOME"
  BECOME=
fi

# The pane: the user's own shell in their home, with nothing of ours in its
# environment but the terminal's type and a UTF-8 locale.
GLW_SOCKET="glw-$$-$RANDOM-fresh"
GLW_SOCKETS+=("$GLW_SOCKET")
tmx new-session -d -x 80 -y 24 -c "$FRESH_HOME" \
  "$BECOME env -i PATH=$BIN_DIR:/usr/bin:/bin HOME=$FRESH_HOME TERM=\"\$TERM\" LANG=C.UTF-8 PS1='fresh\$ ' bash --norc --noprofile" ||
  fail "tmux cannot start"
glw_wait_for 'fresh$' || fail "no shell prompt"
[ "$(tmx display -p '#{pane_width}x#{pane_height}')" = 80x24 ] || fail "the pane is not 80 x 24"

tmx send-keys "clear; glimweft --terminal; echo glw-status=\$?" Enter
glw_wait_for "RESIDENT TIME-OUT" || fail "no settings form at the first start"
glw_cells text 6 | grep -qF "Number of seconds for TSR timeout" || fail "no time-out field on row 6"
glw_cells text 22 | grep -qF "Press ESC when done." || fail "no help line on row 22"
glw_cells text 24 | grep -qF "╚" || fail "the form's frame is not whole"
tmx send-keys Enter
glw_cells_soon pattern 1 21 "░▒▓█" 4 || fail "no pattern after the form"
glw_cells text 23 | grep -qE "GLIMWEFT\(tm\) 2\.1c|F1 Options" || fail "no banner on row 23"
[ "$(tmx display -p '#{cursor_flag}')" = 0 ] || fail "the cursor shows over the pattern"
tmx send-keys q
glw_expect_shell_back 0
[ "$(stat -c %s "$FRESH_HOME/GLWSETUP.BIN" 2>/dev/null)" = 274 ] || fail "no settings file was made"
if [ -n "$FRESH_USER" ]; then
  [ "$(stat -c %U "$FRESH_HOME/GLWSETUP.BIN")" = "$FRESH_USER" ] || fail "the settings file is not the user's"
fi
echo "terminal fresh user: ok"
