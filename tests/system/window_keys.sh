# Keys typed into the window reach the program: F3 and F4 toggle Tale Fade
# and Rainbow Scent, Alt-Enter stays with the window, "q" ends the run with
# the settings saved.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3
start_x
write_settings TaleFade=0 ColorRange=15

start_program
type_keys F3 F4 alt+Return
type_keys F4 F4 q
wait_program
[ "$STATUS" = 0 ] || fail "exit status $STATUS"
[ "$(settings_field 16)" = -1 ] || fail "TaleFade is $(settings_field 16), F3 should have set it"
[ "$(settings_field 22)" = 7 ] || fail "ColorRange is $(settings_field 22), three F4 should give 7"
echo "PASS"
