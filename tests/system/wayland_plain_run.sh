#!/bin/bash
# A plain run (glimweft alone, no host named) on a Wayland session, on
# sway's headless back-end with its Xwayland: the window is an X11 one, so
# without an X display the Wayland host takes the run (the picture covers
# the output, the keyboard goes to it, a key ends it); with Xwayland's
# display the window opens there, as an X11 client of Xwayland, and a key
# ends it too. Neither leaves anything running.
source "$(dirname "$0")/wayland_common.bash" "$@"
need Xwayland
[[ " $("$GLW" --list-hosts) " == *" window "* ]] || { echo "note: no window host; skipped"; exit 77; }
SWAY_XWAYLAND=enable start_sway 800x600
start_desktop
write_settings TsrTimeout=600

# The program's own surface, or its X11 window through Xwayland.
shell_of_ours() {
  as_user swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    props = node.get("window_properties") or {}
    if node.get("app_id") == "glimweft" or props.get("class") == "glimweft":
        print(node.get("shell"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

# Without DISPLAY.
(cd "$HOMEDIR" && exec_as_user timeout 60 "$GLW" >"$WORK/plain.out" 2>"$WORK/plain.err") &
run=$!
wait_until "a plain run without an X display did not take the keyboard" has_keyboard
wait_until "a plain run without an X display did not cover the output" covered
[ "$(shell_of_ours)" = xdg_shell ] || fail "a plain run without an X display: $(shell_of_ours)"
key x
WITHIN=5 wait_until "a key did not end the plain run" ended "$run"
wait "$run"
status=$?
[ "$status" = 0 ] || fail "the plain run ended with status $status: $(cat "$WORK/plain.err")"
[ -s "$WORK/plain.err" ] && fail "the plain run wrote: $(cat "$WORK/plain.err")"
WITHIN=3 wait_until "the desktop did not come back after the plain run" popped_down

# With Xwayland's display, which sway made at its start.
WITHIN=10 wait_until "sway made no X display" xwayland_display
display=$(xwayland_display)
(cd "$HOMEDIR" && exec_as_user env DISPLAY="$display" timeout 60 "$GLW" >"$WORK/x.out" \
  2>"$WORK/x.err") &
run=$!
WITHIN=30 wait_until "no window on Xwayland's $display" eval '[ "$(shell_of_ours)" = xwayland ]'
sleep 1
key x
WITHIN=5 wait_until "a key did not end the window on Xwayland" ended "$run"
wait "$run"
status=$?
[ "$status" = 0 ] || fail "the window on Xwayland ended with status $status: $(cat "$WORK/x.err")"
[ -z "$(copies)" ] || fail "a copy was left running: $(copies)"
sanitizer_clean
echo "ok"
