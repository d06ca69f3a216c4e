# Shared by the system tests that start a window manager: whether it has
# finished starting. A manager names itself on the root window
# (_NET_SUPPORTING_WM_CHECK) early in its start, before it takes windows:
# openbox 3.6 has been seen to leave a window that SDL maps in that time
# unmapped for good, and SDL waits for the map for ever (the program then
# never shows). A manager whose event loop runs answers a switch of
# desktop, so that is the sign: to the second desktop and back to the
# first, where the windows that follow open. Needs xprop and xdotool.
window_manager_ready() {
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || return 1
  local desktop
  for desktop in 1 0; do
    xdotool set_desktop "$desktop" 2>/dev/null
    for _ in $(seq 20); do
      [ "$(xdotool get_desktop 2>/dev/null)" = "$desktop" ] && continue 2
      sleep 0.05
    done
    return 1
  done
}
