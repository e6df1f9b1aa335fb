#!/usr/bin/env python3
"""Prints the scroll bar's two images as base64 PNG text (for ScrollViewBar.cpp).

half circle: 12x6, palette-indexed, white; alpha is the 8x8-sampled coverage of the
upper half of a disc of radius 5.4 whose flat side is the bottom row.
body: 12x1, palette-indexed, opaque white.
"""
import base64
import struct
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def indexed_png(width, height, alpha):
    alphas = sorted({alpha(x, y) for y in range(height) for x in range(width)})
    index = {a: i for i, a in enumerate(alphas)}
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        rows.extend(index[alpha(x, y)] for x in range(width))
    header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
    palette = b"\xff\xff\xff" * len(alphas)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", palette) +
            chunk(b"tRNS", bytes(alphas)) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


def half_disc(x, y):
    # Rows top-down; the disc centre is on the bottom edge of the image.
    n, inside = 8, 0
    for sy in range(n):
        for sx in range(n):
            px, py = x + (sx + 0.5) / n - 6.0, 6.0 - (y + (sy + 0.5) / n)
            inside += px * px + py * py <= 5.4 * 5.4
    return round(255 * inside / (n * n))


if __name__ == "__main__":
    print("half circle:", base64.b64encode(indexed_png(12, 6, half_disc)).decode())
    print("body:", base64.b64encode(indexed_png(12, 1, lambda x, y: 255)).decode())
