#!/usr/bin/env python3
"""Writes the colour picker's sprite sheet (run from anywhere:
python3 game/res/extensions/make_sheet.py).

KTControlColourPickerSpriteSheet.png (512x320 RGBA) and its .plist (format 2),
six frames drawn to the picker's fixed geometry, in panel coordinates (origin
at the panel's centre, y up):
- menuColourPanelBackground.png 206x186: the panel. Its lower-left corner is at
  (-103, -93), so the ring starts at (-95, -85) and the square at (-75, -65).
- huePickerBackground.png 170x170: the ring around (-10, 0), drawn from radius
  60 to 80 (touches count from 59 to 80; the marker runs at 70). Hue at angle
  a (degrees, from the right, anticlockwise) is a + 180.
- colourPickerBackground.png 130x130: a white square over the picking box
  (35 to 100 on both axes, box size 65), tinted with the hue by the picker.
- colourPickerOverlay.png: white over the box, transparent on the left
  (saturation 1) to opaque on the right (saturation 0).
- colourPickerShadow.png: black over the box, opaque at the bottom
  (brightness 0) to transparent at the top (brightness 1).
- colourPicker.png 16x16: the marker, a white ring with a dark edge.
"""
import colorsys
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(HERE))
from make_images import png  # noqa: E402

SHEET_W, SHEET_H = 512, 320
BOX_FROM, BOX_SIZE = 35, 65


def clamp01(v):
    return min(1.0, max(0.0, v))


def coverage(distance_inside):
    # Edge antialiasing: distance of a pixel centre inside a shape's edge.
    return clamp01(distance_inside + 0.5)


def panel(x, y):
    # A rounded dark panel with a light edge.
    w, h, r = 206, 186, 12
    dx = max(r - x - 0.5, 0, x + 0.5 - (w - r))
    dy = max(r - y - 0.5, 0, y + 0.5 - (h - r))
    inside = r - math.hypot(dx, dy)
    a = coverage(inside)
    shade = 150 if inside < 2 else 58
    return (shade, shade, shade + 6, int(round(a * 255)))


def ring(x, y):
    dx, dy = x + 0.5 - 85, 85 - (y + 0.5)
    d = math.hypot(dx, dy)
    a = min(coverage(80 - d), coverage(d - 60))
    hue = (math.degrees(math.atan2(dy, dx)) + 180) % 360
    r, g, b = colorsys.hsv_to_rgb(hue / 360, 1, 1)
    return (int(round(r * 255)), int(round(g * 255)), int(round(b * 255)), int(round(a * 255)))


def box_uv(x, y):
    # Pixel centre as fractions of the picking box, y up; None outside it.
    u = (x + 0.5 - BOX_FROM) / BOX_SIZE
    v = (130 - (y + 0.5) - BOX_FROM) / BOX_SIZE
    if not (0 <= u <= 1 and 0 <= v <= 1):
        return None
    return u, v


def square(x, y):
    return (255, 255, 255, 255) if box_uv(x, y) else (0, 0, 0, 0)


def overlay(x, y):
    uv = box_uv(x, y)
    return (255, 255, 255, int(round(uv[0] * 255))) if uv else (0, 0, 0, 0)


def shadow(x, y):
    uv = box_uv(x, y)
    return (0, 0, 0, int(round((1 - uv[1]) * 255))) if uv else (0, 0, 0, 0)


def marker(x, y):
    d = math.hypot(x + 0.5 - 8, y + 0.5 - 8)
    a = min(coverage(7.5 - d), coverage(d - 3.5))
    shade = 255 if 4.5 < d < 6.5 else 40
    return (shade, shade, shade, int(round(a * 255)))


# name: (x, y, width, height, drawing); top-left origin, 2-pixel gaps.
FRAMES = {
    "menuColourPanelBackground.png": (0, 0, 206, 186, panel),
    "huePickerBackground.png": (208, 0, 170, 170, ring),
    "colourPickerBackground.png": (380, 0, 130, 130, square),
    "colourPickerOverlay.png": (0, 188, 130, 130, overlay),
    "colourPickerShadow.png": (132, 188, 130, 130, shadow),
    "colourPicker.png": (264, 188, 16, 16, marker),
}


def sheet_pixel(x, y):
    for fx, fy, w, h, draw in FRAMES.values():
        if fx <= x < fx + w and fy <= y < fy + h:
            return draw(x - fx, y - fy)
    return (0, 0, 0, 0)


def plist():
    entries = []
    for name, (x, y, w, h, _) in FRAMES.items():
        entries.append(
            "    <key>%s</key>\n    <dict>\n"
            "      <key>frame</key><string>{{%d,%d},{%d,%d}}</string>\n"
            "      <key>offset</key><string>{0,0}</string>\n"
            "      <key>rotated</key><false/>\n"
            "      <key>sourceSize</key><string>{%d,%d}</string>\n"
            "    </dict>\n" % (name, x, y, w, h, w, h))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<plist version="1.0">\n<dict>\n  <key>frames</key>\n  <dict>\n' + "".join(entries) +
            '  </dict>\n  <key>metadata</key>\n  <dict>\n'
            '    <key>format</key><integer>2</integer>\n'
            '    <key>size</key><string>{%d,%d}</string>\n'
            '    <key>textureFileName</key><string>KTControlColourPickerSpriteSheet.png</string>\n'
            '  </dict>\n</dict>\n</plist>\n' % (SHEET_W, SHEET_H))


if __name__ == "__main__":
    with open(os.path.join(HERE, "KTControlColourPickerSpriteSheet.png"), "wb") as f:
        f.write(png(SHEET_W, SHEET_H, sheet_pixel))
    with open(os.path.join(HERE, "KTControlColourPickerSpriteSheet.plist"), "w") as f:
        f.write(plist())
