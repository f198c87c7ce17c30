#!/usr/bin/env python3
"""Draws the game's icon from the one description below: the scalable SVG, the PNGs in the
hicolor sizes the desktop asks for, and the window's own icon (assets/icon.png).

    scripts/gen_icons.py           writes them
    scripts/gen_icons.py --check   exits 1 when a committed file differs from what it would write

The PNGs are drawn here (no image library): each shape is filled scanline by scanline on a
grid four times finer than the icon, and the grid is averaged down, so the edges are smooth.
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP_ID = "org.skyshift.skyshift"
SIZES = [16, 24, 32, 48, 64, 128, 256, 512]
WINDOW_ICON_SIZE = 128

# The icon on a 256 x 256 canvas: a night-sky tile, a sun, swept wings and the car across them.
# Each shape: (colour RRGGBB, kind, points or circle).
def rounded_rect(x0, y0, x1, y1, r, steps=8):
    pts = []
    for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90), (x0 + r, y0 + r, 180)):
        for i in range(steps + 1):
            a = math.radians(a0 + 90 * i / steps)
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


SHAPES = [
    ("1b2a4a", "poly", rounded_rect(8, 8, 248, 248, 44)),
    # the ground below the horizon, inside the tile's lower corners
    ("27406e", "poly", [(248, 110)] + rounded_rect(8, 8, 248, 248, 44)[9:27] + [(8, 150)]),
    ("ffc84a", "circle", (186, 70, 30)),
    # the wings, swept back behind the car
    ("dfe7f2", "poly", [(40, 118), (150, 138), (216, 112), (232, 122), (170, 160), (60, 150)]),
    # the body
    ("e8532f", "poly", [(30, 168), (52, 140), (100, 132), (124, 110), (176, 110), (204, 136), (230, 144),
                        (234, 172), (222, 184), (40, 184)]),
    # the cabin's glass
    ("9fd4f5", "poly", [(110, 136), (128, 118), (170, 118), (190, 138)]),
    # the wheels, their hubs
    ("111722", "circle", (76, 186, 22)),
    ("111722", "circle", (188, 186, 22)),
    ("c9d1dc", "circle", (76, 186, 9)),
    ("c9d1dc", "circle", (188, 186, 9)),
]

CANVAS = 256


def rgb(hex6):
    return tuple(int(hex6[i:i + 2], 16) for i in (0, 2, 4))


def svg():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!-- Made by scripts/gen_icons.py: change the shapes there, not here. -->',
           f'<svg xmlns="http://www.w3.org/2000/svg" width="{CANVAS}" height="{CANVAS}" viewBox="0 0 {CANVAS} {CANVAS}">']
    for colour, kind, geo in SHAPES:
        if kind == "circle":
            x, y, r = geo
            out.append(f'  <circle cx="{x}" cy="{y}" r="{r}" fill="#{colour}"/>')
        else:
            pts = " ".join(f"{x:.2f},{y:.2f}" for x, y in geo)
            out.append(f'  <polygon points="{pts}" fill="#{colour}"/>')
    out.append("</svg>")
    return ("\n".join(out) + "\n").encode()


def coverage_rows(kind, geo, n, scale):
    """Yields (row, [(x0, x1), ...]) spans of the fine grid the shape covers."""
    if kind == "circle":
        cx, cy, r = (v * scale for v in geo)
        for y in range(max(0, int(cy - r)), min(n, int(cy + r) + 2)):
            dy = y + 0.5 - cy
            if abs(dy) >= r:
                continue
            dx = math.sqrt(r * r - dy * dy)
            yield y, [(cx - dx, cx + dx)]
        return
    pts = [(x * scale, y * scale) for x, y in geo]
    ys = [p[1] for p in pts]
    for y in range(max(0, int(min(ys))), min(n, int(max(ys)) + 2)):
        sy = y + 0.5
        xs = []
        for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
            if (y0 <= sy < y1) or (y1 <= sy < y0):
                xs.append(x0 + (sy - y0) * (x1 - x0) / (y1 - y0))
        xs.sort()
        yield y, list(zip(xs[0::2], xs[1::2]))


def raster(size):
    ss = 4
    n = size * ss
    scale = n / CANVAS
    # fine grid of colours, None where nothing is drawn
    fine = [[None] * n for _ in range(n)]
    for colour, kind, geo in SHAPES:
        c = rgb(colour)
        for y, spans in coverage_rows(kind, geo, n, scale):
            row = fine[y]
            for x0, x1 in spans:
                for x in range(max(0, int(math.ceil(x0 - 0.5))), min(n, int(math.ceil(x1 - 0.5)))):
                    row[x] = c
    pixels = bytearray()
    for y in range(size):
        pixels.append(0)  # PNG filter: none
        for x in range(size):
            r = g = b = a = 0
            for fy in range(y * ss, y * ss + ss):
                frow = fine[fy]
                for fx in range(x * ss, x * ss + ss):
                    c = frow[fx]
                    if c is not None:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                pixels += bytes((r // a, g // a, b // a, a * 255 // (ss * ss)))
            else:
                pixels += b"\0\0\0\0"
    return png(size, size, bytes(pixels))


def png(w, h, raw):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def outputs():
    files = {f"dist/icons/hicolor/scalable/apps/{APP_ID}.svg": svg()}
    for s in SIZES:
        files[f"dist/icons/hicolor/{s}x{s}/apps/{APP_ID}.png"] = raster(s)
    files["assets/icon.png"] = files[f"dist/icons/hicolor/{WINDOW_ICON_SIZE}x{WINDOW_ICON_SIZE}/apps/{APP_ID}.png"]
    return files


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for rel, data in outputs().items():
        path = os.path.join(ROOT, rel)
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        print("gen_icons: out of date (run scripts/gen_icons.py): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
