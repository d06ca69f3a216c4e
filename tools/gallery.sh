#!/usr/bin/env bash
# Renders the gallery: every pattern headless from one fixed start time and
# date, as a 640 x 480 PNG after 30 seconds and an animated GIF of its first
# seconds, into DIR (docs/gallery by default). Prints the README's table of
# them, each with a link to the pattern live in the web page as the README
# serves it (make web, then python3 -m http.server -d build-web); with
# --readme it also puts the table into README.md between its gallery marks.
# The same program gives byte-identical files on every run.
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

# GLWSETUP.BIN: the default settings (no settings form) with the pattern.
write_settings() {
  python3 "$root/tools/settings_record.py" "$work/GLWSETUP.BIN" PatternNumber="$1"
}

table="<table>"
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
  for file in "$out/$slug.png" "$out/$slug.gif"; do
    size=$(stat -c %s "$file")
    [ "$size" -lt "$limit" ] || { echo "gallery: $file is $size bytes, over 1 MB" >&2; exit 1; }
  done
  ((number % 4 == 1)) && table+=$'\n'"<tr>"
  table+=$'\n'"<td><a href=\"docs/gallery/$slug.gif\"><img src=\"docs/gallery/$slug.png\" width=\"160\" alt=\"$name\"></a><br>$number $name (<a href=\"$live?pattern=$number\">live</a>)</td>"
  ((number % 4 == 0)) && table+=$'\n'"</tr>"
done
table+=$'\n'"</table>"
printf '%s\n' "$table"

if [ -n "$readme" ]; then
  python3 - "$readme" "$table" <<'PY'
import re, sys
path, table = sys.argv[1], sys.argv[2]
text = open(path).read()
begin, end = "<!-- gallery -->", "<!-- /gallery -->"
if begin not in text or end not in text:
    sys.exit(f"gallery: {path} has no {begin} ... {end} marks")
head, rest = text.split(begin, 1)
tail = rest.split(end, 1)[1]
open(path, "w").write(f"{head}{begin}\n{table}\n{end}{tail}")
PY
fi
