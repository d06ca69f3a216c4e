#!/usr/bin/env bash
# Installs the Debian packages of the named groups that are missing; with no
# group named, every group. Uses apt-get as root, sudo otherwise; when
# neither works, names the packages to install and fails.
#
#   tools/setup.sh build          building the program (make install, make deb)
#   tools/setup.sh build test     and its tests (make test)
#   tools/setup.sh bench          bench/run: the benchmark library and the peers
#   tools/setup.sh package        make deb and the package tests
#   tools/setup.sh web            make web and the browser tests (also npm's package)
#
# A group is a plain list below: add a package to the group that needs it.
set -eu
cd "$(dirname "$0")/.."

# The program: compiler, build system and the hosts' libraries. The
# package's Build-Depends (debian/control) name the same libraries.
build_packages=(cmake g++ make pkg-config unifont scdoc
                libsdl2-dev libncurses-dev libpng-dev libgif-dev
                libx11-dev libxi-dev libxext-dev libxrender-dev libxss-dev
                libxrandr-dev libxinerama-dev libsystemd-dev)
# The Wayland host: its client libraries, and the protocol files it is made from.
build_packages+=(libwayland-dev libxkbcommon-dev wayland-protocols plasma-wayland-protocols)
# The unit, system and fuzz tests: the test libraries, the X server and what
# drives it, the terminal multiplexers, the savers, lockers and window
# managers the tests start, the checkers of the installed files.
test_packages=(libgtest-dev libgmock-dev clang clang-format libclang-rt-14-dev
               xvfb xdotool x11-utils x11-xserver-utils imagemagick python3 python3-tk
               tmux screen groff desktop-file-utils libxml2-utils
               xscreensaver xsecurelock dbus python3-dbus python3-dbusmock
               openbox xfwm4 fluxbox)
# The Wayland tests: the compositors (and a copy of KWin's), keys, screenshots
# and swayidle as a peer, the keyboard layouts of the xkb tests.
test_packages+=(sway swayidle wtype grim weston kwin-wayland wayland-utils xkb-data)
# bench/run: the benchmark library, and the peers it measures against
# (of the nine 2D hacks, deco is in xscreensaver-data, the rest in -extra).
bench_packages=(libbenchmark-dev xscreensaver-data xscreensaver-data-extra cmatrix libxtst6)
# make deb (debhelper, run under fakeroot by a normal user) and the package
# tests: lintian, and debootstrap for the throwaway Debian they install into.
package_packages=(debhelper dpkg-dev fakeroot lintian debootstrap)
# make web and the browser tests: Emscripten, with the acorn module its
# JavaScript optimizer needs; Chromium; and npm for the tests' one package
# from the npm registry, puppeteer-core (tests/browser/package-lock.json),
# installed below so that no test downloads anything. A Node.js from
# elsewhere brings an npm of its own, which Debian's npm package would
# replace: npm counts as there when its command is.
web_packages=(emscripten node-acorn chromium python3)
command -v npm >/dev/null || web_packages+=(npm)

groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(build test bench package web)
packages=()
for group in "${groups[@]}"; do
  case $group in
    build) packages+=("${build_packages[@]}") ;;
    test) packages+=("${test_packages[@]}") ;;
    bench) packages+=("${bench_packages[@]}") ;;
    package) packages+=("${build_packages[@]}" "${package_packages[@]}") ;;
    web) packages+=("${web_packages[@]}") ;;
    *) echo "tools/setup.sh: no group \"$group\" (build, test, bench, package, web)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  [[ " ${missing[*]} " == *" $p "* ]] && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${missing[@]}"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${missing[@]}"
  else
    echo "Please install these packages and try again: ${missing[*]}" >&2
    exit 1
  fi
fi

# The web group's npm package as locked, when the lock is newer than what
# npm last installed.
browser_tests=tests/browser
if [[ " ${groups[*]} " == *" web "* ]] &&
   [ ! "$browser_tests/node_modules/.package-lock.json" -nt "$browser_tests/package-lock.json" ]; then
  echo "Installing the browser tests' npm package (puppeteer-core)"
  (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
