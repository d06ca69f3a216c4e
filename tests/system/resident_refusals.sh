#!/bin/bash
# Resident mode refused: a socket directory someone else could have
# prepared, or something in the way of the socket, ends "/T" with a line
# that says why and status 1, with no copy left running and nothing of the
# user's removed.
source "$(dirname "$0")/window_common.bash"
need Xvfb python3
start_x
write_settings TsrTimeout=600

# Runs "/T" and checks that it was refused: status, the reason on stderr
# (one line naming the path), and no copy of ours on this display.
refused() {
  local what=$1 path=$2
  shift 2
  (cd "$WORK" && timeout 20 "$GLW" "$@" /T >"$WORK/out.txt" 2>"$WORK/err.txt")
  local status=$?
  [ "$status" = 1 ] || fail "$what: status $status, wanted 1"
  [ "$(wc -l <"$WORK/err.txt")" = 1 ] || fail "$what: not one line on stderr"
  grep -q "^GLIMWEFT(tm): .*$path" "$WORK/err.txt" || fail "$what: the line does not name $path"
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$GLW" ] || continue
    tr '\0' '\n' <"$proc/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" &&
      fail "$what: a copy stayed resident (${proc#/proc/})"
  done
  echo "$what: $(cat "$WORK/err.txt")"
}

export TMPDIR=$WORK/tmp
mkdir -m 1777 "$TMPDIR"
fallback=$TMPDIR/glimweft-$(id -u)
unset XDG_RUNTIME_DIR

mkdir -m 700 "$WORK/elsewhere"
ln -s "$WORK/elsewhere" "$fallback"
refused "fallback directory is a link" "$fallback" --window
rm "$fallback"

mkdir -m 755 "$fallback"
refused "fallback directory open to others" "$fallback" --window
rmdir "$fallback"

export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=$XDG_RUNTIME_DIR/glimweft-$DISPLAY-55
echo "keep me" >"$socket"
refused "a file at the socket's path" "$socket" --window
[ "$(cat "$socket")" = "keep me" ] || fail "the file at the socket's path was changed"
echo "PASS"
