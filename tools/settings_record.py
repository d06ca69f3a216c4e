#!/usr/bin/env python3
"""Writes a GLWSETUP.BIN for tests, benchmarks and pictures: the default
274-byte record (an idle time-out of 10 s, so that no first-start settings
form appears), with NAME=VALUE changes of its 16-bit fields.

    tools/settings_record.py FILE [PatternNumber=6 TsrTimeout=60 ...]
"""
import struct
import sys

FIELDS = ["PatternNumber", "CharacterIndex", "GreetingIndex", "LedgeShape", "LedgeSize",
          "LedgeFilled", "LineColor", "SpareWord", "TaleFade", "Slowdown", "SlowdownStep",
          "ColorRange", "Foreground", "Background", "MenuForeground", "MenuBackground",
          "ResidentMode", "TsrTimeout"]
DEFAULTS = dict(zip(FIELDS, [1, 0, 0, 1, 5, -1, 7, 15, -1, 0, 10, 15, 7, 0, 7, 1, 0, 10]))


def record(**changes):
    unknown = set(changes) - set(FIELDS)
    if unknown:
        raise ValueError(f"unknown settings fields: {', '.join(sorted(unknown))}")
    values = dict(DEFAULTS, **changes)
    data = b"".join(struct.pack("<h", values[f]) for f in FIELDS) + bytes(8) + b" " * 230
    assert len(data) == 274
    return data


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    changes = {}
    for pair in argv[2:]:
        name, _, value = pair.partition("=")
        changes[name] = int(value, 0)
    with open(argv[1], "wb") as out:
        out.write(record(**changes))


if __name__ == "__main__":
    main(sys.argv)
