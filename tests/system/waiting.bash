# Shared by the system tests' libraries (resident_common, saver_lib,
# wayland_common): stopping a process the test started, whether one has
# ended, and a check that something does not happen for a while. They call
# the sourcing library's fail.

# Stops one process: SIGTERM, then SIGKILL after five seconds.
stop_pid() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  return 0
}

# Whether the process has ended (a zombie nobody has reaped yet has).
ended() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# never_within SECONDS WHAT COMMAND...: fails with WHAT if the command
# succeeds at any moment during the seconds.
never_within() {
  local seconds=$1 what=$2 end
  shift 2
  end=$(($(date +%s%N) + seconds * 1000000000))
  while [ "$(date +%s%N)" -lt "$end" ]; do
    "$@" && fail "$what"
    sleep 0.1
  done
  return 0
}
