#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any of them is missing. Uses apt-get as root, sudo otherwise; when neither
# works, names the packages to install and fails.
set -eu
packages=(cmake g++ make pkg-config libsdl2-dev libncurses-dev libpng-dev libgif-dev unifont
          libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libxi-dev
          xvfb xdotool tmux clang clang-format libclang-rt-14-dev x11-utils imagemagick python3
          libxext-dev scdoc groff desktop-file-utils libxml2-utils screen
          xscreensaver xsecurelock x11-xserver-utils python3-tk
          libxss-dev libsystemd-dev libxrandr-dev libxinerama-dev libxrender-dev dbus python3-dbus
          python3-dbusmock openbox xfwm4 fluxbox
          xscreensaver-data cmatrix libxtst6)  # the last line: bench/run's peers
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Please install these packages and try again: ${missing[*]}" >&2
  exit 1
fi
