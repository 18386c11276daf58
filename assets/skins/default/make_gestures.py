#!/usr/bin/env python3
"""Draws the gesture guide's pictures into gestures.png of the default skin
and of the light skin: four 48x48 cells side by side: a tap (a fingertip
with a ring), a swipe (a fingertip and an arrow to the right), a long press
(a fingertip with two rings) and the plus icon the menu opens from. The
light skin's fingertips and rings are darker, to stand out on its light
wallpaper."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngdraw import Canvas, hex_rgb, solid, vertical  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
INKS = {  # skin: (fingertip, accent)
    "default": ("#DCEBFA", "#7FD0FF"),
    "light": ("#7D93AE", "#2F86D6"),
}


def gestures(finger, accent):
    tip, mark = solid(hex_rgb(finger)), solid(hex_rgb(accent))
    c = Canvas(192, 48)
    # Tap.
    c.circle(24, 24, 7, tip)
    c.ring(24, 24, 14, 2, mark, 0.8)
    # Swipe: a fingertip at the left and an arrow across the cell.
    c.circle(60, 24, 7, tip)
    c.rounded_rect(66, 22, 86, 26, 1, mark)
    for i in range(8):
        c.rounded_rect(84 - i, 24 - i, 86 - i, 24 + i, 0.5, mark)
    # Long press: two rings.
    c.circle(120, 24, 7, tip)
    c.ring(120, 24, 13, 2, mark, 0.8)
    c.ring(120, 24, 20, 2, mark, 0.45)
    # The plus icon: a blue tile with a white plus, as on the home screen.
    c.rounded_rect(150.5, 6.5, 185.5, 41.5, 8, vertical(hex_rgb("#4A90D9"), hex_rgb("#2F6DB5"), 6, 42))
    c.rounded_rect(166, 13, 170, 35, 1.5, solid((1, 1, 1)))
    c.rounded_rect(157, 22, 179, 26, 1.5, solid((1, 1, 1)))
    return c


if __name__ == "__main__":
    for skin, (finger, accent) in INKS.items():
        gestures(finger, accent).save(os.path.join(HERE, "..", skin, "gestures.png"))
