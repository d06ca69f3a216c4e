#!/usr/bin/env bash
# Builds the Debian package glimweft_VERSION_ARCH.deb with debhelper (the
# debian/ folder) from a copy of the source tree in build-deb/, so that
# nothing is written beside the tree, and puts the package into OUT (the
# tree's top by default). The debug symbols go into
# build-deb/glimweft-dbgsym_VERSION_ARCH.deb. Needs no root (the package
# asks for none: Rules-Requires-Root: no), only the packages of
# tools/setup.sh package.
#
#   tools/make_deb.sh [OUT]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath "${1:-$root}")
work=${GLW_DEB_BUILD:-$root/build-deb}
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
source_dir=$work/glimweft-$version

rm -rf "$work"
mkdir -p "$source_dir"
# The tree as it is now, without the build directories, earlier packages or
# what git ignores.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -xf - -C "$source_dir"
else
  tar -C "$root" --exclude='./build*' --exclude='./glimweft_*.deb' -cf - . | tar -xf - -C "$source_dir"
fi

echo "Building glimweft_${version}_$arch.deb in $work"
(cd "$source_dir" && dpkg-buildpackage -b -us -uc -j"${JOBS:-$(nproc)}") >"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log" >&2
  echo "make deb: dpkg-buildpackage failed; the whole log is $work/build.log" >&2
  exit 1
}
cp "$work/glimweft_${version}_$arch.deb" "$out/"
echo "$out/glimweft_${version}_$arch.deb"
