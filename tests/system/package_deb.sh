#!/usr/bin/env bash
# make deb, run by a normal user (a throwaway one when the test runs as
# root) in a copy of the tree, builds glimweft_VERSION_ARCH.deb: exactly the
# expected files, a stripped program whose debug symbols are in the dbgsym
# package, dependencies on the program's shared libraries only (computed
# from the binary: nothing of the tests or the bench), the version of the
# build files, and lintian finds neither an error nor a warning in it.
set -u
source_dir=$(realpath "$(dirname "$0")/../..")
for tool in dpkg-buildpackage dpkg-deb lintian fakeroot readelf git make cmake; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing (tools/setup.sh package)"; exit 77; }
done
source "$(dirname "$0")/throwaway_user.bash"
trap remove_throwaways EXIT
throwaway_dir work glw-deb
user=
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The tree as it is, readable by the builder.
mkdir -p "$work/tree"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf -) | tar -xf - -C "$work/tree"
run_as_builder=()
if [ "$(id -u)" -eq 0 ]; then
  user=glwdeb$$
  make_throwaway_user "$user" -m -s /bin/sh || { user=; echo "FAIL: useradd failed"; exit 1; }
  chown -R "$user:" "$work/tree"
  run_as_builder=(as_throwaway "$user" env -i PATH=/usr/bin:/bin HOME="$(throwaway_home "$user")")
fi
"${run_as_builder[@]}" make -C "$work/tree" deb JOBS=6 >"$work/make.log" 2>&1 ||
  { echo "FAIL: make deb as $(id -un ${user:+"$user"}):"; tail -n 30 "$work/make.log"; exit 1; }
version=$(sed -n 's/^project(glimweft VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb=$work/tree/glimweft_${version}_$arch.deb
[ -f "$deb" ] || { echo "FAIL: no $(basename "$deb"): $(ls "$work/tree"/*.deb 2>&1)"; exit 1; }
echo "built $(basename "$deb") as $(id -un ${user:+"$user"})"

# The hosts that need libraries of their own are modules, in the library
# folder's glimweft/.
multiarch=$(dpkg-architecture -q DEB_HOST_MULTIARCH)
expected=$( (
  for module in host-terminal host-wayland host-window host-x11_saver layer-x11 window-sound; do
    echo "usr/lib/$multiarch/glimweft/$module.so"
  done
  echo "usr/bin/glimweft
usr/libexec/xsecurelock/saver_glimweft
usr/share/applications/glimweft.desktop
usr/share/applications/screensavers/glimweft.desktop
usr/share/bash-completion/completions/glimweft
usr/share/doc/glimweft/changelog.gz
usr/share/doc/glimweft/copyright
usr/share/icons/hicolor/128x128/apps/glimweft.png
usr/share/icons/hicolor/16x16/apps/glimweft.png
usr/share/icons/hicolor/22x22/apps/glimweft.png
usr/share/icons/hicolor/24x24/apps/glimweft.png
usr/share/icons/hicolor/256x256/apps/glimweft.png
usr/share/icons/hicolor/32x32/apps/glimweft.png
usr/share/icons/hicolor/48x48/apps/glimweft.png
usr/share/icons/hicolor/64x64/apps/glimweft.png
usr/share/icons/hicolor/scalable/apps/glimweft.svg
usr/share/man/man1/glimweft.1.gz
usr/share/xscreensaver/config/glimweft.xml"
) | LC_ALL=C sort)
got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)
[[ $got == "$expected" ]] || fail "the package holds:"$'\n'"$got"$'\n'"wanted:"$'\n'"$expected"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] ||
  fail "package version $(dpkg-deb -f "$deb" Version), CMakeLists.txt says $version"

# Stripped, with the symbols split off into the dbgsym package; the
# unpacked program opens its modules where the package put them.
dpkg-deb -x "$deb" "$work/unpacked"
sections=$(readelf -S --wide "$work/unpacked/usr/bin/glimweft")
grep -q '\.debug_info' <<<"$sections" && fail "the packaged program keeps its debug symbols"
grep -q '\.symtab' <<<"$sections" && fail "the packaged program keeps its symbol table"
dbgsym=$work/tree/build-deb/glimweft-dbgsym_${version}_$arch.deb
if [ -f "$dbgsym" ]; then
  dpkg-deb -c "$dbgsym" | grep -q '/usr/lib/debug/.build-id/.*\.debug$' ||
    fail "the dbgsym package has no debug file"
else
  fail "no $(basename "$dbgsym")"
fi
said=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/unpacked/usr/bin/glimweft" --window 2>&1 </dev/null)
[[ $said == *"no display"* ]] || fail "the unpacked program's window did not open: $said"
"$work/unpacked/usr/bin/glimweft" --list-backends | grep -qw x11-saver ||
  fail "the packaged program has no hack mode: $("$work/unpacked/usr/bin/glimweft" --list-backends)"

# The dependencies are the libraries the program and its modules link, as
# dpkg-shlibdeps found them: libc6 and SDL among them, and nothing but
# libraries.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libc6 libsdl2-2.0-0 libx11-6 libncursesw6 libpng16-16 libgif7; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
done
while IFS= read -r package; do
  [[ $package == lib* ]] || fail "Depends names $package, which is no library"
  [[ $package == libgtest* || $package == libgmock* || $package == libbenchmark* ]] &&
    fail "Depends names the test package $package"
done < <(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep .)

# lintian, on the package as users get it.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>&1 ||
  fail "lintian:"$'\n'"$(cat "$work/lintian.txt")"
grep -v "running with root privileges" "$work/lintian.txt"
((failures == 0)) && echo "package: all checks passed"
exit $((failures > 0))
