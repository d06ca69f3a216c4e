# Shared by the tests that run something as an ordinary user while they run
# as root: a throwaway user made here, the program copied where that user
# can read it (a build under /root, which is 0700, is not readable), and
# remove_throwaways, which the test's cleanup trap calls to stop whatever
# the users still run and remove them, their homes and the folders made for
# them. Making a user needs root and useradd, userdel and setpriv.

THROWAWAY_USERS=()
THROWAWAY_DIRS=()

# make_throwaway_user NAME USERADD-OPTIONS...: 0 once the user is made.
# useradd waits for no lock: another test making its user at the same
# moment makes it fail, so it is tried again.
make_throwaway_user() {
  local name=$1 tries
  shift
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    if useradd "$@" "$name" 2>/dev/null; then
      THROWAWAY_USERS+=("$name")
      return 0
    fi
    sleep 0.$((RANDOM % 9 + 1))
  done
  return 1
}

throwaway_home() { getent passwd "$1" | cut -d: -f6; }

# as_throwaway NAME COMMAND...: the command as that user and its groups,
# in this process's environment (env -i after NAME cleans it).
as_throwaway() {
  local name=$1
  shift
  setpriv --reuid "$name" --regid "$(id -g "$name")" --init-groups "$@"
}

# throwaway_dir VARIABLE NAME: a new folder every user can pass through and
# read, in $TMPDIR (else /tmp), its path in the variable.
throwaway_dir() {
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/$2.XXXXXX") || return 1
  chmod 755 "$dir"
  THROWAWAY_DIRS+=("$dir")
  printf -v "$1" '%s' "$dir"
}

# copy_program PROGRAM DIR: DIR/glimweft, and DIR/glimweft-modules/ when
# the build has the hosts' modules beside the program.
copy_program() {
  local from=$1 to=$2 modules
  install -m 755 "$from" "$to/glimweft" || return 1
  modules=$(dirname "$from")/glimweft-modules
  [ -d "$modules" ] || return 0
  install -d -m 755 "$to/glimweft-modules" &&
    install -m 755 "$modules"/*.so "$to/glimweft-modules/"
}

# Whatever a throwaway user still runs was started by this test.
remove_throwaways() {
  local name pid dir
  for name in "${THROWAWAY_USERS[@]}"; do
    for pid in $(pgrep -u "$name"); do kill -KILL "$pid" 2>/dev/null; done
    userdel -r "$name" 2>/dev/null
  done
  THROWAWAY_USERS=()
  for dir in "${THROWAWAY_DIRS[@]}"; do rm -rf "$dir"; done
  THROWAWAY_DIRS=()
}
