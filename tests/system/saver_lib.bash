# Shared by the saver_*.sh tests of hack mode: a private X server (split into
# monitors when asked), the program installed into a staging prefix, a
# throwaway user for peers that refuse root, screenshots and their check.
# Sourced with the program's path as $1 and the build directory as $2.
source "$(dirname "${BASH_SOURCE[0]}")/window_common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/waiting.bash"
BUILD=$(realpath "${2:-$(dirname "$GLW")}")
HERE=$(realpath "$(dirname "${BASH_SOURCE[0]}")")
STARTED=()    # process ids this test started, stopped in reverse at the end

cleanup() {
  local i
  for ((i = ${#STARTED[@]} - 1; i >= 0; i--)); do stop_pid "${STARTED[i]}"; done
  [ -n "$XVFB_PID" ] && stop_pid "$XVFB_PID"
  remove_throwaways
  rm -rf "$WORK"
}

need Xvfb xrandr import python3

# An X server of the given size that keeps its state between clients
# (-noreset), split into monitors of the given widths side by side.
start_monitors() {
  local height=$1 total=0 width x=0 i=0
  shift
  for width in "$@"; do total=$((total + width)); done
  XVFB_SCREEN=${total}x${height}x24 start_x
  MONITORS=()
  for width in "$@"; do
    # The first monitor takes over the screen's own output, so that none
    # encloses the others.
    local output=none
    ((i == 0)) && output=screen
    xrandr --setmonitor "glw-$i" "$width/$((width / 4))x$height/$((height / 4))+$x+0" $output \
      >/dev/null || fail "xrandr --setmonitor failed"
    MONITORS+=("${width}x${height}+$x+0")
    x=$((x + width))
    i=$((i + 1))
  done
}

# The program as a user installs it, readable by every user.
install_prefix() {
  PREFIX=$WORK/prefix
  chmod 755 "$WORK"
  cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
    fail "cmake --install: $(cat "$WORK/install.log")"
}

# The settings file of a Random Spots run (a text pattern on the graphics
# screen's 30 rows, spread over the whole width within seconds) in DIR.
spots_settings_in() {
  mkdir -p "$1"
  write_settings PatternNumber=2
  mv "$WORK/GLWSETUP.BIN" "$1/GLWSETUP.BIN"
}

# The running copies of the installed program (or of the one given).
copies() {
  pgrep -f "^${1:-$PREFIX/bin/glimweft} " | sort -n
}

# Waits until there are N copies; sets PIDS.
wait_copies() {
  local want=$1 i
  for i in $(seq 300); do
    mapfile -t PIDS < <(copies "${2:-}")
    ((${#PIDS[@]} == want)) && return 0
    sleep 0.1
  done
  fail "wanted $want copies, found ${#PIDS[@]}: ${PIDS[*]}"
}

# Waits up to 30 s until a screenshot passes the picture check for the areas;
# prints the check's lines (of the last try on failure).
wait_for_pictures() {
  local i
  for i in $(seq 30); do
    import -window root -depth 8 "$WORK/shot.ppm" 2>/dev/null &&
      python3 "$HERE/saver_picture.py" "$WORK/shot.ppm" "$@" >"$WORK/check.txt" && {
      cat "$WORK/check.txt"
      return 0
    }
    sleep 1
  done
  cat "$WORK/check.txt"
  return 1
}

# Whether the process runs (a zombie that its parent has not yet reaped has
# ended).
running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z ]]
}

# Seconds (to a hundredth) until none of the processes runs; gives up at 10.
seconds_until_gone() {
  local start=${EPOCHREALTIME/./} now pid alive
  while :; do
    now=${EPOCHREALTIME/./}
    alive=0
    for pid in "$@"; do running "$pid" && alive=1; done
    ((alive == 0 || now - start > 10000000)) && break
    sleep 0.02
  done
  printf '%d.%02d\n' $(((now - start) / 1000000)) $(((now - start) / 10000 % 100))
}

# Fails unless the pictures in the areas (monitors of a screenshot, each
# holding the 640 x 480 picture at scale 1) differ in most of their lit
# pixels: copies started at the same moment must not draw the same picture.
pictures_differ() {
  local shot=$1
  shift
  python3 - "$HERE" "$shot" "$@" <<'PY' || fail "the copies drew the same picture"
import re, sys
sys.path.insert(0, sys.argv[1])
from saver_picture import read_ppm, target
w, h, data = read_ppm(sys.argv[2])
pictures = []
for area in sys.argv[3:]:
    aw, ah, ax, ay = map(int, re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)", area).groups())
    _, tx, ty, tw, th = target(aw, ah)
    pictures.append([data[((ay + ty + y) * w + ax + tx) * 3:((ay + ty + y) * w + ax + tx + tw) * 3]
                     for y in range(th)])
first, second = pictures[0], pictures[1]
lit = differ = 0
for row_a, row_b in zip(first, second):
    for i in range(0, min(len(row_a), len(row_b)), 3):
        a, b = row_a[i:i + 3], row_b[i:i + 3]
        if any(a) or any(b):
            lit += 1
            differ += a != b
print(f"the copies' pictures: {differ} of {lit} lit pixels differ")
sys.exit(0 if lit and differ * 2 > lit else 1)
PY
}
