#!/bin/bash
# The hosts that need libraries of their own are modules, opened only when
# chosen: the usage text, --help, --version, --list-hosts, --pop-up (which
# asks a resident copy through its socket alone) and headless runs
# (recorded, resident, dumping) load none of SDL, X11, ncurses, Wayland,
# systemd or D-Bus, even with a display named; asking for the terminal or the window
# opens that host's module and its libraries (the window's sound, SDL's, is
# not among them until a tone sounds); and a program whose modules
# are missing says which one it looked for and where, with status 2, as
# does one whose module was built for another version.
# Evidence: the dynamic loader's own list of every file it loads (needed
# ones and opened ones alike).
set -u
GLW=$(realpath "$1")
command -v python3 >/dev/null || { echo "SKIP: python3 is missing"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-modules.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
desktop='SDL|libX|libxcb|ncurses|tinfo|systemd|dbus|wayland|pulse|asound'
hosts=" $("$GLW" --list-hosts) "

# The files the loader loaded for a run: one name a line.
loaded() {
  (cd "$work" && LD_DEBUG=files DISPLAY=:99 "$GLW" "$@" </dev/null 2>&1 >/dev/null) |
    sed -n 's/.*file=\([^ ]*\) \[0\];  \(needed\|dynamically loaded\).*/\1/p' | sort -u
}

python3 "$(dirname "$0")/../../tools/settings_record.py" "$work/GLWSETUP.BIN"
runs=("/?" "--help" "-h" "--version" "--list-hosts" "--pop-up"
  "--headless --steps 50 --snapshot $work/s.png"
  "--headless --steps 50 --record $work/r.gif"
  "--headless /T --keys @1 Alt-T @2 Esc Y --limit 20")
for run in "${runs[@]}"; do
  # shellcheck disable=SC2086
  files=$(loaded $run)
  [ -n "$files" ] || fail "$run: the loader listed nothing (LD_DEBUG unread?)"
  hit=$(grep -E "$desktop" <<<"$files" | tr '\n' ' ')
  [ -z "$hit" ] || fail "$run loaded $hit"
  grep -q 'glimweft-modules\|/glimweft/host-' <<<"$files" && fail "$run opened a host's module"
done

# Asked for, a host's module and its libraries are opened.
if [[ $hosts == *" terminal "* ]]; then
  files=$(loaded --terminal)
  grep -q 'host-terminal\.so$' <<<"$files" || fail "--terminal did not open its module"
  grep -q 'ncurses' <<<"$files" || fail "--terminal did not load ncurses"
fi
if [[ $hosts == *" window "* ]]; then
  files=$(env -u DISPLAY -u WAYLAND_DISPLAY bash -c 'cd "$1" && LD_DEBUG=files "$2" --window 2>&1 >/dev/null' _ "$work" "$GLW" |
    sed -n 's/.*file=\([^ ]*\) \[0\];  \(needed\|dynamically loaded\).*/\1/p')
  grep -q 'host-window\.so$' <<<"$files" || fail "--window did not open its module"
  grep -q 'libX11' <<<"$files" || fail "--window did not load libX11"
  # SDL is the window's sound alone, opened at the first tone.
  grep -q 'SDL2\|window-sound' <<<"$files" && fail "--window loaded its sound before any tone"
fi

# The program alone, without its modules: a host asked for is refused with
# the module's name and the places looked in.
mkdir "$work/alone"
cp "$GLW" "$work/alone/glimweft"
for host in terminal window; do
  [[ $hosts == *" $host "* ]] || continue
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$work/alone/glimweft" "--$host" </dev/null >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 2 ] || fail "--$host without its module: status $status"
  grep -q "host-$host\.so" "$work/err" && grep -q "$work/alone/" "$work/err" ||
    fail "--$host without its module said: $(cat "$work/err")"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "--$host without its module: not one line: $(cat "$work/err")"
done
# A module of another version beside the program (left over from an older
# build or installation) is refused with one line and status 2: its code
# would be called with this program's layout. The stand-in has the
# symbols a host's module exports, for a version that never was.
modules=$(dirname "$GLW")/glimweft-modules
if [ -d "$modules" ] && command -v c++ >/dev/null; then
  for host in terminal window; do
    [[ $hosts == *" $host "* ]] || continue
    mkdir -p "$work/old/glimweft-modules"
    cp "$GLW" "$work/old/glimweft"
    cp "$modules"/*.so "$work/old/glimweft-modules/"
    printf '%s\n' 'extern "C" const char glw_module_version[] = "0.1";' \
      "extern \"C\" const void* const glw_host_code_${host}[2] = {(void*)8, (void*)8};" >"$work/old.cpp"
    c++ -shared -fPIC -o "$work/old/glimweft-modules/host-$host.so" "$work/old.cpp" ||
      { fail "c++ could not build the stand-in module"; break; }
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY "$work/old/glimweft" "--$host" </dev/null >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || fail "--$host with a module of another version: status $status"
    grep -q "host-$host\.so.*0\.1" "$work/err" && [ "$(wc -l <"$work/err")" = 1 ] ||
      fail "--$host with a module of another version said: $(cat "$work/err")"
  done
elif [ -d "$modules" ]; then
  ((failures == 0)) || exit 1
  echo "SKIP: c++ is missing"
  exit 77
fi
# "/T" on an X display with the resident layer's module missing: refused
# with the one line that names the module, not with a line about a missing
# display, and nothing left resident.
if [[ $hosts == *" window "* ]] && [ -d "$modules" ] && command -v Xvfb >/dev/null; then
  mkdir -p "$work/nolayer/glimweft-modules" "$work/runtime"
  chmod 700 "$work/runtime"
  cp "$GLW" "$work/nolayer/glimweft"
  cp "$modules"/*.so "$work/nolayer/glimweft-modules/"
  rm -f "$work/nolayer/glimweft-modules/layer-x11.so"
  Xvfb -displayfd 9 -nolisten tcp -screen 0 800x600x24 9>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  status=0
  (cd "$work" && DISPLAY=:$(head -n1 "$work/display") XDG_RUNTIME_DIR=$work/runtime \
    timeout 20 "$work/nolayer/glimweft" /T </dev/null >"$work/out" 2>"$work/err") || status=$?
  [ "$status" = 2 ] || fail "/T without the layer's module: status $status"
  grep -q 'layer-x11\.so' "$work/err" && [ "$(wc -l <"$work/err")" = 1 ] ||
    fail "/T without the layer's module said: $(cat "$work/err")"
  [ -z "$(ls "$work/runtime")" ] || fail "/T without the layer's module left $(ls "$work/runtime")"
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
fi

((failures == 0)) && echo "PASS"
exit $((failures > 0))
