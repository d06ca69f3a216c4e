#!/bin/bash
# `make run` without a window or terminal renders the pattern headless and
# says where the picture is: the default pattern at a first start (no
# GLWSETUP.BIN, or one whose time-out is 0, both of which show the settings
# form first), the stored pattern otherwise; the picture is the pattern, not
# a screen wiped black, and the settings file is neither made nor changed.
set -u
bin=$(realpath "$1")
run=$(realpath "$(dirname "$0")/../../tools/run.sh")
record=$(realpath "$(dirname "$0")/../../tools/settings_record.py")
command -v python3 >/dev/null || { echo "note: python3 is missing"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-run.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $CASE: $1"
  exit 1
}

# Whether a PNG holds any pixel that is not black: its filtered rows are
# zeros throughout only for an all-black picture.
lit() {
  python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
at, idat, width = 8, b"", 0
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    if kind == b"IHDR":
        width = struct.unpack(">I", body[:4])[0]
    elif kind == b"IDAT":
        idat += body
    at += 12 + length
raw = zlib.decompress(idat)
line = 1 + 3 * width
sys.exit(0 if any(any(raw[i + 1:i + line]) for i in range(0, len(raw), line)) else 1)
PY
}

#   CASE          SETTINGS (- for none)          KEYS OF THE SAME PICTURE
while read -r CASE settings keys; do
  dir=$work/$CASE
  mkdir -p "$dir/reference"
  if [ "$settings" != - ]; then
    # shellcheck disable=SC2086
    python3 "$record" "$dir/GLWSETUP.BIN" ${settings//_/ }
    cp "$dir/GLWSETUP.BIN" "$dir/reference/"
    cp "$dir/GLWSETUP.BIN" "$dir/before"
  fi
  out=$(cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMWEFT_DIR TMPDIR="$dir" \
    bash "$run" "$bin" </dev/null 2>&1)
  status=$?
  [ $status -eq 0 ] || fail "status $status: $out"
  png=$(ls "$dir"/glimweft-*.png 2>/dev/null | head -1)
  [ -s "$png" ] || fail "no picture: $out"
  grep -qF "$png" <<<"$out" || fail "the picture's path is not told: $out"
  lit "$png" || fail "the picture is all black"
  [ "$keys" = - ] && keys=
  (cd "$dir/reference" && "$bin" --headless ${keys:+--keys "${keys//_/ }"} --steps 5000 \
    --snapshot "$dir/reference.png") || fail "no reference picture"
  cmp -s "$png" "$dir/reference.png" || fail "the picture is not the pattern's"
  if [ "$settings" = - ]; then
    [ ! -e "$dir/GLWSETUP.BIN" ] || fail "a headless render wrote the settings file"
  else
    cmp -s "$dir/GLWSETUP.BIN" "$dir/before" || fail "the settings file changed"
  fi
  echo "$CASE: ok"
done <<'CASES'
first-start   -                                 Esc
stored        PatternNumber=2_CharacterIndex=1  -
time-out-0    PatternNumber=7_TsrTimeout=0      1_0_Enter
CASES
echo ok
