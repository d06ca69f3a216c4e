# Shared by the system tests that start a window manager: whether it has
# finished starting. A manager names itself on the root window
# (_NET_SUPPORTING_WM_CHECK) early in its start, before it takes windows:
# openbox 3.6 has been seen to leave a window that SDL maps in that time
# unmapped for good, and SDL waits for the map for ever (the program then
# never shows). A manager whose event loop runs answers a change of the
# number of desktops, so that is the sign: one more desktop, then the old
# number again. (A switch of desktop would do too, but openbox shows the
# desktop's name for a while after one, which a screenshot would catch.)
# Needs xprop and xdotool.
window_manager_ready() {
  local manager count
  manager=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # /'"$DISPLAY"' /p')
  [ -n "$manager" ] || return 1
  # The number it started with, kept over the tries of one wait.
  if [ "$manager" != "${WINDOW_MANAGER_ASKED:-}" ]; then
    WINDOW_MANAGER_DESKTOPS=$(xdotool get_num_desktops 2>/dev/null) || return 1
    WINDOW_MANAGER_ASKED=$manager
  fi
  for count in $((WINDOW_MANAGER_DESKTOPS + 1)) "$WINDOW_MANAGER_DESKTOPS"; do
    xdotool set_num_desktops "$count" 2>/dev/null
    for _ in $(seq 20); do
      [ "$(xdotool get_num_desktops 2>/dev/null)" = "$count" ] && continue 2
      sleep 0.05
    done
    return 1
  done
}
