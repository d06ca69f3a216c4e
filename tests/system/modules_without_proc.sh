#!/bin/bash
# Where the kernel does not say where the program lies (no /proc), no
# module is looked for in the current directory: one lying there would be
# loaded, and its code run. The stand-in module notes whether it ran. The
# program runs in a mount namespace of its own with /proc hidden.
set -u
GLW=$(realpath "$1")
for tool in unshare c++; do
  command -v $tool >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
unshare --mount --propagation private true 2>/dev/null ||
  { echo "SKIP: unshare cannot make a mount namespace here"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-modules-proc.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
hosts=" $("$GLW" --list-hosts) "
[[ $hosts == *" terminal "* || $hosts == *" window "* ]] ||
  { echo "SKIP: this build has neither the terminal nor the window"; exit 77; }

mkdir -p "$work/cwd/glimweft-modules" "$work/cwd/../lib/glimweft"
printf '%s\n' '#include <cstdio>' \
  "__attribute__((constructor)) static void Ran() { std::fclose(std::fopen(\"$work/ran\", \"w\")); }" >"$work/ran.cpp"
c++ -shared -fPIC -o "$work/cwd/glimweft-modules/host-terminal.so" "$work/ran.cpp" ||
  fail "c++ could not build the stand-in module"
cp "$work/cwd/glimweft-modules/host-terminal.so" "$work/cwd/glimweft-modules/host-window.so"
for host in terminal window; do
  [[ $hosts == *" $host "* ]] || continue
  status=0
  (cd "$work/cwd" && env -u DISPLAY -u WAYLAND_DISPLAY unshare --mount --propagation private \
    bash -c 'mount -t tmpfs none /proc && exec "$1" "$2"' _ "$GLW" "--$host" </dev/null \
    >"$work/out" 2>"$work/err") || status=$?
  [ -e "$work/ran" ] && fail "--$host without /proc ran a module from the current directory"
  rm -f "$work/ran"
  [ "$status" = 2 ] && [ "$(wc -l <"$work/err")" = 1 ] ||
    fail "--$host without /proc: status $status, said: $(cat "$work/err")"
done
((failures == 0)) && echo "PASS"
exit $((failures > 0))
