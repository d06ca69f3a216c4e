#!/usr/bin/env python3
"""Checks a screenshot (binary PPM) of pictures that hack mode drew.

    saver_picture.py SHOT.ppm WxH+X+Y ...
    saver_picture.py --lit SHOT.ppm WxH+X+Y   (prints the area's lit bytes)

Each area (a monitor, a window) must hold the 640 x 480 picture where the
saver puts it: the largest whole scale that fits, centred, or shrunk to fit
when the area is smaller. Outside that target every pixel is black; inside
it the drawing spreads over most of the target (so the picture is neither
misplaced nor cropped) and covers some of it. Prints one line per area;
exits 1 when any area fails.
"""
import re
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b"P6" and fields[3] == b"255", "not an 8-bit binary PPM"
    return int(fields[1]), int(fields[2]), data[at + 1:]


def target(w, h):
    scale = min(w // 640, h // 480)
    if scale >= 1:
        tw, th = 640 * scale, 480 * scale
    elif w * 480 > h * 640:
        tw, th = h * 640 // 480, h
    else:
        tw, th = w, w * 480 // 640
    return scale, (w - tw) // 2, (h - th) // 2, tw, th


def check(width, pixels, area):
    w, h, x0, y0 = map(int, re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", area).groups())
    scale, tx, ty, tw, th = target(w, h)
    # Counted in non-zero bytes (one to three a drawn pixel): rows of bytes
    # are fast to look at in Python, pixels one by one are not.
    stray, drawn = 0, 0
    left, right, top, bottom = w, -1, h, -1
    for y in range(h):
        start = ((y0 + y) * width + x0) * 3
        row = pixels[start:start + 3 * w]
        if not ty <= y < ty + th:
            stray += len(row) - row.count(0)
            continue
        middle = row[3 * tx:3 * (tx + tw)]
        stray += len(row) - len(middle) - (row.count(0) - middle.count(0))
        lit = len(middle) - middle.count(0)
        if lit:
            drawn += lit
            left = min(left, (len(middle) - len(middle.lstrip(b"\0"))) // 3)
            right = max(right, (len(middle.rstrip(b"\0")) - 1) // 3)
            top, bottom = min(top, y - ty), max(bottom, y - ty)
    where = "%dx%d+%d+%d" % (tw, th, tx, ty)
    problems = []
    if stray:
        problems.append("%d bytes drawn outside the picture" % stray)
    if drawn < tw * th // 50:
        problems.append("only %d bytes drawn in the picture" % drawn)
    elif right - left + 1 < tw * 8 // 10 or bottom - top + 1 < th * 6 // 10:
        problems.append("the drawing covers only %dx%d+%d+%d of it" %
                        (right - left + 1, bottom - top + 1, left, top))
    state = "; ".join(problems) if problems else "picture drawn, the rest black"
    scale_text = "scale %d" % scale if scale else "shrunk"
    print("area %s: picture %s (%s): %s" % (area, where, scale_text, state))
    return not problems


def lit(width, pixels, area):
    w, h, x0, y0 = map(int, re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", area).groups())
    total = 0
    for y in range(y0, y0 + h):
        row = pixels[(y * width + x0) * 3:(y * width + x0 + w) * 3]
        total += len(row) - row.count(0)
    return total


def main():
    if sys.argv[1] == "--lit":
        width, _, pixels = read_ppm(sys.argv[2])
        print(lit(width, pixels, sys.argv[3]))
        return
    width, _, pixels = read_ppm(sys.argv[1])
    results = [check(width, pixels, area) for area in sys.argv[2:]]
    sys.exit(0 if all(results) else 1)


if __name__ == "__main__":
    main()
