#!/usr/bin/env python3
"""Draws the program icon as 48, 32, 24 and 16 pixel RGBA PNG files.

The picture: a rounded navy tile with "0x" in amber above a row of hex
cells, one of them lit. Every size has its own layout on whole pixels, and
the two small sizes draw their letters from hand-made bitmaps, so the 16
pixel image is sharp instead of a scaled-down 48.

Only the standard library is used. Run it from anywhere; it writes
varnel-<size>.png next to itself.
"""

import math
import os
import struct
import zlib

NAVY_TOP = (0x2F, 0x41, 0x73)
NAVY_BOTTOM = (0x18, 0x22, 0x42)
RIM = (0x51, 0x68, 0xA8)
AMBER = (0xFF, 0xB3, 0x1F)
CELL = (0xB8, 0xC7, 0xE6)

SUPERSAMPLE = 8


class Canvas:
    """Straight-alpha RGBA pixels with source-over compositing."""

    def __init__(self, size):
        self.size = size
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]

    def blend(self, x, y, rgb, alpha):
        if alpha <= 0.0:
            return
        r0, g0, b0, a0 = self.px[y][x]
        a = alpha + a0 * (1.0 - alpha)
        if a <= 0.0:
            return
        mix = [(c * alpha + d * a0 * (1.0 - alpha)) / a for c, d in zip(rgb, (r0, g0, b0))]
        self.px[y][x] = (mix[0], mix[1], mix[2], a)

    def fill(self, coverage, colour):
        """Fills a shape given by its coverage function of a pixel centre
        sample; colour is an RGB tuple or a function of y."""
        n = SUPERSAMPLE
        for y in range(self.size):
            rgb = colour(y) if callable(colour) else colour
            for x in range(self.size):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if coverage(x + (sx + 0.5) / n, y + (sy + 0.5) / n):
                            hits += 1
                self.blend(x, y, rgb, hits / (n * n))

    def bitmap(self, rows, left, top, scale, colour):
        """Copies a hand-made bitmap ('#' set) on whole pixels."""
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == "#":
                    for dy in range(scale):
                        for dx in range(scale):
                            self.blend(left + i * scale + dx, top + j * scale + dy, colour, 1.0)

    def png(self):
        raw = bytearray()
        for row in self.px:
            raw.append(0)  # filter: none
            for r, g, b, a in row:
                raw += bytes((clamp(r), clamp(g), clamp(b), clamp(a * 255)))
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def clamp(v):
    return min(max(round(v), 0), 255)


def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom
    return inside


def ring(left, top, right, bottom, radius, width):
    outer = rounded_rect(left, top, right, bottom, radius)
    inner = rounded_rect(left + width, top + width, right - width, bottom - width, max(radius - width, 0))
    return lambda x, y: outer(x, y) and not inner(x, y)


def segment(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    def inside(x, y):
        t = min(max(((x - x0) * dx + (y - y0) * dy) / length2, 0.0), 1.0)
        return math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= width / 2
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def gradient(top, bottom):
    def colour(y):
        t = min(max((y - top) / max(bottom - top - 1, 1), 0.0), 1.0)
        return tuple(a + (b - a) * t for a, b in zip(NAVY_TOP, NAVY_BOTTOM))
    return colour


def tile(canvas, inset, radius):
    s = canvas.size
    canvas.fill(rounded_rect(inset, inset, s - inset, s - inset, radius), RIM)
    canvas.fill(rounded_rect(inset + 1, inset + 1, s - inset - 1, s - inset - 1, radius - 1),
                gradient(inset, s - inset))


def cells(canvas, left, top, width, height, gap, count, lit):
    for i in range(count):
        x = left + i * (width + gap)
        canvas.fill(rounded_rect(x, top, x + width, top + height, min(1.0, height / 3)),
                    AMBER if i == lit else CELL)


# Letters for the small sizes, drawn pixel by pixel.
ZERO_5x7 = [
    ".###.",
    "#...#",
    "#...#",
    "#...#",
    "#...#",
    "#...#",
    ".###.",
]
X_5x7 = [
    ".....",
    ".....",
    "#...#",
    ".#.#.",
    "..#..",
    ".#.#.",
    "#...#",
]
ZERO_7x10 = [
    ".#####.",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    ".#####.",
]
X_7x10 = [
    ".......",
    ".......",
    ".......",
    ".......",
    "##...##",
    ".##.##.",
    "..###..",
    "..###..",
    ".##.##.",
    "##...##",
]


def draw_48():
    c = Canvas(48)
    tile(c, 2, 9)
    c.fill(ring(8, 7, 22, 30, 7, 4), AMBER)
    c.fill(union(segment(28, 16, 39, 28, 4.2), segment(39, 16, 28, 28, 4.2)), AMBER)
    cells(c, 8, 35, 6, 5, 3, 4, 2)
    return c


def draw_32():
    c = Canvas(32)
    tile(c, 1, 6)
    c.fill(ring(5, 5, 15, 20, 5, 3), AMBER)
    c.fill(union(segment(18.5, 11, 26, 19, 3), segment(26, 11, 18.5, 19, 3)), AMBER)
    cells(c, 5, 23, 4, 4, 2, 4, 2)
    return c


def draw_24():
    c = Canvas(24)
    tile(c, 1, 4)
    c.bitmap(ZERO_7x10, 4, 4, 1, AMBER)
    c.bitmap(X_7x10, 12, 4, 1, AMBER)
    cells(c, 4, 17, 3, 3, 1, 4, 2)
    return c


def draw_16():
    c = Canvas(16)
    tile(c, 0, 3)
    c.bitmap(ZERO_5x7, 2, 2, 1, AMBER)
    c.bitmap(X_5x7, 8, 2, 1, AMBER)
    cells(c, 2, 11, 2, 2, 1, 4, 2)
    return c


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for size, draw in ((48, draw_48), (32, draw_32), (24, draw_24), (16, draw_16)):
        with open(os.path.join(here, f"varnel-{size}.png"), "wb") as f:
            f.write(draw().png())


if __name__ == "__main__":
    main()
