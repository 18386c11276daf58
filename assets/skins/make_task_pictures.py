#!/usr/bin/env python3
"""Draws tasks.png, the task list's pictures, for the bundled skins
"default" and "light" (the light skin's XML is made from the default
skin's, so both folders need the same file).

Layout (pixels):
  0,0    eight frames of the wait mark, 24 x 24 each, side by side
  0,24   the program tile, 24 x 24 (nine-patch, 9-pixel corners)
  24,24  the program tile pressed
  48,24  the stop button, 20 x 20
  68,24  the stop button pressed

Run it after changing it and check the pictures in."""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from pngdraw import Canvas, hex_rgb, mix, solid, vertical  # noqa: E402

WAIT = 24
STOP = 20


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def line(c, ax, ay, bx, by, width, rgb):
    half = width / 2.0
    c.shade(lambda x, y: segment_distance(x, y, ax, ay, bx, by) - half, solid(rgb),
            (min(ax, bx) - half - 1, min(ay, by) - half - 1, max(ax, bx) + half + 1, max(ay, by) + half + 1))


def wait_frames(c):
    # Eight dots on a circle; the bright one moves on by one dot per frame and
    # the ones behind it fade.
    dots = 8
    for f in range(8):
        for d in range(dots):
            angle = 2 * math.pi * d / dots - math.pi / 2
            x = f * WAIT + 12 + 8.5 * math.cos(angle)
            y = 12 + 8.5 * math.sin(angle)
            behind = (f - d) % dots
            level = max(0.3, 1.0 - behind * 0.16)
            c.circle(x, y, 2.3 if behind == 0 else 1.9, solid(mix(hex_rgb("#5A7EA6"), (1.0, 1.0, 1.0), level)))


def tile(c, x0, top, bottom, edge):
    c.rounded_rect(x0 + 0.5, 24.5, x0 + 23.5, 47.5, 8, vertical(top, bottom, 24, 48))
    # A thin lighter rim shows the tile's edge on dark and light wallpapers.
    c.shade(lambda x, y: abs(rounded_distance(x, y, x0 + 0.5, 24.5, x0 + 23.5, 47.5, 8)) - 0.5, solid(edge),
            (x0, 24, x0 + 24, 48), 0.8)


def rounded_distance(x, y, x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius


def stop(c, x0, fill):
    cx, cy, r = x0 + STOP / 2.0, 24 + STOP / 2.0, STOP / 2.0 - 1.5
    c.circle(cx, cy, r + 1, solid((1.0, 1.0, 1.0)))
    c.circle(cx, cy, r, solid(fill))
    k = 3.6
    line(c, cx - k, cy - k, cx + k, cy + k, 2.2, (1.0, 1.0, 1.0))
    line(c, cx - k, cy + k, cx + k, cy - k, 2.2, (1.0, 1.0, 1.0))


def draw():
    c = Canvas(8 * WAIT, 48)
    wait_frames(c)
    tile(c, 0, hex_rgb("#2A4D74"), hex_rgb("#183050"), hex_rgb("#5F8DBF"))
    tile(c, 24, hex_rgb("#4F86C0"), hex_rgb("#2D5F96"), hex_rgb("#A9CCF0"))
    stop(c, 48, hex_rgb("#D23C3C"))
    stop(c, 48 + STOP, hex_rgb("#8E2020"))
    return c


def main():
    picture = draw()
    for skin in ("default", "light"):
        picture.save(os.path.join(HERE, skin, "tasks.png"))


if __name__ == "__main__":
    main()
