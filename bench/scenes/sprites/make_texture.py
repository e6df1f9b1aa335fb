#!/usr/bin/env python3
"""Writes res/sprite-32.png and res/sprite-2.png: the scene's RGBA textures at
32 x 32 and 2 x 2 (a shaded square with a dark border and a light stripe, so
rotation shows; the 2 x 2 one is all border), and res/sprite-32-a50.png and
res/sprite-2-a50.png, the same with every texel at alpha 128."""
import os
import struct
import zlib

SIZES = (32, 2)


def pixel(size, x, y, alpha):
    if x == 0 or y == 0 or x == size - 1 or y == size - 1:
        return (20, 30, 60, alpha)
    if abs(x - y) <= 2:
        return (250, 240, 200, alpha)
    return (40 + x * 6, 90 + y * 4, 200 - x * 3, alpha)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(size, alpha):
    rows = b"".join(b"\x00" + bytes(c for x in range(size) for c in pixel(size, x, y, alpha))
                    for y in range(size))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    res = os.path.join(os.path.dirname(os.path.abspath(__file__)), "res")
    for size in SIZES:
        for alpha, suffix in ((255, ""), (128, "-a50")):
            with open(os.path.join(res, "sprite-%d%s.png" % (size, suffix)), "wb") as f:
                f.write(png(size, alpha))
