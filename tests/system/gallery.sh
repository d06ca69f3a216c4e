#!/usr/bin/env bash
# The committed gallery is what the program draws: tools/gallery.sh renders
# every picture and animation again, byte for byte the files in docs/gallery,
# and the README's two blocks of them (the patterns, the menus) are the ones
# it prints. No two entries are the same picture or the same animation: each
# is what a user who picks that pattern sees. A changed pattern shows up here
# as a changed picture to commit (tools/gallery.sh --readme).
set -u
bin=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v python3 >/dev/null || { echo "note: python3 is missing"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-gallery-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

bash "$root/tools/gallery.sh" "$bin" "$work/gallery" >"$work/blocks.html" 2>"$work/err.txt" ||
  { echo "FAIL: tools/gallery.sh: $(cat "$work/err.txt")"; exit 1; }
failures=0
for file in "$work"/gallery/*; do
  name=$(basename "$file")
  if ! cmp -s "$file" "$root/docs/gallery/$name"; then
    echo "FAIL: docs/gallery/$name differs from what the program draws"
    failures=$((failures + 1))
  fi
done
for file in "$root"/docs/gallery/*; do
  [ -e "$work/gallery/$(basename "$file")" ] ||
    { echo "FAIL: docs/gallery/$(basename "$file") is not drawn any more"; failures=$((failures + 1)); }
done
for dir in "$work/gallery" "$root/docs/gallery"; do
  same=$(cd "$dir" && md5sum -- * | sort | awk '{ if ($1 == last) print name " and " $2; last = $1; name = $2 }')
  [ -z "$same" ] || { echo "FAIL: identical entries in $dir: $same"; failures=$((failures + 1)); }
done
for mark in gallery menus; do
  sed -n "/<!-- $mark -->/,/<!-- \/$mark -->/p" "$root/README.md" >"$work/readme-$mark.html"
  sed -n "/<!-- $mark -->/,/<!-- \/$mark -->/p" "$work/blocks.html" >"$work/printed-$mark.html"
  [ -s "$work/printed-$mark.html" ] && cmp -s "$work/printed-$mark.html" "$work/readme-$mark.html" ||
    { echo "FAIL: README.md's $mark block is not the one tools/gallery.sh prints"; failures=$((failures + 1)); }
done
[ "$failures" = 0 ] || { echo "(tools/gallery.sh --readme renders them again)"; exit 1; }
echo ok
