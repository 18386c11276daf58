#!/usr/bin/env python3
"""Draws the gesture guide's pictures into gestures.png: three 48x48 cells
side by side: a tap (a fingertip with a ring), a swipe (a fingertip and an
arrow to the right) and a long press (a fingertip with two rings)."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngdraw import Canvas, hex_rgb, solid  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
LIGHT = solid(hex_rgb("#DCEBFA"))
ACCENT = solid(hex_rgb("#7FD0FF"))


def fingertip(c, cx, cy):
    c.circle(cx, cy, 7, LIGHT)


def gestures():
    c = Canvas(144, 48)
    # Tap.
    fingertip(c, 24, 24)
    c.ring(24, 24, 14, 2, ACCENT, 0.8)
    # Swipe: a fingertip at the left and an arrow across the cell.
    fingertip(c, 60, 24)
    c.rounded_rect(66, 22, 86, 26, 1, ACCENT)
    for i in range(8):
        c.rounded_rect(84 - i, 24 - i, 86 - i, 24 + i, 0.5, ACCENT)
    # Long press: two rings.
    fingertip(c, 120, 24)
    c.ring(120, 24, 13, 2, ACCENT, 0.8)
    c.ring(120, 24, 20, 2, ACCENT, 0.45)
    c.save(os.path.join(HERE, "gestures.png"))


if __name__ == "__main__":
    gestures()
