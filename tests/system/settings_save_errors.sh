#!/usr/bin/env bash
# A save that cannot be written (a read-only directory, a full disk) ends the
# program with one line naming GLWSETUP.BIN and the system's reason, exit
# status 1, and leaves the old settings file as it was. Without root only the
# read-only directory is tried, and the test counts as skipped (status 77).
set -u
bin=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-save-errors.XXXXXX")
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A valid record (Blew Pie, the defaults), field by field, little-endian.
write_record() {
  local out=$1 v
  : >"$out"
  for v in 1 0 0 1 5 -1 7 15 -1 0 10 15 7 0 7 1 0 10; do
    ((v < 0)) && v=$((v + 65536))
    printf "\\x$(printf %02x $((v & 255)))\\x$(printf %02x $((v >> 8)))" >>"$out"
  done
  head -c 8 /dev/zero >>"$out"
  printf '%230s' '' >>"$out"
}

# Runs a save in the directory and checks the report and the old file.
check_save_fails() {
  local what=$1 dir=$2 reason=$3
  cp "$dir/GLWSETUP.BIN" "$work/before"
  (cd "$dir" && "$bin" --headless --pace 1000000 --keys "PgUp q" >"$work/out" 2>"$work/err")
  local status=$?
  [[ $status == 1 ]] || fail "$what: exit status $status, wanted 1"
  local lines
  lines=$(wc -l <"$work/err")
  [[ $lines == 1 ]] || fail "$what: $lines lines on stderr: $(cat "$work/err")"
  grep -q "GLWSETUP.BIN" "$work/err" || fail "$what: report does not name GLWSETUP.BIN: $(cat "$work/err")"
  grep -q "$reason" "$work/err" || fail "$what: report lacks \"$reason\": $(cat "$work/err")"
  cmp -s "$work/before" "$dir/GLWSETUP.BIN" || fail "$what: the old settings file changed"
  local others
  others=$(find "$dir" -name '*GLWSETUP.BIN?*' | wc -l)
  [[ $others == 0 ]] || fail "$what: $others temporary files left behind"
  echo "$what: $(cat "$work/err")"
}

write_record "$work/record"
[[ $(stat -c %s "$work/record") == 274 ]] || fail "test record is not 274 bytes"

if [[ $(id -u) == 0 ]] && mkdir -p "$work/ro" && mount -t tmpfs -o size=1m tmpfs "$work/ro" 2>/dev/null; then
  mounts+=("$work/ro")
  cp "$work/record" "$work/ro/GLWSETUP.BIN"
  mount -o remount,ro "$work/ro"
  check_save_fails "read-only directory" "$work/ro" "Read-only file system"

  mkdir -p "$work/full"
  mount -t tmpfs -o size=64k tmpfs "$work/full"
  mounts+=("$work/full")
  cp "$work/record" "$work/full/GLWSETUP.BIN"
  dd if=/dev/zero of="$work/full/filler" bs=4k 2>/dev/null
  check_save_fails "full disk" "$work/full" "No space left on device"
else
  # Without root, permissions make the directory read-only; a full disk
  # needs a small file system of its own, which only root can mount.
  mkdir -p "$work/ro"
  cp "$work/record" "$work/ro/GLWSETUP.BIN"
  chmod 555 "$work/ro"
  check_save_fails "read-only directory" "$work/ro" "Permission denied"
  echo "note: full-disk case skipped (needs root to mount a small tmpfs)"
  ((failures > 0)) || exit 77
fi

exit $((failures > 0))
