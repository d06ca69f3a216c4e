# "/?" in a window writes the usage text to the shell and ends with status 0
# without a window ever showing.
source "$(dirname "$0")/window_common.bash"
need Xvfb python3
start_x
(cd "$WORK" && "$GLW" --window "/?" >"$WORK/out.txt" 2>"$WORK/err.txt")
status=$?
[ "$status" = 0 ] || fail "exit status $status"
grep -qxF "Usage: GLIMWEFT [ /S ] [ /T ] [ /B ]" "$WORK/out.txt" || fail "no usage line on stdout"
grep -qxF "Typical command to install GLIMWEFT(tm):  GLIMWEFT /S /T" "$WORK/out.txt" ||
  fail "the usage text is cut short"
[ -e "$WORK/GLWSETUP.BIN" ] && fail "/? wrote a settings file"
echo "PASS"
