#!/bin/bash
# tmux's lock with glimweft as its lock-command: two clients of different
# sizes locked at once each run their own copy in their own terminal, at
# that terminal's size; a key ends that client's copy alone, and the client
# shows its session again. The clients are real tmux clients, each in a
# pane of an outer tmux server that stands for the user's terminal.
for tool in tmux python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
source "$(dirname "$0")/terminal_lib.bash"
glw_write_settings

inner="glw-inner-$$-$RANDOM"
inner_conf=$GLW_DIR/inner.conf
cat >"$inner_conf" <<EOF
set -g status off
set -g lock-command "$GLW_BIN --terminal --settings-dir $GLW_DIR"
EOF
inner_tmux() { tmux -L "$inner" -f "$inner_conf" "$@"; }
trap 'inner_tmux kill-server 2>/dev/null; glw_cleanup' EXIT
inner_tmux new-session -d -s work -x 80 -y 25 \
  "env PS1='inner\$ ' bash --norc --noprofile" || fail "the inner tmux cannot start"
inner_tmux send-keys -t work "echo session-text-\$((6*7))" Enter

# Two outer terminals of different sizes, each attached to the session.
sizes=("80 25" "100 30")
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
inner_tmux lock-server
for i in 0 1; do
  use $i
  glw_wait_for "GLIMWEFT(tm) 2.1c" || fail "client ${sizes[$i]} shows no banner"
done
pids=()
for i in $(seq 200); do
  mapfile -t pids < <(copies)
  ((${#pids[@]} == 2)) && break
  sleep 0.1
done
((${#pids[@]} == 2)) || fail "wanted two copies, found: ${pids[*]}"
declare -A size_of
for pid in "${pids[@]}"; do
  tty=$(readlink "/proc/$pid/fd/0")
  size_of[$pid]=$(stty -F "$tty" size)
done
got=$(printf '%s\n' "${size_of[@]}" | sort | tr '\n' ,)
[[ $got == "25 80,30 100," ]] || fail "the copies' terminals are $got, wanted 25 80 and 30 100"

# A key in the large client ends its copy; the other goes on drawing.
use 1
big=
for pid in "${pids[@]}"; do [[ ${size_of[$pid]} == "30 100" ]] && big=$pid; done
tmx send-keys q
for i in $(seq 200); do kill -0 "$big" 2>/dev/null || break; sleep 0.1; done
kill -0 "$big" 2>/dev/null && fail "the large client's copy did not end"
glw_wait_for session-text-42 || fail "the large client is not redrawn"
mapfile -t left < <(copies)
((${#left[@]} == 1)) || fail "the small client's copy ended too"
use 0
before=$(tmx capture-pane -p)
sleep 0.5
[[ $(tmx capture-pane -p) != "$before" ]] || fail "the small client stopped drawing"
tmx send-keys Space
for i in $(seq 200); do [[ -z $(copies) ]] && break; sleep 0.1; done
[[ -z $(copies) ]] || fail "the small client's copy did not end"
glw_wait_for session-text-42 || fail "the small client is not redrawn"
echo "tmux lock: ok"
