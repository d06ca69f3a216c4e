#!/bin/bash
# The rooms of src/ and who may include whom: a lower room never includes
# a higher one (common < machine < program/state < program/ui <
# program/display < program/control), the hosts build on machine and common but never on the program,
# the shared host services and picture on no host folder (the picture an X
# server scales is shared by the window and hack mode, the resident
# machinery by the X11 and Wayland resident layers), and each desktop
# library's headers stay in the hosts that need them; a host's name appears
# only in its own folder. Only main.cpp sees everything. Prints every
# violation and fails when there is one. Then it plants violations in a copy
# of the tree and fails unless it finds each of them.
set -u
self=$(realpath "$0")
src=${GLW_LAYERING_SRC:-$(realpath "$(dirname "$0")/../../src")}
[ -d "$src" ] || { echo "FAIL: no src at $src"; exit 1; }
cd "$src" || exit 1

# The folders (or files, as patterns) a file of a room may include.
allowed() {
  case $1 in
    common/*) echo "common/" ;;
    machine/*) echo "common/ machine/" ;;
    program/state/*) echo "common/ machine/ program/state/" ;;
    program/ui/*) echo "common/ machine/ program/state/ program/ui/" ;;
    program/display/*) echo "common/ machine/ program/state/ program/ui/ program/display/" ;;
    program/control/*) echo "common/ machine/ program/" ;;
    program/*) echo "none" ;;  # a folder that is in no room
    hosts/services/*) echo "common/ machine/ hosts/services/" ;;
    hosts/picture/*) echo "common/ machine/ hosts/picture/" ;;
    # The resident machinery every desktop's resident layer shares.
    hosts/resident_services/*) echo "common/ machine/ hosts/services/ hosts/resident_services/" ;;
    hosts/x11_resident/* | hosts/wayland/*)
      local folder=${1#hosts/}
      folder=${folder%%/*}
      echo "common/ machine/ hosts/services/ hosts/picture/ hosts/resident_services/ hosts/$folder/ hosts-top"
      ;;
    # The picture scaled by an X server, for the hosts with an X11 window.
    hosts/x11_picture/*) echo "common/ machine/ hosts/picture/ hosts/x11_picture/" ;;
    hosts/window/* | hosts/x11_saver/*)
      local folder=${1#hosts/}
      folder=${folder%%/*}
      echo "common/ machine/ hosts/services/ hosts/picture/ hosts/x11_picture/ hosts/$folder/ hosts-top"
      ;;
    hosts/*/*)
      local folder=${1#hosts/}
      folder=${folder%%/*}
      echo "common/ machine/ hosts/services/ hosts/picture/ hosts/$folder/ hosts-top"
      ;;
    # The registry and the options above the host folders know no host.
    hosts/*) echo "common/ machine/ hosts/services/ hosts-top" ;;
    *) echo "*" ;;  # main.cpp
  esac
}

# Which hosts (folders, or single files) a desktop library's header belongs
# in. SDL is the window host's sound alone (its sound part); the window
# itself is X11's.
desktop_home() {
  case $1 in
    SDL*) echo "hosts/window/sound/" ;;
    curses.h | ncurses* | term.h) echo "hosts/terminal/" ;;
    X11/*) echo "hosts/x11_resident/ hosts/x11_saver/ hosts/window/ hosts/x11_picture/" ;;
    # The Wayland host's own connection.
    wayland-*.h | *-client-protocol.h | xkbcommon/*) echo "hosts/wayland/" ;;
    systemd/*) echo "hosts/resident_services/" ;;
  esac
}

violations=0
while IFS= read -r file; do
  rules=$(allowed "$file")
  if [ "$rules" = none ]; then
    echo "$file lies in no room of the layering"
    violations=$((violations + 1))
    continue
  fi
  while IFS= read -r included; do
    ok=0
    for rule in $rules; do
      case $rule in
        "*") ok=1 ;;
        # the registry and the options, not another host's folder
        hosts-top) [[ $included == hosts/* && $included != hosts/*/* ]] && ok=1 ;;
        *) [[ $included == "$rule"* ]] && ok=1 ;;
      esac
    done
    if [ $ok = 0 ]; then
      echo "$file includes \"$included\", above its room (allowed: $rules)"
      violations=$((violations + 1))
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  while IFS= read -r header; do
    homes=$(desktop_home "$header")
    [ -n "$homes" ] || continue
    ok=0
    for home in $homes; do [[ $file == "$home"* ]] && ok=1; done
    if [ $ok = 0 ]; then
      echo "$file includes <$header>, which belongs in $homes only"
      violations=$((violations + 1))
    fi
  done < <(sed -n 's/^#include <\([^>]*\)>.*/\1/p' "$file")
done < <(find . -name '*.cpp' -o -name '*.h' -o -name '*.in' | sed 's#^\./##' | sort)

# A host is named only in its own folder: everything else finds it through
# the registry. The name is the one the folder's HostEntry registers, which
# need not be the folder's own (x11_saver registers as "x11-saver"). A line
# that names a desktop's own variable (WAYLAND_DISPLAY, XDG_SESSION_TYPE)
# speaks of that desktop, whose name a host may share.
registered_name() {
  find "$1" -name '*.cpp' -exec awk '
    /HostEntry kHost_[A-Za-z0-9_]+ *\{/ { entry = 1 }
    entry { text = text $0 }
    entry && /};/ { entry = 0 }
    END { if (match(text, /\.name = "[^"]*"/)) print substr(text, RSTART + 9, RLENGTH - 10) }
  ' {} + | head -n 1
}
for folder in hosts/*/; do
  grep -rqE "HostEntry kHost_[A-Za-z0-9_]+ *\{" "$folder" || continue  # not a host folder
  host=$(registered_name "$folder")
  if [ -z "$host" ]; then
    echo "$folder defines a HostEntry without a .name = \"...\" this check can read"
    violations=$((violations + 1))
    continue
  fi
  while IFS= read -r hit; do
    echo "$hit names the host \"$host\" outside $folder"
    violations=$((violations + 1))
  done < <(grep -rnF "\"$host\"" --include='*.cpp' --include='*.h' --include='*.in' . |
    sed 's#^\./##' | grep -v "^$folder" | grep -v 'WAYLAND_DISPLAY\|XDG_SESSION_TYPE')
done

if [ $violations -gt 0 ]; then
  echo "FAIL: $violations violation(s) of the layering"
  exit 1
fi

# The check itself: each include planted here runs up a room (the settings
# record taken from control by a pattern, a cards room of its own, the user
# interface reaching for the patterns, the state for a dialog) and must be
# reported.
if [ -z "${GLW_LAYERING_SRC:-}" ]; then
  copy=$(mktemp -d "${TMPDIR:-/tmp}/glw-layering.XXXXXX")
  trap 'rm -rf "$copy"' EXIT
  cp -r "$src/." "$copy"
  # FILE|INCLUDED|the report's line
  planted=(
    'program/display/text_patterns.cpp|program/control/settings.h|program/display/text_patterns.cpp includes "program/control/settings.h", above its room'
    'program/cards/greeting_cards.cpp|program/display/drawing_state.h|program/cards/greeting_cards.cpp lies in no room'
    'program/ui/menu.cpp|program/display/catalogue.h|program/ui/menu.cpp includes "program/display/catalogue.h", above its room'
    'program/state/shared_state.h|program/ui/colors.h|program/state/shared_state.h includes "program/ui/colors.h", above its room'
  )
  mkdir -p "$copy/program/cards"
  for plant in "${planted[@]}"; do
    IFS='|' read -r file included _ <<<"$plant"
    echo "#include \"$included\"" >>"$copy/$file"
  done
  report=$(GLW_LAYERING_SRC=$copy bash "$self")
  status=$?
  missed=0
  for plant in "${planted[@]}"; do
    IFS='|' read -r _ _ line <<<"$plant"
    if ! grep -qF "$line" <<<"$report"; then
      echo "FAIL: the check does not see: $line"
      missed=$((missed + 1))
    fi
  done
  if [ $status = 0 ] || [ $missed -gt 0 ]; then
    echo "FAIL: the check passes a tree that breaks the layering:"
    echo "$report"
    exit 1
  fi
fi
echo "ok"
