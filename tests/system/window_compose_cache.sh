#!/bin/bash
# An ordinary user's window start keeps X's parsed Compose table in the
# program's cache directory, so that the next start reads it instead of the
# table; a cache home that links elsewhere is followed. A place the user
# chose (XCOMPOSECACHE, even empty, ~/.compose-cache) is left to libX11; a
# cache directory others may write and a relative HOME are not used; root
# (for whom libX11 keeps no copy) gets no directory.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3
make_user
start_x
write_settings
mkdir "$SAVER_HOME/settings"
cp "$WORK/GLWSETUP.BIN" "$SAVER_HOME/settings/"
chown -R "$SAVER_USER:" "$SAVER_HOME/settings"

# Runs COMMAND... (a command line that ends in the program, and replaces
# itself with it) until the window shows, then ends it as a session would.
# It starts in the user's home, where a relative path would land.
run_until_shown() {
  (cd "$SAVER_HOME" && exec "$@" --window --settings-dir "$SAVER_HOME/settings" \
    >"$WORK/out.txt" 2>"$WORK/err.txt") &
  GLW_PID=$!
  local shown=
  for _ in $(seq 100); do
    shown=$(xdotool search --onlyvisible --pid "$GLW_PID" --name GLIMWEFT 2>/dev/null)
    [ -n "$shown" ] && break
    kill -0 "$GLW_PID" 2>/dev/null || fail "the program ended before its window showed"
    sleep 0.1
  done
  [ -n "$shown" ] || fail "no window showed"
  kill -TERM "$GLW_PID"
  wait_program
  [ "$STATUS" = 0 ] || fail "exit status $STATUS"
}
user_run() {
  run_until_shown "${AS_USER[@]}" DISPLAY="$DISPLAY" LANG=C.UTF-8 SDL_AUDIODRIVER=dummy "$@" "$USER_GLW"
}
state_of() { stat -c '%U %a %i %Y' "$@"; }

# A fresh home: the directory is made, private, with libX11's copy in it;
# the next start reads that copy rather than writing it again.
cache=$SAVER_HOME/.cache/glimweft
user_run
[ "$(stat -c '%U %a' "$cache" 2>/dev/null)" = "$SAVER_USER 700" ] ||
  fail "cache directory: $(stat -c '%U %a' "$cache" 2>&1)"
copy=$(find "$cache" -type f | head -n 1)
[ -n "$copy" ] || fail "no Compose table was kept in $cache"
before=$(state_of "$copy")
sleep 1.1  # a rewrite would show in the modification time
user_run
[ "$(state_of "$copy")" = "$before" ] || fail "the kept copy was written again, not read"

# XDG_CACHE_HOME names the cache home.
user_run XDG_CACHE_HOME="$SAVER_HOME/xdg"
[ -n "$(find "$SAVER_HOME/xdg/glimweft" -type f 2>/dev/null)" ] || fail "XDG_CACHE_HOME not followed"

# A cache home that is a link to a directory of the user's is followed.
as_user mkdir "$SAVER_HOME/elsewhere"
rm -rf "$SAVER_HOME/.cache"
as_user ln -s elsewhere "$SAVER_HOME/.cache"
user_run
[ -n "$(find "$SAVER_HOME/elsewhere/glimweft" -type f 2>/dev/null)" ] || fail "a linked ~/.cache not followed"

# The user's own choices, a cache home others may write and a relative HOME:
# nothing of ours.
rm -rf "$SAVER_HOME/.cache"
as_user mkdir "$SAVER_HOME/.compose-cache"
user_run
[ ! -e "$SAVER_HOME/.cache" ] || fail "made a cache beside ~/.compose-cache"
rm -rf "$SAVER_HOME/.compose-cache"
as_user mkdir "$SAVER_HOME/mine"
user_run XCOMPOSECACHE="$SAVER_HOME/mine"
[ ! -e "$SAVER_HOME/.cache" ] || fail "made a cache although XCOMPOSECACHE is set"
user_run XCOMPOSECACHE=
[ ! -e "$SAVER_HOME/.cache" ] || fail "made a cache although XCOMPOSECACHE is set, empty"
user_run HOME=.
[ ! -e "$SAVER_HOME/.cache" ] || fail "made a cache under a relative HOME"
as_user mkdir -m 777 "$SAVER_HOME/shared"
user_run XDG_CACHE_HOME="$SAVER_HOME/shared"
[ -z "$(ls -A "$SAVER_HOME/shared")" ] || fail "used a cache home others may write"

# Root.
mkdir "$WORK/root-home"
run_until_shown env -u XCOMPOSECACHE -u XDG_CACHE_HOME HOME="$WORK/root-home" LANG=C.UTF-8 SDL_AUDIODRIVER=dummy "$GLW"
[ -z "$(ls -A "$WORK/root-home")" ] || fail "made a cache for root: $(ls -A "$WORK/root-home")"
echo "PASS"
