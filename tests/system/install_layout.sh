#!/usr/bin/env bash
# Installing into a staging prefix with cmake --install gives exactly the
# Debian-style file list (make install, which builds a Release program of
# its own, is the package tests'); the installed program opens its hosts'
# modules from the installation, moved or not; the man page, the desktop entries, the
# icons, the xscreensaver description and the bash completion pass their
# own checkers, and the xsecurelock wrapper finds the installed program from
# wherever it is started.
set -u
bin=$(realpath "$1")
build=$(realpath "${2:-$(dirname "$bin")}")
source_dir=$(realpath "$(dirname "$0")/../..")
for tool in groff desktop-file-validate xmllint python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/glw-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The hosts built as modules go into the library folder's glimweft/.
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")
modules=$(cd "$build/glimweft-modules" 2>/dev/null && ls -- *.so 2>/dev/null)
expected=$( (
  echo "bin/glimweft
libexec/xsecurelock/saver_glimweft
share/applications/glimweft.desktop
share/applications/screensavers/glimweft.desktop
share/bash-completion/completions/glimweft
share/icons/hicolor/128x128/apps/glimweft.png
share/icons/hicolor/16x16/apps/glimweft.png
share/icons/hicolor/22x22/apps/glimweft.png
share/icons/hicolor/24x24/apps/glimweft.png
share/icons/hicolor/256x256/apps/glimweft.png
share/icons/hicolor/32x32/apps/glimweft.png
share/icons/hicolor/48x48/apps/glimweft.png
share/icons/hicolor/64x64/apps/glimweft.png
share/icons/hicolor/scalable/apps/glimweft.svg
share/man/man1/glimweft.1
share/xscreensaver/config/glimweft.xml"
  for module in $modules; do echo "${libdir:-lib}/glimweft/$module"; done
) | LC_ALL=C sort)

check_prefix() {
  local what=$1 prefix=$2
  local got
  got=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
  [[ $got == "$expected" ]] || fail "$what installed:"$'\n'"$got"$'\n'"wanted:"$'\n'"$expected"
  [[ -x $prefix/bin/glimweft && -x $prefix/libexec/xsecurelock/saver_glimweft ]] ||
    fail "$what: the program or the wrapper is not executable"
}

cmake --install "$build" --prefix "$work/cmake" >"$work/log" 2>&1 || fail "cmake --install: $(cat "$work/log")"
check_prefix "cmake --install" "$work/cmake"
# A prefix other than /usr: the install says where xscreensaver looks.
grep -q "xscreensaver reads descriptions only from its own directory, /usr/share/xscreensaver/config" \
  "$work/log" || fail "cmake --install into $work/cmake did not say where xscreensaver looks"

p=$work/cmake
# The installed program opens its hosts' modules from the installation,
# found from where the program is: also once the whole tree has moved.
# Asked for a host with nothing to show it on, the module itself answers.
loaded_from() {
  local program=$1 module=$2 path
  shift 2
  path=$(env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files "$program" "$@" </dev/null 2>&1 >/dev/null |
    sed -n "s/.*calling init: \\(.*\\/$module\\)$/\\1/p" | head -n 1)
  [ -n "$path" ] && realpath "$path"
}
cp -a "$p" "$work/moved"
for module in $modules; do
  case $module in
    host-window.so) option=--window ;;
    host-terminal.so) option=--terminal ;;
    host-x11_saver.so) option=-root ;;
    *) continue ;;
  esac
  for prefix in "$p" "$work/moved"; do
    got=$(loaded_from "$prefix/bin/glimweft" "$module" "$option")
    [[ $got == "$prefix/${libdir:-lib}/glimweft/$module" ]] ||
      fail "glimweft $option in $prefix loaded ${got:-no $module}"
  done
done
warnings=$(groff -man -ww -z "$p/share/man/man1/glimweft.1" 2>&1)
[[ -z $warnings ]] || fail "groff: $warnings"
grep -q '^\.TH "glimweft" "1"' "$p/share/man/man1/glimweft.1" || fail "the man page has no .TH line"
out=$(desktop-file-validate "$p/share/applications/glimweft.desktop" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $out ]] || fail "desktop-file-validate: $out"
# The screen-saver entry as xscreensaver-data's are: only a hint that
# Screensaver is no main category of menus (desktops list it by its folder).
saver_entry=$p/share/applications/screensavers/glimweft.desktop
out=$(desktop-file-validate "$saver_entry" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $(grep -v 'hint: value "Screensaver;" for key "Categories"' <<<"$out") ]] ||
  fail "desktop-file-validate: $out"
for key in "Categories=Screensaver;" "Exec=glimweft -root" "Icon=glimweft"; do
  grep -qx "$key" "$saver_entry" || fail "the screen-saver entry lacks $key"
done
grep -qx "Icon=glimweft" "$p/share/applications/glimweft.desktop" || fail "the desktop entry has no icon"
# Each PNG is as large as its folder says; the SVG is well formed.
for png in "$p"/share/icons/hicolor/*x*/apps/glimweft.png; do
  folder=$(basename "$(dirname "$(dirname "$png")")")
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")
  [[ $size == "$folder" ]] || fail "the icon in $folder is $size"
done
out=$(xmllint --noout "$p/share/icons/hicolor/scalable/apps/glimweft.svg" 2>&1) || fail "the SVG icon: $out"
out=$(xmllint --noout "$p/share/xscreensaver/config/glimweft.xml" 2>&1) || fail "xmllint: $out"
[[ $(xmllint --xpath 'string(/screensaver/@name)' "$p/share/xscreensaver/config/glimweft.xml") == glimweft ]] ||
  fail "the xscreensaver description does not name the program glimweft"

# The completion offers the options, directories after --settings-dir and
# files after an option that names one, each name whole.
mkdir -p "$work/names/a dir"
touch "$work/names/a file.png"
completion=$(PATH="$p/bin:$PATH" bash -c '
  source "$1"
  COMP_WORDS=(glimweft --set); COMP_CWORD=1; _glimweft; echo "${COMPREPLY[*]}"
  COMP_WORDS=(glimweft --hea); COMP_CWORD=1; _glimweft; echo "${COMPREPLY[*]}"
  cd "$2"
  COMP_WORDS=(glimweft --settings-dir a); COMP_CWORD=2; _glimweft; printf "<%s>" "${COMPREPLY[@]}"; echo
  COMP_WORDS=(glimweft --snapshot a); COMP_CWORD=2; _glimweft; printf "<%s>\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr -d "\n"; echo
' _ "$p/share/bash-completion/completions/glimweft" "$work/names" 2>&1)
[[ $completion == $'--settings-dir\n--headless\n<a dir>\n<a dir><a file.png>' ]] ||
  fail "completion gave: $completion"

# The desktop entry and the wrapper keep the settings in the configuration
# folder: run the commands they hold with a headless program instead.
exec_line=$(sed -n 's/^Exec=//p' "$p/share/applications/glimweft.desktop")
[[ $exec_line == *'XDG_CONFIG_HOME:-\\$HOME/.config}/glimweft'* ]] ||
  fail "the desktop entry does not use the configuration folder: $exec_line"
mkdir -p "$work/fake/bin" "$work/fake/libexec/xsecurelock" "$work/home"
cp "$p/libexec/xsecurelock/saver_glimweft" "$work/fake/libexec/xsecurelock/"
# A stand-in for the program that shows the arguments it was given.
printf '#!/bin/sh\nprintf "%%s|" "$@"\n' >"$work/fake/bin/glimweft"
chmod +x "$work/fake/bin/glimweft"
got=$(cd / && HOME=$work/home XDG_CONFIG_HOME= "$work/fake/libexec/xsecurelock/saver_glimweft")
[[ $got == "-root|--settings-dir|$work/home/.config/glimweft|" ]] || fail "wrapper ran: $got"
got=$(cd / && HOME=$work/home XDG_CONFIG_HOME=$work/conf "$work/fake/libexec/xsecurelock/saver_glimweft")
[[ $got == "-root|--settings-dir|$work/conf/glimweft|" ]] || fail "wrapper with XDG_CONFIG_HOME ran: $got"
# xsecurelock starts a saver named without a path (XSECURELOCK_SAVER=saver_glimweft)
# from its helper directory, by that bare name.
got=$(cd "$work/fake/libexec/xsecurelock" && HOME=$work/home XDG_CONFIG_HOME= python3 -c '
import os
os.execv("saver_glimweft", ["saver_glimweft"])')
[[ $got == "-root|--settings-dir|$work/home/.config/glimweft|" ]] || fail "wrapper started by its bare name ran: $got"
# A home whose name holds blanks and shell syntax is still one directory.
odd_home=$work/'a home $(echo no) `echo no` ; "x'
got=$(cd / && HOME=$odd_home XDG_CONFIG_HOME= "$work/fake/libexec/xsecurelock/saver_glimweft")
[[ $got == "-root|--settings-dir|$odd_home/.config/glimweft|" ]] || fail "wrapper with an odd home ran: $got"

# The desktop entry's command, unquoted as the desktop entry rules say (the
# string's escapes, then the shell-like quoting), and run.
got=$(cd / && HOME=$odd_home XDG_CONFIG_HOME= PATH=$work/fake/bin:$PATH python3 -c '
import subprocess, sys
line = open(sys.argv[1]).read().split("\nExec=")[1].split("\n")[0]
value = line.replace("\\\\", "\\")
args, word, quoted, i = [], None, False, 0
while i < len(value):
    c = value[i]
    if quoted and c == "\\" and value[i + 1] in "\"`$\\":
        word, i = (word or "") + value[i + 1], i + 2
        continue
    if c == "\"":
        quoted, word = not quoted, word or ""
    elif c == " " and not quoted:
        if word is not None:
            args.append(word)
        word = None
    else:
        word = (word or "") + c
    i += 1
args.append(word)
subprocess.run(args, check=True)
' "$p/share/applications/glimweft.desktop")
[[ $got == "--settings-dir|$odd_home/.config/glimweft|" ]] || fail "the desktop entry ran: $got"

# xscreensaver's settings dialog makes the command from the description's
# name and arguments: hack mode alone, which reads the configuration
# folder's settings by itself.
command=$(python3 -c '
import sys, xml.etree.ElementTree as tree
saver = tree.parse(sys.argv[1]).getroot()
print(" ".join([saver.get("name")] + [c.get("arg") for c in saver.iter("command")]))
' "$p/share/xscreensaver/config/glimweft.xml")
got=$(cd / && HOME=$odd_home XDG_CONFIG_HOME= PATH=$work/fake/bin:$PATH sh -c "$command")
[[ $got == "-root|" ]] || fail "the xscreensaver command \"$command\" ran: $got"

((failures == 0)) && echo "install layout: all checks passed"
exit $((failures > 0))
