#!/usr/bin/env python3
"""Writes res/sprite.png: the scene's 32 x 32 RGBA texture (a shaded square
with a light stripe, so rotation shows)."""
import os
import struct
import zlib

SIZE = 32


def pixel(x, y):
    if x == 0 or y == 0 or x == SIZE - 1 or y == SIZE - 1:
        return (20, 30, 60, 255)
    if abs(x - y) <= 2:
        return (250, 240, 200, 255)
    return (40 + x * 6, 90 + y * 4, 200 - x * 3, 255)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png():
    rows = b"".join(b"\x00" + bytes(c for x in range(SIZE) for c in pixel(x, y)) for y in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res", "sprite.png")
    with open(out, "wb") as f:
        f.write(png())
