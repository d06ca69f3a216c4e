#!/usr/bin/env bash
# The committed gallery is what the program draws: tools/gallery.sh renders
# every picture and animation again, byte for byte the files in docs/gallery,
# and the README's table is the one it prints. A changed pattern shows up
# here as a changed picture to commit (tools/gallery.sh --readme).
set -u
bin=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v python3 >/dev/null || { echo "note: python3 is missing"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-gallery-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

bash "$root/tools/gallery.sh" "$bin" "$work/gallery" >"$work/table.html" 2>"$work/err.txt" ||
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
sed -n '/<!-- gallery -->/,/<!-- \/gallery -->/p' "$root/README.md" | sed '1d;$d' >"$work/readme.html"
cmp -s "$work/table.html" "$work/readme.html" ||
  { echo "FAIL: README.md's gallery table is not the one tools/gallery.sh prints"; failures=$((failures + 1)); }
[ "$failures" = 0 ] || { echo "(tools/gallery.sh --readme renders them again)"; exit 1; }
echo ok
