# Shared by the tests that run the program as another user, from a copy
# that user can read (a build under /root, which is 0700, is not): the
# program and, in a build with modules, the hosts' modules it opens from
# glimweft-modules/ beside it.
# copy_program PROGRAM DIR: DIR/glimweft, and DIR/glimweft-modules/.
copy_program() {
  local from=$1 to=$2 modules
  install -m 755 "$from" "$to/glimweft" || return 1
  modules=$(dirname "$from")/glimweft-modules
  [ -d "$modules" ] || return 0
  install -d -m 755 "$to/glimweft-modules" &&
    install -m 755 "$modules"/*.so "$to/glimweft-modules/"
}
