#!/usr/bin/env bash
# The committed icon is what the program draws: tools/make_icon.py renders
# every PNG size and the SVG again, byte for byte the files in data/icons.
# A changed pattern shows up here as a changed icon to commit
# (tools/make_icon.py BINARY).
set -u
bin=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v python3 >/dev/null || { echo "SKIP: python3 is missing"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-icon-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$root/tools/make_icon.py" "$bin" "$work/icons" 2>"$work/err.txt" ||
  { echo "FAIL: tools/make_icon.py: $(cat "$work/err.txt")"; exit 1; }
drawn=$(cd "$work/icons" && find . -type f | LC_ALL=C sort)
committed=$(cd "$root/data/icons" && find . -type f | LC_ALL=C sort)
[[ $drawn == "$committed" ]] || { echo "FAIL: drawn:"$'\n'"$drawn"$'\n'"committed:"$'\n'"$committed"; exit 1; }
failures=0
while IFS= read -r file; do
  cmp -s "$work/icons/$file" "$root/data/icons/$file" ||
    { echo "FAIL: data/icons/${file#./} differs from what the program draws"; failures=$((failures + 1)); }
done <<<"$drawn"
[ "$failures" = 0 ] || exit 1
echo "icon: $(wc -l <<<"$drawn") files, as drawn"
