# A screenshot of the window shows what the screen model holds, at the whole
# scale the window uses: the start-up banner's row of the graphics screen
# (and of the monochrome text screen with /B), compared pixel for pixel with
# a headless snapshot of the same row. The text screen is shown at 4:3, each
# line of the window showing the snapshot's row under its centre (the
# window the same shape as for the graphics screen), or with square pixels
# with --square-pixels; the snapshot keeps the screen's own pixels.
source "$(dirname "$0")/window_common.bash"
need Xvfb xdotool python3 import convert
start_x
write_settings

# compare_banner SQUARE SHOT REFERENCE... : the banner row of the shot
# matches one of the references (the banner changes its line after four
# seconds); SQUARE is 1 for square pixels, 0 for 4:3.
compare_banner() {
  python3 - "$@" <<'PY'
import subprocess, sys
square = sys.argv.pop(1) == "1"

def load(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:]

shot_w, shot_h, shot = load(sys.argv[1])
best = None
for reference in sys.argv[2:]:
    ref_w, ref_h, ref = load(reference)
    rows = ref_h // 16
    shown_h = ref_h if square else max(ref_h, ref_w * 3 // 4)
    scale = min(shot_w // ref_w, shot_h // shown_h)
    if scale < 1:
        sys.exit(f"window {shot_w}x{shot_h} is smaller than the screen {ref_w}x{shown_h}")
    lines = shown_h * scale
    ox, oy = (shot_w - ref_w * scale) // 2, (shot_h - lines) // 2
    # The window's lines that show each of the snapshot's rows.
    lines_of = {}
    for sy in range(lines):
        lines_of.setdefault(int((sy + 0.5) * ref_h / lines), []).append(sy)
    banner_row = rows - 2  # the banner's row, counted from 1
    wrong, lit = 0, 0
    for line in range(16):
        if ref_h != 480 and line in (13, 14):
            continue  # the text cursor may blink in any cell
        y = (banner_row - 1) * 16 + line
        for x in range(ref_w):
            r = ref[(y * ref_w + x) * 3:(y * ref_w + x) * 3 + 3]
            lit += r != b"\0\0\0"
            for sy in lines_of[y]:
                for dx in (0, scale - 1):
                    sx = ox + x * scale + dx
                    s = shot[((oy + sy) * shot_w + sx) * 3:((oy + sy) * shot_w + sx) * 3 + 3]
                    wrong += s != r
    if lit == 0:
        sys.exit(f"{reference}: the reference banner row is blank")
    if wrong == 0:
        print(f"banner row matches {reference} at scale {scale}")
        sys.exit(0)
    best = wrong if best is None else min(best, wrong)
sys.exit(f"banner row differs from every reference ({best} pixels wrong at best)")
PY
}

check_screen() {
  local name=$1 square=0
  shift
  local tail=() option
  for option in "$@"; do
    if [ "$option" = --square-pixels ]; then square=1; else tail+=("$option"); fi
  done
  for when in 1 6; do
    mkdir -p "$WORK/ref$when"
    cp "$WORK/GLWSETUP.BIN" "$WORK/ref$when/"
    (cd "$WORK/ref$when" && "$GLW" --headless --keys "@$when dump end" \
      --snapshot "$WORK/$name-ref$when.png" "${tail[@]}") || fail "$name: headless reference failed"
  done
  start_program "$@"
  sleep 1
  import -window "$WINDOW_ID" "$WORK/$name-shot.png" || fail "$name: no screenshot"
  geometry=$(xdotool getwindowgeometry "$WINDOW_ID" | sed -n 's/.*Geometry: //p')
  echo "$name: the window is $geometry"
  [ -z "${WANT_GEOMETRY:-}" ] || [ "$geometry" = "$WANT_GEOMETRY" ] ||
    fail "$name: the window is $geometry, wanted $WANT_GEOMETRY"
  compare_banner "$square" "$WORK/$name-shot.png" "$WORK/$name-ref1.png" "$WORK/$name-ref6.png" ||
    fail "$name: the window does not show the screen model"
  type_keys q
  wait_program
  [ "$STATUS" = 0 ] || fail "$name: exit status $STATUS"
}

# Both screens in a window of one shape, twice the graphics screen: the
# text screen at 4:3 fills it as the graphics screen does.
WANT_GEOMETRY=1280x960 check_screen graphics
WANT_GEOMETRY=1280x960 check_screen text /B
WANT_GEOMETRY=1280x800 check_screen text-square /B --square-pixels
echo "PASS"
