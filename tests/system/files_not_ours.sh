#!/usr/bin/env bash
# Files that are not the program's own to delete or replace stay as they
# are, whoever made them and however they are reached:
# - a settings file of the wrong size behind a link, write-protected, or
#   another user's: the run ends with one line, status 1, the file intact
#   (the user's own plain file of the wrong size is still replaced);
# - another user's link in a directory others may write (the group or all,
#   sticky or not) is not followed, by the settings file nor by --record,
#   --snapshot, --dump-cells and --dump-pixels; the user's own link is;
# - root keeps off a write-protected settings file as everyone else does.
# Two throwaway users, a victim and a stranger, are made for it and removed
# at the end; the program is copied where they can run it. Needs root.
set -u
bin=$(realpath "$1")
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
[[ $(id -u) == 0 ]] || { echo "SKIP: making throwaway users needs root"; exit 77; }
for tool in useradd userdel setpriv python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

source "$(dirname "$0")/throwaway_user.bash"
trap remove_throwaways EXIT
throwaway_dir work glw-not-ours
victim=glwv$$
stranger=glwx$$
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for user in "$victim" "$stranger"; do
  make_throwaway_user "$user" -M -s /bin/sh || { echo "FAIL: cannot make the user $user"; exit 1; }
done
victim_group=$(id -gn "$victim")

mkdir -m 755 "$work/bin"
copy_program "$bin" "$work/bin" || { echo "FAIL: cannot copy the program"; exit 1; }
glw=$work/bin/glimweft

# as USER DIR ARGS...: one run in DIR, its status in $status and its
# standard error in $err.
as() {
  local user=$1 dir=$2
  shift 2
  (cd "$dir" && as_throwaway "$user" \
    env -i PATH=/usr/bin:/bin "$glw" --headless --pace 1000000 "$@" >/dev/null 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
}
record() { python3 "$tools/settings_record.py" "$1" "${@:2}"; }
owned() { chown -h "$1" "${@:2}"; }
same() { cmp -s "$1" "$2"; }
one_line_with() {
  local what=$1 text=$2 lines
  lines=$(printf '%s\n' "$err" | wc -l)
  [[ $lines == 1 ]] || fail "$what: $lines lines on stderr: $err"
  [[ $err == *"$text"* ]] || fail "$what: the line lacks \"$text\": $err"
}

# The victim's own directory, with a text and a record of theirs elsewhere.
home=$work/victim
mkdir -p "$home/docs" "$home/conf"
echo "the thesis, months of work" >"$home/docs/thesis.txt"
record "$home/conf/GLWSETUP.BIN"
record "$home/docs/kept.bin" PatternNumber=3
owned "$victim:$victim_group" -R "$home"
cp "$home/docs/thesis.txt" "$work/thesis.before"
cp "$home/docs/kept.bin" "$work/kept.before"

# Directories others may write: open to all without the sticky bit, open to
# all with it (like /tmp), and the stranger's, open to the victim's group.
mkdir -m 0777 "$work/open"
chmod 0777 "$work/open"
mkdir -m 1777 "$work/sticky"
chmod 1777 "$work/sticky"
mkdir "$work/group"
chown "$stranger:$victim_group" "$work/group"
chmod 2770 "$work/group"

# ---- The settings file ----

# The victim's own link to a text: not a record, so it would have been
# deleted through the link.
mkdir "$home/linked"
ln -s ../docs/thesis.txt "$home/linked/GLWSETUP.BIN"
owned "$victim:$victim_group" "$home/linked" "$home/linked/GLWSETUP.BIN"
as "$victim" "$home" --settings-dir linked --keys "Esc @1 q"
[[ $status == 1 ]] || fail "a link to a text: status $status, wanted 1 ($err)"
one_line_with "a link to a text" "a symbolic link is left as it is"
same "$work/thesis.before" "$home/docs/thesis.txt" || fail "a link to a text: the text changed"
[[ -L $home/linked/GLWSETUP.BIN ]] || fail "a link to a text: the link is gone"

# A write-protected file of the wrong size.
mkdir "$home/protected"
printf '123456789' >"$home/protected/GLWSETUP.BIN"
chmod 0444 "$home/protected/GLWSETUP.BIN"
owned "$victim:$victim_group" -R "$home/protected"
cp "$home/protected/GLWSETUP.BIN" "$work/protected.before"
as "$victim" "$home/protected" --keys "Esc @1 q"
[[ $status == 1 ]] || fail "a write-protected file: status $status, wanted 1 ($err)"
one_line_with "a write-protected file" "a write-protected file is left as it is"
same "$work/protected.before" "$home/protected/GLWSETUP.BIN" ||
  fail "a write-protected file of the wrong size changed"

# Another user's file of the wrong size, in a shared directory that is not
# sticky (so that the victim could delete it).
mkdir -m 2777 "$work/shared"
chmod 2777 "$work/shared"
printf 'not a record' >"$work/shared/GLWSETUP.BIN"
owned "$stranger" "$work/shared/GLWSETUP.BIN"
cp "$work/shared/GLWSETUP.BIN" "$work/shared.before"
as "$victim" "$work/shared" --keys "Esc @1 q"
[[ $status == 1 ]] || fail "another user's file: status $status, wanted 1 ($err)"
one_line_with "another user's file" "another user's file is left as it is"
same "$work/shared.before" "$work/shared/GLWSETUP.BIN" || fail "another user's file changed"

# The stranger's links to the victim's text and record, in each directory
# others may write: never followed, by a start (which would delete the
# text) or by a save (which would replace the record).
for place in open sticky group; do
  for target in thesis.txt kept.bin; do
    what="the stranger's link to $target in $place"
    ln -s "$home/docs/$target" "$work/$place/GLWSETUP.BIN"
    owned "$stranger" "$work/$place/GLWSETUP.BIN"
    as "$victim" "$work/$place" --keys "PgUp q"
    [[ $status == 1 ]] || fail "$what: status $status, wanted 1 ($err)"
    one_line_with "$what" "another user's link in a shared directory"
    rm "$work/$place/GLWSETUP.BIN"
  done
done
same "$work/thesis.before" "$home/docs/thesis.txt" || fail "the stranger's link: the text changed"
same "$work/kept.before" "$home/docs/kept.bin" || fail "the stranger's link: the record changed"

# The victim's own link there is followed, and the save goes to its target.
ln -s "$home/docs/kept.bin" "$work/group/GLWSETUP.BIN"
owned "$victim" "$work/group/GLWSETUP.BIN"
as "$victim" "$work/group" --keys "PgUp q"
[[ $status == 0 ]] || fail "the victim's own link: status $status, wanted 0 ($err)"
[[ -L $work/group/GLWSETUP.BIN ]] || fail "the victim's own link is gone"
[[ $(stat -c %s "$home/docs/kept.bin") == 274 ]] && ! same "$work/kept.before" "$home/docs/kept.bin" ||
  fail "the victim's own link: the save did not reach its target"
rm "$work/group/GLWSETUP.BIN"
cp "$work/kept.before" "$home/docs/kept.bin"

# The program's own plain file of the wrong size is still replaced.
mkdir "$home/own"
printf 'short' >"$home/own/GLWSETUP.BIN"
owned "$victim:$victim_group" -R "$home/own"
as "$victim" "$home/own" --keys "Esc @1 q"
[[ $status == 0 ]] || fail "the program's own short file: status $status, wanted 0 ($err)"
[[ $(stat -c %s "$home/own/GLWSETUP.BIN") == 274 ]] ||
  fail "the program's own short file was not replaced by a record"

# Root: the write bits decide, for a record and for a file of the wrong size.
mkdir "$work/root"
record "$work/root/GLWSETUP.BIN"
chmod 0444 "$work/root/GLWSETUP.BIN"
cp "$work/root/GLWSETUP.BIN" "$work/root.before"
(cd "$work/root" && "$glw" --headless --pace 1000000 --keys "PgUp q" >/dev/null 2>"$work/err")
status=$?
err=$(cat "$work/err")
[[ $status == 1 ]] || fail "root and a write-protected record: status $status, wanted 1 ($err)"
[[ $err == "GLIMWEFT(tm): cannot write GLWSETUP.BIN: Permission denied" ]] ||
  fail "root and a write-protected record: $err"
same "$work/root.before" "$work/root/GLWSETUP.BIN" || fail "root changed a write-protected record"
printf '123456789' >"$work/root/GLWSETUP.BIN"
cp "$work/root/GLWSETUP.BIN" "$work/root.before"
(cd "$work/root" && "$glw" --headless --pace 1000000 --keys "Esc @1 q" >/dev/null 2>"$work/err")
status=$?
err=$(cat "$work/err")
[[ $status == 1 ]] || fail "root and a write-protected short file: status $status, wanted 1 ($err)"
same "$work/root.before" "$work/root/GLWSETUP.BIN" ||
  fail "root changed a write-protected file of the wrong size"
chmod 0644 "$work/root/GLWSETUP.BIN"
(cd "$work/root" && "$glw" --headless --pace 1000000 --keys "Esc @1 q" >/dev/null 2>&1)
[[ $(stat -c %s "$work/root/GLWSETUP.BIN") == 274 ]] || fail "root did not replace its own short file"

# ---- The output files ----

# What the victim keeps, one of each kind, made by a run of their own.
mkdir "$home/pictures"
owned "$victim:$victim_group" "$home/pictures"
as "$victim" "$home/pictures" --settings-dir "$home/conf" --keys "@1 end" --record r.gif \
  --snapshot s.png --dump-cells c.txt --dump-pixels p.pgm
[[ $status == 0 ]] || fail "the victim's own outputs: status $status ($err)"
for name in r.gif s.png c.txt p.pgm; do
  [[ -s $home/pictures/$name ]] || fail "the victim's own run wrote no $name"
  cp "$home/pictures/$name" "$work/$name.before"
done

# The stranger's links to them, in a shared directory that is not sticky
# (where the kernel's own guard for links does not apply).
for option in --record:r.gif --snapshot:s.png --dump-cells:c.txt --dump-pixels:p.pgm; do
  name=${option#*:}
  option=${option%%:*}
  what="$option through the stranger's link"
  ln -s "$home/pictures/$name" "$work/open/out-$name"
  owned "$stranger" "$work/open/out-$name"
  as "$victim" "$work/open" --settings-dir "$home/conf" --keys "@1 end" "$option" "out-$name"
  [[ $status == 2 ]] || fail "$what: status $status, wanted 2 ($err)"
  one_line_with "$what" "another user's link in a shared directory"
  same "$work/$name.before" "$home/pictures/$name" || fail "$what: the victim's $name changed"
  rm "$work/open/out-$name"
done

# The victim's own link there is followed: the picture is made at its target.
ln -s "$home/pictures/new.png" "$work/open/mine.png"
owned "$victim" "$work/open/mine.png"
as "$victim" "$work/open" --settings-dir "$home/conf" --keys "@1 end" --snapshot mine.png
[[ $status == 0 ]] || fail "--snapshot through the victim's own link: status $status ($err)"
[[ -s $home/pictures/new.png && -L $work/open/mine.png ]] ||
  fail "--snapshot through the victim's own link did not write its target"

((failures == 0)) && echo "ok"
exit $((failures > 0))
