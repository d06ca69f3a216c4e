#!/usr/bin/env bash
# Records the headless dumps of all twenty patterns, or checks them against
# an earlier record, so that a refactoring can show it changed no picture.
#
#   tools/check_dumps.sh BINARY record DIR   writes DIR/NN.{cells,pgm,png}
#   tools/check_dumps.sh BINARY check DIR    compares with DIR, byte for byte
#
# Each run starts at a fixed time and date from a settings file that picks
# the pattern (PatternNumber) and leaves the rest at the defaults, then stops
# after a fixed number of pattern steps (STEPS, 3000 by default). The exit
# status, stdout and stderr of each run are compared too.
set -eu
bin=$(realpath "${1:?usage: $0 BINARY record|check DIR}")
mode=${2:?usage: $0 BINARY record|check DIR}
dir=${3:?usage: $0 BINARY record|check DIR}
steps=${STEPS:-3000}
tools=$(cd "$(dirname "$0")" && pwd)
case $mode in record | check) ;; *) echo "unknown mode: $mode" >&2; exit 2 ;; esac

work=$(mktemp -d "${TMPDIR:-/tmp}/glw-dumps.XXXXXX")
trap 'rm -rf "$work"' EXIT
out=$work/out
mkdir -p "$out" "$dir"

# The default record with TsrTimeout 10 (no first-start form), one field changed.
write_settings() {
  python3 "$tools/settings_record.py" "$1" PatternNumber="$2"
}

# One headless run: NAME PATTERN [program options...].
run_pattern() {
  local name=$1 pattern=$2
  shift 2
  local run=$work/run$name status=0
  mkdir -p "$run"
  write_settings "$run/GLWSETUP.BIN" "$pattern"
  # The pixel dump is written only while the graphics screen is in use.
  (cd "$run" && "$bin" --headless --start-time 09:30:15.25 --date 06-15-1991 --steps "$steps" \
    --dump-cells "$out/$name.cells" --dump-pixels "$out/$name.pgm" --snapshot "$out/$name.png" \
    "$@" >"$out/$name.stdout" 2>"$out/$name.stderr") || status=$?
  echo "$status" >"$out/$name.status"
}

# Every pattern on the VGA display's graphics screen, then the six text
# patterns on a colour text screen and on a monochrome one.
for pattern in $(seq 1 20); do
  run_pattern "$(printf '%02d' "$pattern")" "$pattern"
done
for pattern in $(seq 1 6); do
  run_pattern "$(printf 'text%02d' "$pattern")" "$pattern" /MONTYPE=3
  run_pattern "$(printf 'mono%02d' "$pattern")" "$pattern" /B
done

if [ "$mode" = record ]; then
  cp "$out"/* "$dir"/
  echo "recorded $(ls "$dir" | wc -l) files in $dir"
  exit 0
fi
if diff -r "$dir" "$out" >/dev/null; then
  echo "all patterns: dumps byte-identical ($(ls "$out" | wc -l) files)"
else
  diff -rq "$dir" "$out" || true
  echo "FAIL: dumps differ"
  exit 1
fi
