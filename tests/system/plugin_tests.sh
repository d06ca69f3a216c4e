#!/bin/bash
# The unit tests in tests/NAME/ are built only where the plug-in NAME is, so
# each must test that plug-in's own code: its subject (the first header it
# includes) lies in the plug-in's folder. A test of a shared room (machine,
# the host services, the picture) belongs in tests/ itself, where every
# build runs it. A folder of tests that no plug-in claims is never built.
# Prints every misplaced test and fails when there is one.
set -u
root=$(realpath "$(dirname "$0")/../..")
cd "$root" || exit 1

# NAME DIRECTORY of every glw_plugin(KIND NAME DIRECTORY ...) call.
declare -A folder_of
while read -r name directory; do
  folder_of[$name]=${directory#src/}
done < <(sed -n 's/^ *glw_plugin( *[a-z_]* \+\([a-z0-9_]*\) \+\([^ )]*\).*/\1 \2/p' CMakeLists.txt)
[ ${#folder_of[@]} -gt 0 ] || { echo "FAIL: no glw_plugin call found in CMakeLists.txt"; exit 1; }

# Folders of tests/ that are not a plug-in's: built by rules of their own
# (tools/: programs that the system tests run, such as the Wayland client).
not_plugins=" support long system tools "

problems=0
for dir in tests/*/; do
  name=$(basename "$dir")
  [[ $not_plugins == *" $name "* ]] && continue
  if [ -z "${folder_of[$name]:-}" ]; then
    if compgen -G "$dir*.cpp" >/dev/null; then
      echo "$dir holds tests, but no plug-in is named \"$name\": they are never built"
      problems=$((problems + 1))
    fi
    continue
  fi
  for file in "$dir"*.cpp; do
    [ -e "$file" ] || continue
    subject=$(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | head -n 1)
    if [[ $subject != "${folder_of[$name]}"/* ]]; then
      echo "$file tests \"$subject\", not a part of ${folder_of[$name]}/: it runs only where $name is built"
      problems=$((problems + 1))
    fi
  done
done

if [ $problems -gt 0 ]; then
  echo "FAIL: $problems misplaced test file(s)"
  exit 1
fi
echo "ok"
