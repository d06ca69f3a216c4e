#!/usr/bin/env python3
"""Writes the committed seed corpora of the fuzz targets (run once; the
fuzzers grow their own corpora from these in a scratch directory)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIELDS = ["PatternNumber", "CharacterIndex", "GreetingIndex", "LedgeShape", "LedgeSize",
          "LedgeFilled", "LineColor", "SpareWord", "TaleFade", "Slowdown", "SlowdownStep",
          "ColorRange", "Foreground", "Background", "MenuForeground", "MenuBackground",
          "ResidentMode", "TsrTimeout"]
DEFAULTS = dict(PatternNumber=1, CharacterIndex=0, GreetingIndex=0, LedgeShape=1, LedgeSize=5,
                LedgeFilled=-1, LineColor=7, SpareWord=15, TaleFade=-1, Slowdown=0,
                SlowdownStep=10, ColorRange=15, Foreground=7, Background=0, MenuForeground=7,
                MenuBackground=1, ResidentMode=0, TsrTimeout=10)


def record(**changes):
    values = dict(DEFAULTS, **changes)
    body = b"".join(struct.pack("<h", values[name]) for name in FIELDS)
    return body + bytes(8) + b" " * 230


def write(directory, name, data):
    with open(os.path.join(HERE, "corpus", directory, name), "wb") as out:
        out.write(data)


def settings_seeds():
    # control byte: bits 0-1 display (0 graphics, 1 colour text, 2 mono), 4 setup, 8 midnight
    for number in range(1, 21):
        write("settings", f"pattern{number:02d}", bytes([0]) + record(PatternNumber=number))
        write("settings", f"pattern{number:02d}-nofade",
              bytes([0]) + record(PatternNumber=number, TaleFade=0, CharacterIndex=number % 10))
    for number in (1, 2, 3, 4, 5, 6):
        write("settings", f"text{number}", bytes([1]) + record(PatternNumber=number))
    odd = {
        "range0": dict(ColorRange=0),
        "range-negative": dict(ColorRange=-5, PatternNumber=11),
        "range1-bg1": dict(ColorRange=1, Background=1, PatternNumber=15),
        "slow-max": dict(Slowdown=32767, SlowdownStep=32767),
        "step-min": dict(Slowdown=-32768, SlowdownStep=-32768, PatternNumber=19),
        "ledges-huge": dict(PatternNumber=19, LedgeSize=32767, LedgeShape=-1, LedgeFilled=3),
        "ledges-negative": dict(PatternNumber=19, LedgeSize=-32768, LedgeShape=32767),
        "character-odd": dict(CharacterIndex=32767, PatternNumber=3),
        "greeting-odd": dict(PatternNumber=5, GreetingIndex=-1),
        "greeting-9": dict(PatternNumber=4, GreetingIndex=9),
        "pattern0": dict(PatternNumber=0),
        "pattern21": dict(PatternNumber=21),
        "pattern-min": dict(PatternNumber=-32768),
        "colors-odd": dict(Foreground=-1, Background=255, MenuForeground=300, MenuBackground=-9,
                           LineColor=-32768),
        "timeout0": dict(TsrTimeout=0),
        "timeout-negative": dict(TsrTimeout=-5, ResidentMode=-1),
    }
    for name, changes in odd.items():
        write("settings", name, bytes([0]) + record(**changes))
    write("settings", "odd-mono", bytes([2]) + record(**odd["colors-odd"]))
    write("settings", "setup-mode", bytes([4]) + record(PatternNumber=12))
    write("settings", "midnight-cards", bytes([8]) + record(PatternNumber=5))
    write("settings", "midnight-symmetry", bytes([8]) + record(PatternNumber=11))
    write("settings", "short-file", bytes([0]) + record()[:273])
    write("settings", "long-file", bytes([0]) + record() + b"x")
    write("settings", "empty-file", bytes([0]))
    write("settings", "all-ff", bytes([0]) + b"\xff" * 274)


def command_line_seeds():
    seeds = {
        "plain": "--headless",
        "usage": "--headless\n/?",
        "setup": "--headless\n/S\n--keys\nEsc Esc Enter",
        "keys": "--headless\n--keys\nF2 F3 F4 @1 PgUp PgDn + - F7 @2.5 q\n--pace\n1000",
        "picker": "--headless\n--keys\nF8 Down Down Enter @3 F1 Esc Esc q",
        "times": "--headless\n--start-time\n23:59:58.50\n--date\n12-31-1999\n--keys\n@4 q",
        "montype": "--headless\n/MONTYPE=3\n--keys\nF3 @0.5 F3 @1 x",
        "mono": "--headless\n/B /MONTYPE=7\n--keys\nAlt-T Alt-x At Space Tab",
        "bad-option": "--headless\n--bogus",
        "bad-value": "--headless\n--pace\n0",
        "bad-key": "--headless\n--keys\nF11",
        "bad-time": "--headless\n--keys\n@-1 q",
        "utf8": "--headless\n--keys\n\u00e9 \u2591 \u263a q",
        "dumps": "--headless\n--dump-cells\nc.txt\n--keys\ndump q",
        "steps": "--headless\n--steps\n5\n--limit\n0.5",
        "montype-late": "--headless\n/S /T /P /MONTYPE=7",
    }
    for name, text in seeds.items():
        write("command_line", name, text.encode())


if __name__ == "__main__":
    settings_seeds()
    command_line_seeds()
