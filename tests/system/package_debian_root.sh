#!/usr/bin/env bash
# The package on a bare Debian: a throwaway root made with debootstrap
# (minbase, the suite and mirror this machine uses), entered with chroot in
# a private mount namespace of its own, so nothing is left mounted. There:
#  1. apt install ./glimweft_*.deb brings in what the program needs;
#  2. glimweft -root, in a stand-in saver window on this machine's X
#     server, draws the pattern of ~/.config/glimweft, and SIGTERM ends it
#     as killed by SIGTERM;
#  3. apt remove glimweft leaves no file of it behind;
#  4. with only the build packages installed (tools/setup.sh build), a
#     normal user's make install into a DESTDIR builds and installs a
#     Release program, and make uninstall removes every file it put there
#     (and the modules' folder).
# A real chroot rather than dpkg --root: only a system of its own shows
# that the package's dependencies, and the build group, are complete.
source "$(dirname "$0")/saver_lib.bash" "$@"
[ "$(id -u)" -eq 0 ] || { echo "SKIP: debootstrap and chroot need root"; exit 77; }
need debootstrap chroot unshare dpkg-buildpackage lintian setpriv
python3 -c "import tkinter" 2>/dev/null || { echo "SKIP: python3-tk is missing"; exit 77; }
source_dir=$(realpath "$HERE/../..")
target=$WORK/debian
failures=0
soft_fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# Runs a command as root inside the throwaway root.
in_root() {
  unshare --mount --propagation private -- sh -c '
    root=$1; shift
    mount -t proc proc "$root/proc" && mount --rbind /dev "$root/dev" &&
      exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
        DEBIAN_FRONTEND=noninteractive "$@"' _ "$target" "$@"
}

# The package, built from the tree as it is.
GLW_DEB_BUILD=$WORK/deb-build bash "$source_dir/tools/make_deb.sh" "$WORK" >"$WORK/deb.log" 2>&1 ||
  fail "make_deb.sh: $(tail -n 20 "$WORK/deb.log")"
deb=$(ls "$WORK"/glimweft_*.deb)

suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian
start=$SECONDS
debootstrap --variant=minbase "$suite" "$target" "$mirror" >"$WORK/debootstrap.log" 2>&1 ||
  fail "debootstrap $suite from $mirror: $(tail -n 5 "$WORK/debootstrap.log")"
echo "debootstrap: a bare $suite in $((SECONDS - start)) s"

# 1. apt install ./glimweft_*.deb
before=$(in_root sh -c 'find / -xdev -path /proc -prune -o -print | sort')
cp "$deb" "$target/tmp/"
start=$SECONDS
in_root apt-get update -qq >"$WORK/apt.log" 2>&1 &&
  in_root sh -c 'cd /tmp && apt-get install -y -qq --no-install-recommends ./glimweft_*.deb' \
    >>"$WORK/apt.log" 2>&1 || fail "apt install ./$(basename "$deb"): $(tail -n 20 "$WORK/apt.log")"
rm -f "$target/tmp/$(basename "$deb")"
echo "apt install ./$(basename "$deb"): $(($(in_root dpkg-query -W -f='.\n' | wc -l))) packages, $((SECONDS - start)) s"
in_root dpkg-query -L glimweft | sort >"$WORK/package-paths"

# 2. glimweft -root in a stand-in saver window, its settings in the
# configuration folder it reads by default.
XVFB_SCREEN=800x600x24 start_x
spots_settings_in "$target/root/.config/glimweft"
mkfifo "$WORK/window.in"
python3 "$HERE/saver_window.py" 640 480 <"$WORK/window.in" >"$WORK/window.out" &
STARTED+=($!)
exec 7>"$WORK/window.in"  # the window lives while this end is open
for _ in $(seq 100); do
  window=$(head -n 1 "$WORK/window.out" 2>/dev/null)
  [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "the stand-in window did not open"
# The chroot shares this machine's network, so the server's abstract socket.
in_root env DISPLAY="$DISPLAY" XSCREENSAVER_WINDOW="$window" HOME=/root glimweft -root \
  2>"$WORK/err.txt" &
GLW_PID=$!
wait_for_pictures 640x480+0+0 || soft_fail "the installed glimweft -root drew no picture in its window"
kill -TERM "$GLW_PID"
wait "$GLW_PID"
status=$?
GLW_PID=
[ "$status" = $((128 + 15)) ] || soft_fail "glimweft -root ended with status $status after SIGTERM, not as killed by it"
[ -s "$WORK/err.txt" ] && soft_fail "glimweft -root wrote: $(cat "$WORK/err.txt")"
rm -rf "$target/root/.config"

# 3. apt remove glimweft
in_root apt-get remove -y -qq glimweft >>"$WORK/apt.log" 2>&1 || fail "apt remove glimweft: $(tail -n 5 "$WORK/apt.log")"
left=$(in_root sh -c 'find / -xdev -path /proc -prune -o -name "*glimweft*" -print')
[ -z "$left" ] || soft_fail "apt remove glimweft left: $left"
while IFS= read -r path; do
  [[ -e $target$path && $before != *"$path"* && ! -d $target$path ]] && soft_fail "apt remove left $path"
done <"$WORK/package-paths"
in_root dpkg-query -W -f='${Status}' glimweft 2>/dev/null | grep -q "installed" &&
  soft_fail "dpkg still lists glimweft: $(in_root dpkg-query -W -f='${Status}' glimweft)"
echo "apt remove glimweft: nothing of it left"

# 4. make install as a normal user with the build packages only.
mkdir -p "$target/home/builder/src"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
  tar --null -T - -cf -) | tar -xf - -C "$target/home/builder/src"
start=$SECONDS
in_root /home/builder/src/tools/setup.sh build >"$WORK/setup.log" 2>&1 ||
  fail "tools/setup.sh build: $(tail -n 10 "$WORK/setup.log")"
echo "tools/setup.sh build: $((SECONDS - start)) s"
for absent in libgtest-dev xvfb libbenchmark-dev debhelper; do
  in_root dpkg-query -W -f='${Status}' "$absent" 2>/dev/null | grep -q "install ok installed" &&
    soft_fail "the build group brought in $absent"
done
in_root useradd -s /bin/sh builder || fail "useradd in the throwaway root failed"
in_root chown -R builder: /home/builder
as_builder() {
  in_root setpriv --reuid builder --regid builder --init-groups \
    env HOME=/home/builder USER=builder "$@"
}
start=$SECONDS
as_builder make -C /home/builder/src install "DESTDIR=/home/builder/a stage" PREFIX=/usr/local JOBS=6 \
  >"$WORK/install.log" 2>&1 || fail "make install as a user: $(tail -n 20 "$WORK/install.log")"
echo "make install DESTDIR= as a user: $((SECONDS - start)) s"
stage="$target/home/builder/a stage/usr/local"
[ -x "$stage/bin/glimweft" ] || soft_fail "make install put no program into the DESTDIR"
grep -q "CMAKE_BUILD_TYPE:STRING=Release" "$target/home/builder/src/build-release/CMakeCache.txt" ||
  soft_fail "the installed program is not a Release build"
grep -q "xscreensaver reads descriptions only from its own directory" "$WORK/install.log" ||
  soft_fail "make install with PREFIX=/usr/local did not say where xscreensaver looks"
[ -e "$target/home/builder/src/build-release/glw_tests" ] && soft_fail "make install built the tests"
as_builder make -C /home/builder/src uninstall "DESTDIR=/home/builder/a stage" >"$WORK/uninstall.log" 2>&1 ||
  soft_fail "make uninstall: $(tail -n 5 "$WORK/uninstall.log")"
left=$(find "$target/home/builder/a stage" -type f -o -type d -name glimweft)
[ -z "$left" ] || soft_fail "make uninstall left: $left"

((failures == 0)) || exit 1
echo "package on a bare Debian: ok"
