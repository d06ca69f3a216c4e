#!/bin/bash
# The documents agree with the program: the exit statuses are one list, word
# for word the same in `glimweft --help`, the README and the man page; the
# man page names every option --help lists, every key of the run, the menus,
# the forms and the questions, and every screen a start shows.
set -u
bin=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v python3 >/dev/null || { echo "note: python3 is missing"; exit 77; }
help=$("$bin" --help) || { echo "FAIL: --help failed"; exit 1; }
python3 - "$root/README.md" "$root/docs/glimweft.1.scd" <<'PY' "$help"
import re, sys

readme, man, help_text = open(sys.argv[1]).read(), open(sys.argv[2]).read(), sys.argv[3]
failures = []

def words(text):
    return " ".join(text.replace("`", "").replace("*", "").split())

def statuses(lines, start, item):
    """The statuses of the list that follows the line matching start: items
    matching item (the status in group 1, the text in group 2), each
    continued by the indented lines after it."""
    found, current, listing = {}, None, False
    for line in lines:
        if not listing:
            listing = re.match(start, line) is not None
            continue
        m = re.match(item, line)
        if m:
            current = m.group(1)
            found[current] = m.group(2)
        elif current is not None and line[:1] in (" ", "\t") and line.strip():
            found[current] += " " + line.strip()
        elif current is not None and (line.startswith("#") or
                                      (line.strip() and line[:1] not in (" ", "\t"))):
            break
    return {status: words(text) for status, text in found.items()}

lists = {
    "--help": statuses(help_text.split("\n"), r"Exit status:", r"  (\d)  (.*)"),
    "README": statuses(readme.split("\n"), r"Exit status \(", r"- (\d): (.*)"),
    "man page": statuses(man.split("\n"), r"# EXIT STATUS", r"\*(\d)\*\s*(.*)"),
}
for name, found in lists.items():
    if sorted(found) != ["0", "1", "2", "3"]:
        failures.append(f"{name} lists the exit statuses {sorted(found)}, wanted 0 to 3")
for status in "0123":
    texts = {name: found.get(status, "") for name, found in lists.items()}
    if len(set(texts.values())) != 1:
        failures.append(f"exit status {status} differs:\n" +
                        "\n".join(f"  {name}: {text}" for name, text in texts.items()))

# Every option --help lists, in the man page's own markup.
for option in re.findall(r"^  (--[a-z0-9-]+)", help_text, re.M):
    if f"*{option}*" not in man:
        failures.append(f"the man page does not name {option}")

# Every key a user meets, and every screen of a start.
flat = " ".join(man.split())
for key in ["F1", "F2", "F3", "F4", "F7", "F8", "PgUp", "PgDn", "Esc", "Enter", "Tab",
            "Backspace", "Home", "End", "Left", "Right", "Up", "Down", "Alt-T", "Alt-Enter",
            "Ctrl-C", "*Y*", "*N*", "The pointer", "--keys-only"]:
    if key not in flat:
        failures.append(f"the man page names no key {key}")
for screen in ["RESIDENT TIME-OUT", "Some information is still incomplete",
               "becoming memory resident", "Are you SURE you want to unload",
               "GLIMWEFT(tm) 2.1c", "options menu", "pattern picker", "Short Cuts",
               "Menu Colors", "40 x 12", "4:3"]:
    if screen not in flat:
        failures.append(f"the man page does not tell of {screen!r}")

if failures:
    print("FAIL: " + "\nFAIL: ".join(failures))
    sys.exit(1)
print("ok")
PY
