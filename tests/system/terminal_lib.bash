# Shared by the terminal_*.sh tests: runs glimweft in a pane of a private
# tmux server and reads back what the pane shows. Sourced, not run.

GLW_BIN=$(realpath "$1")
GLW_SOURCE=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# A missing tool skips the test: exit status 77.
glw_skip() {
  echo "note: $1; terminal test skipped"
  exit 77
}

command -v tmux >/dev/null || glw_skip "tmux is missing"
command -v python3 >/dev/null || glw_skip "python3 is missing"

GLW_DIR=$(mktemp -d "${TMPDIR:-/tmp}/glw-terminal.XXXXXX")
GLW_SOCKET=
GLW_SOCKETS=()
glw_cleanup() {
  local socket
  for socket in "${GLW_SOCKETS[@]}"; do tmux -L "$socket" kill-server 2>/dev/null; done
  rm -rf "$GLW_DIR"
}
trap glw_cleanup EXIT

# Character sets: the pane needs UTF-8 to show the code page's glyphs.
if locale -a 2>/dev/null | grep -qi '^c\.utf-\?8$'; then
  export LC_ALL=C.UTF-8
fi

cat >"$GLW_DIR/tmux.conf" <<'EOF'
set -g status off
set -g default-terminal tmux-256color
set -g history-limit 0
EOF
if ! infocmp tmux-256color >/dev/null 2>&1; then
  sed -i 's/tmux-256color/screen-256color/' "$GLW_DIR/tmux.conf"
fi

fail() {
  echo "FAIL: $1"
  echo "--- pane:"
  glw_capture 2>/dev/null
  exit 1
}

tmx() {
  tmux -L "$GLW_SOCKET" -f "$GLW_DIR/tmux.conf" "$@"
}

# The settings record: the 18 words of the record, then its reserved bytes.
# Pattern 2 (Random Spots) with the drawing character 177, menu colours
# LtYellow on Blue, and an idle time-out so that no settings form appears.
glw_write_settings() {
  python3 - "$GLW_DIR/GLWSETUP.BIN" <<'EOF'
import struct, sys
words = [0] * 18
words[0] = 2      # PatternNumber
words[1] = 1      # CharacterIndex: code 177
words[11] = 15    # ColorRange
words[12] = 7     # Foreground
words[14] = 14    # MenuForeground: LtYellow
words[15] = 1     # MenuBackground: Blue
words[17] = 60    # TsrTimeout
record = struct.pack('<18h', *words) + bytes(274 - 36)
open(sys.argv[1], 'wb').write(record)
EOF
}

# The recipe the README gives after the line that names FILE ("in
# `~/.tmux.conf`"): the indented lines of the block that follows it.
glw_readme_recipe() {
  python3 - "$GLW_SOURCE/README.md" "$1" <<'EOF'
import sys
lines = open(sys.argv[1]).read().split("\n")
at = next(i for i, line in enumerate(lines) if line.rstrip().endswith("in `%s`" % sys.argv[2]))
at += 1
while not lines[at].strip():
    at += 1
while at < len(lines) and lines[at].startswith("      "):
    print(lines[at].strip())
    at += 1
EOF
}

# A shell in a new pane of the given size, on a tmux server of its own.
glw_start_shell() {
  GLW_SOCKET="glw-$$-$RANDOM-${#GLW_SOCKETS[@]}"
  GLW_SOCKETS+=("$GLW_SOCKET")
  tmx new-session -d -x "$1" -y "$2" -c "$GLW_DIR" \
    "env PS1='glw-shell\$ ' bash --norc --noprofile" || fail "tmux cannot start"
  glw_wait_for 'glw-shell$' || fail "no shell prompt"
}

glw_capture() {
  tmx capture-pane -p -e -N
}

# Waits up to 20 s for the text to appear in the pane.
glw_wait_for() {
  local i
  for i in $(seq 200); do
    tmx capture-pane -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to 20 s for a pane format (e.g. #{alternate_on}) to read a value.
glw_wait_format() {
  local i
  for i in $(seq 200); do
    [ "$(tmx display -p "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  return 1
}

# Clears the pane and waits until it is clear, so that no earlier run's
# status is read for the next one.
glw_fresh_pane() {
  local i
  tmx send-keys "clear" Enter
  for i in $(seq 200); do
    tmx capture-pane -p | grep -q "glw-status" || return 0
    sleep 0.1
  done
  fail "the pane was not cleared"
}

# Runs glimweft with the arguments in the pane (leading NAME=value words set
# its environment); its process id lands in $GLW_DIR/pid and its exit
# status is printed as "glw-status=N".
glw_run() {
  local environment=""
  while [[ "${1:-}" == *=* && "${1:-}" != -* && "${1:-}" != /* ]]; do
    environment+="$1 "
    shift
  done
  rm -f "$GLW_DIR/pid"
  tmx send-keys "clear; bash -c 'echo \$\$ > pid; ${environment}exec $GLW_BIN $*'; echo glw-status=\$?" Enter
}

glw_pid() {
  local i
  for i in $(seq 100); do
    [ -s "$GLW_DIR/pid" ] && cat "$GLW_DIR/pid" && return 0
    sleep 0.1
  done
  return 1
}

# The shell is back: main screen, cursor shown, input echoed and cooked.
glw_expect_shell_back() {
  local status=$1
  glw_wait_for "glw-status=$status" || fail "no exit status $status"
  glw_wait_format '#{alternate_on}' 0 || fail "still in the alternate screen"
  [ "$(tmx display -p '#{cursor_flag}')" = 1 ] || fail "cursor hidden"
  [ "$(tmx display -p '#{keypad_cursor_flag}')" = 0 ] || fail "cursor keys left in application mode"
  GLW_CHECK=$((${GLW_CHECK:-0} + 1))
  tmx send-keys "echo ok-\$((6*7))-$GLW_CHECK; stty -a | tr ' ' '\\n' | grep -x -e echo -e icanon | tr '\\n' ,; echo modes-$GLW_CHECK" Enter
  glw_wait_for "ok-42-$GLW_CHECK" || fail "the shell does not answer"
  glw_wait_for "echo ok-\$((6*7))-$GLW_CHECK" || fail "typing is not echoed"
  glw_wait_for "icanon,echo,modes-$GLW_CHECK" || fail "terminal modes not restored"
}

# Checks on the cells the pane shows; see pane_cells below.
glw_cells() {
  glw_capture | python3 -c "$GLW_PANE_CELLS" "$@"
}

# Retries a glw_cells check for up to 10 s; prints why the last one failed.
glw_cells_soon() {
  local i
  for i in $(seq 100); do
    glw_cells "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  glw_cells "$@" 2>&1
  return 1
}

# Reads `capture-pane -p -e -N` into cells of (character, fg, bg, bold), colours as
# terminal colour numbers (-1 for the default), and answers:
#   text ROW                  the row's characters
#   color ROW COL             "FG BG " of one cell, "FG BG bold" when bold
#   pattern FIRST LAST CHARS BG [LEFT]
#       rows FIRST to LAST hold only blanks and CHARS within the screen's
#       80 columns, on background BG, with CHARS in at least 20 cells, and
#       nothing right of them (trailing blanks, which the pane leaves out,
#       are not checked); the screen starts at column LEFT + 1 (LEFT 0 by
#       default), and left of it every cell is a blank on black
#   black FIRST LAST          rows FIRST to LAST are blanks on black
GLW_PANE_CELLS=$(
  cat <<'EOF'
import re, sys
rows = []
fg, bg, bold = -1, -1, False
for line in sys.stdin.read().split('\n'):
    cells = []
    for part in re.split(r'(\x1b\[[0-9;:]*m)', line):
        if part.startswith('\x1b['):
            codes = [int(c) if c else 0 for c in re.split('[;:]', part[2:-1])] or [0]
            i = 0
            while i < len(codes):
                c = codes[i]
                if c == 0: fg, bg, bold = -1, -1, False
                elif c == 1: bold = True
                elif c == 22: bold = False
                elif 30 <= c <= 37: fg = c - 30
                elif 90 <= c <= 97: fg = c - 90 + 8
                elif c == 39: fg = -1
                elif 40 <= c <= 47: bg = c - 40
                elif 100 <= c <= 107: bg = c - 100 + 8
                elif c == 49: bg = -1
                elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                    if c == 38: fg = codes[i + 2]
                    else: bg = codes[i + 2]
                    i += 2
                i += 1
        else:
            cells.extend((ch, fg, bg, bold) for ch in part)
    rows.append(cells)
def cell(r, c):
    row = rows[r - 1] if r - 1 < len(rows) else []
    return row[c - 1] if c - 1 < len(row) else (' ', -1, -1, False)
what = sys.argv[1]
if what == 'text':
    r = int(sys.argv[2])
    print(''.join(cl[0] for cl in rows[r - 1]) if r - 1 < len(rows) else '')
elif what == 'color':
    _, f, b, bright = cell(int(sys.argv[2]), int(sys.argv[3]))
    print(f, b, 'bold' if bright else '')
elif what == 'pattern':
    first, last, chars, want_bg = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5])
    left = int(sys.argv[6]) if len(sys.argv) > 6 else 0
    drawn = 0
    for r in range(first, last + 1):
        for c in range(1, left + 1):
            ch, f, b, _ = cell(r, c)
            if ch != ' ' or b != 0:
                sys.exit('row %d col %d: %r bg %d left of the screen' % (r, c, ch, b))
        for c in range(left + 1, left + 81):
            if r - 1 >= len(rows) or c - 1 >= len(rows[r - 1]):
                break  # the pane leaves out trailing blanks
            ch, f, b, _ = cell(r, c)
            if ch not in chars + ' ' or b != want_bg:
                sys.exit('row %d col %d: %r fg %d bg %d' % (r, c, ch, f, b))
            drawn += ch in chars
        for c in range(left + 81, len(rows[r - 1]) + 1 if r - 1 < len(rows) else 0):
            if cell(r, c)[0] != ' ':
                sys.exit('row %d col %d: drawn right of the screen' % (r, c))
    if drawn < 20:
        sys.exit('only %d cells drawn' % drawn)
elif what == 'black':
    for r in range(int(sys.argv[2]), int(sys.argv[3]) + 1):
        if r - 1 >= len(rows) or not rows[r - 1]:
            sys.exit('row %d: not in the pane' % r)
        for c, (ch, f, b, _) in enumerate(rows[r - 1], 1):
            if ch != ' ' or b != 0:
                sys.exit('row %d col %d: %r bg %d, not black' % (r, c, ch, b))
EOF
)
