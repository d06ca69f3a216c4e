#!/bin/bash
# "/?" needs no screen: with no display, no terminal and no TERM, whichever
# host is asked for, the usage text goes to standard output (a pipe here)
# with status 0, and no settings file is touched.
set -u
GLW=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-usage.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
# The window and the terminal where this build has them.
hosts=" $("$GLW" --list-hosts) "
backends=("")
for host in window terminal; do
  [[ $hosts == *" $host "* ]] && backends+=("--$host")
done
for backend in "${backends[@]}"; do
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u TERM -u SDL_VIDEODRIVER \
    "$GLW" $backend '/?' </dev/null 2>"$work/err" | cat >"$work/out")
  status=${PIPESTATUS[0]}
  what=${backend:-automatic choice}
  [ "$status" = 0 ] || fail "$what: status $status: $(cat "$work/err")"
  [ -s "$work/err" ] && fail "$what: wrote to stderr: $(cat "$work/err")"
  [ "$(wc -l <"$work/out")" = 15 ] || fail "$what: $(wc -l <"$work/out") lines, wanted 15"
  grep -qxF "Usage: GLIMWEFT [ /S ] [ /T ] [ /B ]" "$work/out" || fail "$what: no usage line"
  grep -qxF "Typical command to install GLIMWEFT(tm):  GLIMWEFT /S /T" "$work/out" ||
    fail "$what: the usage text is cut short"
  [ -e "$work/GLWSETUP.BIN" ] && fail "$what: a settings file appeared"
done
echo "PASS"
