#!/usr/bin/env bash
# xscreensaver's settings dialog, the real one, with the installed
# description in the one directory it reads descriptions from (a private
# mount namespace lays it over /usr/share/xscreensaver/config for the
# dialog alone) and the README's programs: line in ~/.xscreensaver: it
# reads glimweft.xml, matches every argument of the line to the
# description's commands (no "no match" warning), and the command it makes
# from the description is the README's; the line's name is the
# description's label.
source "$(dirname "$0")/saver_lib.bash" "$@"
[ "$(id -u)" -eq 0 ] || { echo "SKIP: laying the description over xscreensaver's directory needs root"; exit 77; }
need xscreensaver-settings unshare timeout
install_prefix
xml=$PREFIX/share/xscreensaver/config/glimweft.xml
readme=$HERE/../../README.md

# The README's line, as a user copies it into ~/.xscreensaver.
line=$(grep -m 1 '^ *"GLIMWEFT" glimweft ' "$readme" | sed 's/^ *//; s/ *\\n\\$//')
[ -n "$line" ] || fail "README.md has no programs: line that starts \"GLIMWEFT\" glimweft"
command=${line#\"GLIMWEFT\" }
python3 - "$xml" "$command" <<'PY' || fail "the description does not match the README's line"
import shlex, sys, xml.etree.ElementTree as tree
saver = tree.parse(sys.argv[1]).getroot()
label, name = saver.get("_label"), saver.get("name")
made = " ".join([name] + [c.get("arg") for c in saver.iter("command")])
print(f"description: name {name}, label {label}, command {made!r}")
problems = []
if label != "GLIMWEFT":
    problems.append(f"the label is {label!r}, not the README's name GLIMWEFT")
if shlex.split(made) != shlex.split(sys.argv[2]):
    problems.append(f"its command {made!r} is not the README's {sys.argv[2]!r}")
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
PY

mkdir -p "$WORK/config" "$WORK/home"
cp /usr/share/xscreensaver/config/qix.xml "$xml" "$WORK/config/"
printf 'mode:\t\tone\nselected:\t0\nprograms:\t%s \\n\\\n\t\tqix -root \\n\\\n\n' "$line" >"$WORK/home/.xscreensaver"
XVFB_SCREEN=1024x768x24 start_x
# --debug: the dialog says what it reads, matches and would start. As root
# it starts no hack; the timeout ends it once it has loaded the list.
unshare --mount --propagation private -- sh -c '
  mount --bind "$1" /usr/share/xscreensaver/config &&
    exec env HOME="$2" timeout 8 xscreensaver-settings --debug' _ "$WORK/config" "$WORK/home" \
  >"$WORK/dialog.log" 2>&1
grep -q "reading /usr/share/xscreensaver/config/glimweft.xml" "$WORK/dialog.log" ||
  fail "the dialog did not read the description:"$'\n'"$(head -n 40 "$WORK/dialog.log")"
if grep "WARNING: glimweft" "$WORK/dialog.log"; then
  fail "the dialog could not match the README's line to the description"
fi
# It writes the root switch either way; glimweft takes both.
previews=$(sed -n 's/.*scheduling preview "\(.*\)"$/\1/p' "$WORK/dialog.log" | sed 's/ --root/ -root/' | sort -u)
[[ $previews == "$command" ]] ||
  fail "the dialog would start: $previews"$'\n'"the README's line says: $command"
echo "xscreensaver's dialog: reads glimweft.xml, matches \"$line\", would start: $previews"
echo "xscreensaver dialog: ok"
