#!/bin/bash
# GNU screen's blanker with glimweft as its blankerprg, configured as the
# README says (its lines read from the README, the idle time made short), in
# the usual 80 x 24 terminal: after the idle time the blanker draws the
# pattern; the first key ends it (screen sends SIGHUP and reads the key
# itself), no copy is left, and the window is shown as it was. A copy that
# has lost its terminal ends quietly instead of spinning.
for tool in tmux screen python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
source "$(dirname "$0")/terminal_lib.bash"
glw_write_settings

recipe=$(glw_readme_recipe "~/.screenrc")
[[ $recipe == *blankerprg* && $recipe == *"idle "* ]] ||
  fail "the README's screen recipe is not there: $recipe"
{
  echo "startup_message off"
  echo "hardstatus off"
  sed -e "s|^blankerprg glimweft |blankerprg $GLW_BIN |" -e "s|\$HOME/.config/glimweft|$GLW_DIR|" \
    -e "s|^idle [0-9]*|idle 2|" <<<"$recipe"
} >"$GLW_DIR/screenrc"
copies() { pgrep -f "^$GLW_BIN --terminal --settings-dir $GLW_DIR" | sort; }
glw_start_shell 80 24
tmx send-keys "SCREENDIR=$GLW_DIR/screens screen -S glw-$$ -c $GLW_DIR/screenrc env PS1='in-screen\$ ' bash --norc --noprofile" Enter
glw_wait_for 'in-screen$' || fail "screen does not start"
tmx send-keys "echo window-text-\$((6*7))" Enter
glw_wait_for window-text-42 || fail "the window does not answer"

for round in 1 2; do
  glw_wait_for "GLIMWEFT(tm) 2.1c" || fail "round $round: the blanker shows no banner"
  glw_cells_soon pattern 1 21 "▒" 4 || fail "round $round: the blanker shows no pattern"
  pid=$(copies)
  [[ -n $pid ]] || fail "round $round: no blanker copy runs"
  tmx send-keys a
  for i in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && fail "round $round: the blanker did not end at the first key"
  glw_wait_for window-text-42 || fail "round $round: the window is not shown again"
  tmx capture-pane -p | grep -qF "GLIMWEFT" && fail "round $round: the blanker's picture is left"
  [[ -z $(copies) ]] || fail "round $round: a copy is left: $(copies)"
  # The key went to screen, not to the program: the shell got nothing.
  tmx capture-pane -p | grep -q 'in-screen\$ a' && fail "round $round: the key reached the blanker"
done
tmx send-keys C-u "exit" Enter
glw_wait_for "[screen is terminating]" || true

# Without a key source: a copy sent SIGHUP, or whose terminal hangs up (its
# input ends), ends by itself with status 0 instead of spinning.
python3 - "$GLW_BIN" "$GLW_DIR" <<'EOF' || fail "a copy without its terminal did not end quietly"
import os, pty, signal, sys, time, fcntl, termios, struct
binary, directory = sys.argv[1], sys.argv[2]
for how in ("SIGHUP", "hang-up"):
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(directory)
        # The pty has no type of its own; a bare container sets no TERM.
        os.execve(binary, [binary, "--terminal", "/MONTYPE=3"], dict(os.environ, TERM="xterm"))
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.kill(pid, signal.SIGWINCH)
    seen, deadline = b"", time.time() + 20
    while b"2.1c" not in seen and time.time() < deadline:
        try:
            seen += os.read(master, 65536)
        except OSError:
            break
    if b"2.1c" not in seen:
        sys.exit(how + ": never drew")
    if how == "SIGHUP":
        os.kill(pid, signal.SIGHUP)
    else:
        os.close(master)
    deadline = time.time() + 10
    while time.time() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        time.sleep(0.05)
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        sys.exit(how + ": still running after 10 s")
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit("%s: ended with status %r" % (how, status))
    if how == "SIGHUP":
        os.close(master)
EOF
echo "screen blanker: ok"
