#!/bin/bash
# Clear refusals on Wayland, never a crash: on weston's headless back-end
# (no seat, no idle protocol) /T and --fullscreen each say in one line what
# the compositor lacks, and the window (an X11 one) that it needs Xwayland,
# and end with status 2, leaving nothing behind; --pop-up with no resident
# copy says so with status 1; and resident mode through X11 (--window /T)
# is refused on a Wayland session.
source "$(dirname "$0")/wayland_common.bash" "$@"
need weston
WAYLAND_NAME=wayland-weston
(cd "$HOMEDIR" && exec setpriv --reuid "$WL_USER" --regid "$WL_USER" --init-groups \
  env -i PATH=/usr/bin:/bin HOME="$WL_HOME" XDG_RUNTIME_DIR="$RUNTIME" \
  weston --backend=headless-backend.so --socket="$WAYLAND_NAME" --idle-time=0 \
  >"$WORK/weston.log" 2>&1) &
STARTED+=($!)
WITHIN=10 wait_until "weston did not start" test -S "$RUNTIME/$WAYLAND_NAME"
write_settings TsrTimeout=2

# One line, status 2, no core, no copy and no socket left.
refused() {
  local what=$1 expected=$2 status
  shift 2
  (cd "$HOMEDIR" && as_user timeout 20 "$GLW" "$@" >"$WORK/out" 2>"$WORK/err")
  status=$?
  [ "$status" = 2 ] || fail "$what: status $status: $(cat "$WORK/out" "$WORK/err")"
  [ "$(grep -c . "$WORK/err")" = 1 ] || fail "$what: wanted one line: $(cat "$WORK/err")"
  grep -q "$expected" "$WORK/err" || fail "$what said: $(cat "$WORK/err")"
  [ -s "$WORK/out" ] && fail "$what wrote on standard output: $(cat "$WORK/out")"
  [ -z "$(copies)" ] || fail "$what: a copy stayed"
  ls "$RUNTIME" | grep -q glimweft && fail "$what: a socket was made"
  echo "$what: $(cat "$WORK/err")"
}
refused "/T on weston" "no seat.*and no idle protocol (ext-idle-notify-v1 or org_kde_kwin_idle)" /T
refused "--fullscreen on weston" "no seat" --fullscreen
refused "--window on weston" "cannot open a window: .*needs Xwayland" --window
grep -qi "segmentation\|core dumped" "$WORK/weston.log" && fail "weston saw a crash"

as_user "$GLW" --pop-up >"$WORK/out" 2>"$WORK/err"
status=$?
[ "$status" = 1 ] || fail "--pop-up with no copy: status $status"
grep -q "no resident copy" "$WORK/err" || fail "--pop-up with no copy said: $(cat "$WORK/err")"
if "$GLW" --list-hosts | grep -qw window; then
  refused "--window /T on a Wayland session" "needs the Wayland layer" --window /T
fi
sanitizer_clean
echo "ok"
