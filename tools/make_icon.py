#!/usr/bin/env python3
"""Draws the program's icon with the program itself: Filigree, headless from
a fixed start time and date, 30 seconds in; the 256 x 256 square at the
centre of its graphics screen becomes the hicolor theme's PNG sizes (each
pixel the average of the screen pixels it covers) and an SVG of 64 x 64
squares (each the commonest lit colour of its 4 x 4 screen pixels, runs of
one colour joined into one rectangle). The same program gives byte-identical
files on every run; tests/system/icon.sh holds the committed ones to that.

    tools/make_icon.py [BINARY [DIR]]     (default: build/glimweft, data/icons)

writes DIR/hicolor/SIZExSIZE/apps/glimweft.png and
DIR/hicolor/scalable/apps/glimweft.svg.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PATTERN = 17  # Filigree: a mirrored figure that fills the centre square
CLOCK = ["--start-time", "20:00:00.00", "--date", "06-15-2000"]
SECONDS = 30
CROP = 256
SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
SVG_CELLS = 64
BLACK = (0, 0, 0)


def draw(binary):
    """The screen's attributes and palette after SECONDS: (pixels, palette)."""
    sys.path.insert(0, os.path.join(ROOT, "tools"))
    import settings_record
    with tempfile.TemporaryDirectory(prefix="glw-icon.") as work:
        with open(os.path.join(work, "GLWSETUP.BIN"), "wb") as f:
            f.write(settings_record.record(PatternNumber=PATTERN))
        dump = os.path.join(work, "screen.pgm")
        subprocess.run([binary, "--headless", *CLOCK, "--keys", f"@{SECONDS} end",
                        "--dump-pixels", dump], cwd=work, check=True)
        data = open(dump, "rb").read()
    # P5, "# palette" and 16 values, "640 480", "15", then one byte a pixel.
    lines = data.split(b"\n", 4)
    if lines[0] != b"P5" or not lines[1].startswith(b"# palette") or lines[3] != b"15":
        sys.exit(f"make_icon: unexpected pixel dump header {lines[:4]}")
    palette = [int(v) for v in lines[1].split()[2:]]
    width, height = (int(v) for v in lines[2].split())
    pixels = lines[4]
    return pixels, width, height, palette


def rgb_of(palette_value):
    """A palette value's colour as the snapshot shows it: red, green and blue
    intensities of 6 bits in bytes 0, 1 and 2, each v becoming (v x 255 + 31) / 63."""
    return tuple(((palette_value >> shift & 63) * 255 + 31) // 63 for shift in (0, 8, 16))


def crop(pixels, width, height, palette):
    """The centre square as rows of (r, g, b)."""
    x0, y0 = (width - CROP) // 2, (height - CROP) // 2
    colours = [rgb_of(v) for v in palette]
    return [[colours[pixels[(y0 + y) * width + x0 + x]] for x in range(CROP)]
            for y in range(CROP)]


def scaled(square, size):
    """Each output pixel the area-weighted mean of the source pixels it covers."""
    n = len(square)
    spans = []  # per output index: [(source index, weight)]
    for i in range(size):
        lo, hi = i * n / size, (i + 1) * n / size
        parts, j = [], int(lo)
        while j < hi:
            parts.append((j, min(hi, j + 1) - max(lo, j)))
            j += 1
        spans.append(parts)
    rows = []
    for oy in range(size):
        row = []
        for ox in range(size):
            total = [0.0, 0.0, 0.0]
            for sy, wy in spans[oy]:
                source = square[sy]
                for sx, wx in spans[ox]:
                    w = wy * wx
                    r, g, b = source[sx]
                    total[0] += r * w
                    total[1] += g * w
                    total[2] += b * w
            area = (n / size) ** 2
            row.append(tuple(int(c / area + 0.5) for c in total))
        rows.append(row)
    return rows


def png(rows):
    """An 8-bit RGB PNG, no filter, no time stamp: the same bytes every time."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(
            ">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg(square):
    """Squares of SVG_CELLS x SVG_CELLS, each of its block's commonest lit
    colour where an eighth of the block at least is lit (the patterns' thin
    lines stay), else black; a row's runs of one colour joined."""
    block = CROP // SVG_CELLS
    rects = []
    for cy in range(SVG_CELLS):
        cells = []
        for cx in range(SVG_CELLS):
            counts = {}
            for y in range(cy * block, (cy + 1) * block):
                for x in range(cx * block, (cx + 1) * block):
                    if square[y][x] != BLACK:
                        counts[square[y][x]] = counts.get(square[y][x], 0) + 1
            lit = sum(counts.values())
            # max() keeps the first of a tie, and dicts their first-seen order.
            cells.append(max(counts, key=counts.get) if lit * 8 >= block * block else BLACK)
        cx = 0
        while cx < SVG_CELLS:
            end = cx
            while end + 1 < SVG_CELLS and cells[end + 1] == cells[cx]:
                end += 1
            if cells[cx] != BLACK:  # the background is black already
                r, g, b = cells[cx]
                rects.append(f'<rect x="{cx}" y="{cy}" width="{end - cx + 1}" height="1" '
                             f'fill="#{r:02x}{g:02x}{b:02x}"/>')
            cx = end + 1
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{SVG_CELLS}" height="{SVG_CELLS}" '
            f'viewBox="0 0 {SVG_CELLS} {SVG_CELLS}" shape-rendering="crispEdges">\n'
            '<title>GLIMWEFT</title>\n'
            f'<rect width="{SVG_CELLS}" height="{SVG_CELLS}" fill="#000000"/>\n'
            + "\n".join(rects) + "\n</svg>\n")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    binary = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(ROOT, "build", "glimweft"))
    out = argv[2] if len(argv) > 2 else os.path.join(ROOT, "data", "icons")
    square = crop(*draw(binary))
    for size in SIZES:
        write(os.path.join(out, "hicolor", f"{size}x{size}", "apps", "glimweft.png"),
              png(scaled(square, size)))
    write(os.path.join(out, "hicolor", "scalable", "apps", "glimweft.svg"), svg(square).encode())


if __name__ == "__main__":
    main(sys.argv)
