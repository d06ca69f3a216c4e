#!/usr/bin/env bash
# Renders the gallery: every pattern headless from one fixed start time and
# date, as a 640 x 480 PNG after 30 seconds and an animated GIF of its first
# seconds, into DIR (docs/gallery by default), each the way a user who picks
# that pattern sees it (with the greeting the picker sets for it), and a
# picture of the options menu (F1) and of the pattern picker (F8). Prints
# the README's two blocks of them, each between its marks, each pattern
# with a link to it live in the web page as the README serves it (make web,
# then python3 -m http.server -d build-web); with --readme it also puts
# them into README.md between those marks. The same program gives
# byte-identical files on every run.
#
#   tools/gallery.sh [--readme] [BINARY [DIR]]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
readme=
if [ "${1:-}" = --readme ]; then
  readme=$root/README.md
  shift
fi
bin=$(realpath "${1:-$root/build/glimweft}")
out=${2:-$root/docs/gallery}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-gallery.XXXXXX")
trap 'rm -rf "$work"' EXIT

names=("Blew Pie" "Random Spots" "Dizzy" "Greeting Cards" "Potpourri" "Tree" "Meteor Squared"
  "The Third Shape" "The Timed Tunnel" "Rain on the Window" "Symmetry" "Lace" "Paint Splatter"
  "Finger Paint" "Bubbles" "Boxes" "Filigree" "Roving Boxes" "Ledges" "Sticks")
clock=(--start-time 20:00:00.00 --date 06-15-2000)
picture_seconds=30
limit=$((1024 * 1024))
live=http://localhost:8000/  # python3 -m http.server's own address

# GLWSETUP.BIN: the default settings (no settings form) with the pattern and
# what the picker sets with it: Potpourri is the Greeting Cards pattern with
# the random sayings (greeting 8); Greeting Cards shows the first of the
# holiday banners the picker then offers.
write_settings() {
  local greeting=()
  case $1 in
    4) greeting=(GreetingIndex=0) ;;
    5) greeting=(GreetingIndex=8) ;;
  esac
  python3 "$root/tools/settings_record.py" "$work/GLWSETUP.BIN" PatternNumber="$1" "${greeting[@]}"
}

check_size() {
  local size
  size=$(stat -c %s "$1")
  [ "$size" -lt "$limit" ] || { echo "gallery: $1 is $size bytes, over 1 MB" >&2; exit 1; }
}

table="<!-- gallery -->"$'\n'"<table>"
for number in $(seq 1 20); do
  name=${names[number - 1]}
  slug=$(printf '%02d-%s' "$number" "$(tr 'A-Z ' 'a-z-' <<<"$name")")
  # Symmetry turns its whole palette every step: each frame is the whole
  # screen, so fewer and shorter keep the file small.
  seconds=5 fps=10
  [ "$number" = 11 ] && seconds=2.5 fps=4
  write_settings "$number"
  (cd "$work" && "$bin" --headless "${clock[@]}" --keys "@$picture_seconds end" \
    --snapshot "$out/$slug.png")
  (cd "$work" && "$bin" --headless "${clock[@]}" --keys "@$seconds end" \
    --record "$out/$slug.gif" --record-fps "$fps")
  check_size "$out/$slug.png"
  check_size "$out/$slug.gif"
  ((number % 4 == 1)) && table+=$'\n'"<tr>"
  table+=$'\n'"<td><a href=\"docs/gallery/$slug.gif\"><img src=\"docs/gallery/$slug.png\" width=\"160\" alt=\"$name\"></a><br>$number $name (<a href=\"$live?pattern=$number\">live</a>)</td>"
  ((number % 4 == 0)) && table+=$'\n'"</tr>"
done
table+=$'\n'"</table>"$'\n'"<!-- /gallery -->"

# The menus as they open over the default pattern a second into a run.
write_settings 1
menus="<!-- menus -->"$'\n'"<p>"
for menu in "options-menu F1 The options menu (F1)" "pattern-picker F8 The pattern picker (F8)"; do
  read -r slug key caption <<<"$menu"
  (cd "$work" && "$bin" --headless "${clock[@]}" --keys "@1 $key @2 end" \
    --snapshot "$out/$slug.png")
  check_size "$out/$slug.png"
  menus+=$'\n'"<img src=\"docs/gallery/$slug.png\" width=\"320\" alt=\"$caption\">"
done
menus+=$'\n'"</p>"$'\n'"<!-- /menus -->"
printf '%s\n%s\n' "$table" "$menus"

if [ -n "$readme" ]; then
  python3 - "$readme" "$table" "$menus" <<'PY'
import sys
path, blocks = sys.argv[1], sys.argv[2:]
text = open(path).read()
for block in blocks:
    begin, end = block.split("\n", 1)[0], block.rsplit("\n", 1)[1]
    if begin not in text or end not in text:
        sys.exit(f"gallery: {path} has no {begin} ... {end} marks")
    head, rest = text.split(begin, 1)
    tail = rest.split(end, 1)[1]
    text = head + block + tail
open(path, "w").write(text)
PY
fi
