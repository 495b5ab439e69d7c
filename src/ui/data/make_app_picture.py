#!/usr/bin/env python3
"""Draws the application picture, app-picture.png: 512 x 512, straight RGBA.

    make_app_picture.py OUT.png

The mark is a rounded tile in the four colours of the splash's spectrum with a page on it: a
heading and indented lines, a document with a structure. Edges are smoothed from signed distances,
so the picture is the same on every run and needs nothing beyond the standard library.
"""

import math
import struct
import sys
import zlib

SIDE = 512
SPECTRUM = [(245, 158, 11), (251, 113, 133), (216, 238, 115), (6, 182, 212)]
PAGE = (246, 241, 227)
FOLD = (214, 205, 184)
INK = (44, 56, 61)

TILE = (8, 8, 504, 504, 112)  # left, top, right, bottom, corner radius
PAGE_BOX = (146, 104, 366, 408, 18)
FOLD_SIZE = 58
# The lines on the page: (left, top, right, bottom); the first is the heading.
LINES = [
    (184, 150, 300, 176),
    (184, 212, 328, 228),
    (184, 248, 328, 264),
    (214, 284, 328, 300),
    (214, 320, 306, 336),
    (184, 356, 270, 372),
]


def rounded_box(x, y, box):
    left, top, right, bottom, r = box
    cx, cy = (left + right) / 2, (top + bottom) / 2
    qx = abs(x - cx) - ((right - left) / 2 - r)
    qy = abs(y - cy) - ((bottom - top) / 2 - r)
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def bar(x, y, line):
    left, top, right, bottom = line
    return rounded_box(x, y, (left, top, right, bottom, (bottom - top) / 2))


def cover(distance):
    return min(max(0.5 - distance, 0.0), 1.0)


def spectrum(t):
    p = 3 * min(max(t, 0.0), 1.0)
    m = min(int(p), 2)
    f = p - m
    a, b = SPECTRUM[m], SPECTRUM[m + 1]
    return tuple(a[i] + (b[i] - a[i]) * f for i in range(3))


def over(dst, colour, alpha):
    """Straight-alpha source over a straight-alpha destination."""
    r, g, b, a = dst
    out_a = alpha + a * (1 - alpha)
    if out_a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    mix = [(colour[i] * alpha + (r, g, b)[i] * a * (1 - alpha)) / out_a for i in range(3)]
    return (mix[0], mix[1], mix[2], out_a)


def pixel(px, py):
    x, y = px + 0.5, py + 0.5
    value = (0.0, 0.0, 0.0, 0.0)
    tile = cover(rounded_box(x, y, TILE))
    if tile <= 0:
        return value
    value = over(value, spectrum((x + y) / (2 * SIDE)), tile)

    right, top = PAGE_BOX[2], PAGE_BOX[1]
    diagonal = (right - top) - FOLD_SIZE  # the fold's edge is the line x - y = diagonal
    cut = ((x - y) - diagonal) / math.sqrt(2)
    value = over(value, PAGE, cover(max(rounded_box(x, y, PAGE_BOX), cut)))
    fold = max((right - FOLD_SIZE) - x, y - (top + FOLD_SIZE), cut)
    value = over(value, FOLD, cover(fold))
    ink = min(bar(x, y, line) for line in LINES)
    value = over(value, INK, cover(ink))
    return value


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    rows = []
    for py in range(SIDE):
        row = bytearray()
        for px in range(SIDE):
            r, g, b, a = pixel(px, py)
            row += bytes((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))
        rows.append(bytes(row))
    with open(sys.argv[1], "wb") as f:
        f.write(png(SIDE, SIDE, rows))


if __name__ == "__main__":
    main()
