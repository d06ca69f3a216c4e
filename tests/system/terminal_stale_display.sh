#!/bin/bash
# Automatic choice with a DISPLAY that leads nowhere: the program runs in the
# terminal, and no library writes lines of its own into it.
source "$(dirname "$0")/terminal_lib.bash"
number=900
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
glw_write_settings
glw_start_shell 80 25
tmx send-keys "unset XDG_RUNTIME_DIR WAYLAND_DISPLAY SDL_VIDEODRIVER" Enter
glw_run DISPLAY=:$number
glw_wait_for "GLIMWEFT(tm) 2.1c" || fail "the program did not draw in the terminal"
tmx send-keys q
glw_expect_shell_back 0
tmx capture-pane -p -J | grep -qE "XDG_RUNTIME_DIR|error" && fail "a library wrote into the terminal"
echo "terminal with a stale display: ok"
