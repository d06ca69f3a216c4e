#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any of them is missing. Uses apt-get as root, sudo otherwise; when neither
# works, names the packages to install and fails.
set -eu
cd "$(dirname "$0")/.."
packages=(cmake g++ make pkg-config libsdl2-dev libncurses-dev libpng-dev libgif-dev unifont
          libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libxi-dev
          xvfb xdotool tmux clang clang-format libclang-rt-14-dev x11-utils imagemagick python3
          libxext-dev scdoc groff desktop-file-utils libxml2-utils screen
          xscreensaver xsecurelock x11-xserver-utils python3-tk
          libxss-dev libsystemd-dev libxrandr-dev libxinerama-dev libxrender-dev dbus python3-dbus
          python3-dbusmock openbox xfwm4 fluxbox
          xscreensaver-data cmatrix libxtst6)  # the last line: bench/run's peers

# The web group: the web page (make web) and its browser tests. Emscripten,
# with the acorn module its JavaScript optimizer needs; Chromium, and npm
# for the tests' one package from the npm registry, puppeteer-core
# (tests/browser/package-lock.json), installed here so that no test
# downloads anything. A Node.js from elsewhere brings an npm of its own,
# which Debian's npm package would replace, so npm counts as there when
# its command is.
web_packages=(emscripten node-acorn chromium)
command -v npm >/dev/null || web_packages+=(npm)
packages+=("${web_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  apt=(env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900)
  if [ "$(id -u)" -eq 0 ]; then
    "${apt[@]}" update -qq && "${apt[@]}" install -y -qq "${missing[@]}"
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo "${apt[@]}" update -qq && sudo "${apt[@]}" install -y -qq "${missing[@]}"
  else
    echo "Please install these packages and try again: ${missing[*]}" >&2
    exit 1
  fi
fi

# The web group's npm package, as locked; again only when the lock is newer
# than what npm last installed.
browser_tests=tests/browser
if [ ! "$browser_tests/node_modules/.package-lock.json" -nt "$browser_tests/package-lock.json" ]; then
  echo "Installing the browser tests' npm package (puppeteer-core)"
  (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
