#!/bin/bash
# tmux's lock with glimweft, configured as the README says (its lines read
# from the README, the idle time made short): two clients of different
# sizes, the usual 80 x 24 among them, locked at once by the idle time and
# then by prefix X each run their own copy in their own terminal, at that
# terminal's size, and show the pattern; a key ends that client's copy
# alone, and the client shows its session again. The clients are real tmux
# clients, each in a pane of an outer tmux server that stands for the
# user's terminal.
for tool in tmux python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
source "$(dirname "$0")/terminal_lib.bash"
glw_write_settings

recipe=$(glw_readme_recipe "~/.tmux.conf")
[[ $recipe == *lock-command* && $recipe == *lock-after-time* && $recipe == *lock-server* ]] ||
  fail "the README's tmux recipe is not there: $recipe"
inner="glw-inner-$$-$RANDOM"
inner_conf=$GLW_DIR/inner.conf
{
  echo "set -g status off"
  sed -e "s|\"glimweft |\"$GLW_BIN |" -e "s|~/.config/glimweft|$GLW_DIR|" \
    -e "s|lock-after-time [0-9]*|lock-after-time 2|" <<<"$recipe"
} >"$inner_conf"
inner_tmux() { tmux -L "$inner" -f "$inner_conf" "$@"; }
trap 'inner_tmux kill-server 2>/dev/null; glw_cleanup' EXIT
inner_tmux new-session -d -s work -x 80 -y 24 \
  "env PS1='inner\$ ' bash --norc --noprofile" || fail "the inner tmux cannot start"
inner_tmux send-keys -t work "echo session-text-\$((6*7))" Enter

# Two outer terminals of different sizes, each attached to the session.
sizes=("80 24" "100 30")
sockets=()
for size in "${sizes[@]}"; do
  glw_start_shell $size
  sockets+=("$GLW_SOCKET")
  tmx send-keys "tmux -L $inner -f $inner_conf attach -t work" Enter
  glw_wait_for session-text-42 || fail "client $size does not show the session"
done
use() { GLW_SOCKET=${sockets[$1]}; }

# The copies, one per client, each on its own terminal.
copies() { pgrep -f "^$GLW_BIN --terminal --settings-dir $GLW_DIR" | sort; }

# Both clients locked: both show the pattern (Random Spots on blue) where it
# belongs in their terminal, and two copies run on terminals of their sizes.
expect_locked() {
  local i
  use 0
  glw_cells_soon pattern 1 21 "▒" 4 0 || fail "$1: the 80 x 24 client shows no pattern"
  glw_cells text 23 | grep -qE "GLIMWEFT\(tm\) 2\.1c|F1 Options" ||
    fail "$1: the 80 x 24 client shows no banner on row 23"
  use 1
  glw_cells_soon pattern 1 26 "▒" 4 10 || fail "$1: the 100 x 30 client shows no pattern"
  pids=()
  for i in $(seq 200); do
    mapfile -t pids < <(copies)
    ((${#pids[@]} == 2)) && break
    sleep 0.1
  done
  ((${#pids[@]} == 2)) || fail "$1: wanted two copies, found: ${pids[*]}"
  declare -gA size_of=()
  for pid in "${pids[@]}"; do
    tty=$(readlink "/proc/$pid/fd/0")
    size_of[$pid]=$(stty -F "$tty" size)
  done
  got=$(printf '%s\n' "${size_of[@]}" | sort | tr '\n' ,)
  [[ $got == "24 80,30 100," ]] || fail "$1: the copies' terminals are $got, wanted 24 80 and 30 100"
}

# A key in the large client ends its copy; the other goes on drawing until
# a key of its own.
expect_unlocked_one_by_one() {
  local i big=
  use 1
  for pid in "${pids[@]}"; do [[ ${size_of[$pid]} == "30 100" ]] && big=$pid; done
  tmx send-keys q
  for i in $(seq 200); do kill -0 "$big" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$big" 2>/dev/null && fail "$1: the large client's copy did not end"
  glw_wait_for session-text-42 || fail "$1: the large client is not redrawn"
  mapfile -t left < <(copies)
  ((${#left[@]} == 1)) || fail "$1: the small client's copy ended too"
  use 0
  before=$(tmx capture-pane -p)
  sleep 0.5
  [[ $(tmx capture-pane -p) != "$before" ]] || fail "$1: the small client stopped drawing"
  tmx send-keys Space
  for i in $(seq 200); do [[ -z $(copies) ]] && break; sleep 0.1; done
  [[ -z $(copies) ]] || fail "$1: the small client's copy did not end"
  glw_wait_for session-text-42 || fail "$1: the small client is not redrawn"
}

# The idle time, then prefix X (the idle lock switched off once it has
# locked, so that nothing locks again meanwhile).
expect_locked "idle"
inner_tmux set -g lock-after-time 0
expect_unlocked_one_by_one "idle"
use 0
tmx send-keys C-b X
expect_locked "prefix X"
expect_unlocked_one_by_one "prefix X"
echo "tmux lock: ok"
