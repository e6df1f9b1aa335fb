#!/usr/bin/env python3
"""Writes the demo's images (run from anywhere: python3 game/res/make_images.py).

ship.png: 32x32 RGBA, a kite shape in teal with a light outline on transparency.
"""
import os
import struct
import zlib

SIZE = 32


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(pixel(x, y))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def ship(x, y):
    # A kite: |dx| / half-width + distance from the widest row, in pixel centres.
    cx, cy = 15.5, 12.5
    dx, dy = abs(x - cx), y - cy
    reach = 12.0 - dy * 0.6 if dy >= 0 else 12.0 + dy * 1.0
    if reach <= 0 or dx > reach or y > 30:
        return (0, 0, 0, 0)
    if reach - dx < 1.5:
        return (230, 245, 240, 255)  # outline
    return (20, 160, 150, 255)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "ship.png"), "wb") as f:
        f.write(png(SIZE, SIZE, ship))
