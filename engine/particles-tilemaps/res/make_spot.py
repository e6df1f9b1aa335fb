#!/usr/bin/env python3
"""Writes spot.png, the particles' default texture (python3 engine/particles-tilemaps/res/make_spot.py).

32x32 RGBA, every pixel white; alpha about 240 at the centre, falling off
smoothly to 0 at 15 pixels from it. A gamma chunk (0.45) and one text chunk.
"""
import math
import os
import struct
import zlib

SIZE = 32


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def alpha(x, y):
    r = math.hypot(x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2) / 15.0
    if r >= 1.0:
        return 0
    fall = 1.0 - r * r
    return int(round(240 * fall * fall))


def main():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # no filter
        for x in range(SIZE):
            rows.extend((255, 255, 255, alpha(x, y)))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"gAMA", struct.pack(">I", 45455)) +
            chunk(b"tEXt", b"Comment\x00soft white particle spot") +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "spot.png")
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
