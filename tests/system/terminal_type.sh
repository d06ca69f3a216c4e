#!/bin/bash
# A terminal that cannot place the cursor (TERM=dumb and the like) is
# refused like a too-small one: one line, status 2, nothing sent to it; an
# unset TERM is named as the problem.
source "$(dirname "$0")/terminal_lib.bash"
glw_write_settings
glw_start_shell 80 25

check_refused() {
  local what=$1 message=$2
  glw_wait_for "glw-status=2" || fail "$what: no status 2"
  tmx capture-pane -p -J | grep -qxF "$message" || fail "$what: no line \"$message\""
  [ "$(tmx display -p '#{alternate_on}')" = 0 ] || fail "$what: alternate screen entered"
  glw_expect_shell_back 2
}

for type in dumb glasstty; do
  infocmp "$type" >/dev/null 2>&1 || continue
  glw_fresh_pane
  glw_run TERM=$type --terminal
  check_refused "TERM=$type" "GLIMWEFT(tm) needs a terminal that can place the cursor; \"$type\" cannot."
done

glw_fresh_pane
tmx send-keys "clear; env -u TERM $GLW_BIN --terminal; echo glw-status=\$?" Enter
check_refused "TERM unset" "GLIMWEFT(tm) needs to know the terminal's type, and TERM is not set."
glw_fresh_pane
glw_run TERM= --terminal
check_refused "TERM empty" "GLIMWEFT(tm) needs to know the terminal's type, and TERM is not set."
echo "terminal type: ok"
