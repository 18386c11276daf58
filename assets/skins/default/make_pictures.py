#!/usr/bin/env python3
"""Draws the default skin's pictures (240x320 at 96 dpi): the wallpaper, the
nine-patch button and panel frames, the list's highlight, the lock screen's
slider and the menus' glyphs."""

import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pngdraw import Canvas, hex_rgb, mix, solid, vertical  # noqa: E402
from icon_glyphs import Pen  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def wallpaper():
    # A calm diagonal blend with two faint light circles.
    c = Canvas(240, 320)
    a, b = hex_rgb("#15233B"), hex_rgb("#2B4C6F")

    def paint(x, y):
        t = (x / 240.0 * 0.35 + y / 320.0 * 0.65)
        base = mix(a, b, t)
        glow = max(0.0, 1.0 - math.hypot(x - 200, y - 40) / 160.0) ** 2 * 0.25
        glow += max(0.0, 1.0 - math.hypot(x - 30, y - 290) / 120.0) ** 2 * 0.15
        return mix(base, hex_rgb("#6FA8DC"), glow)

    c.fill(paint)
    c.save(os.path.join(HERE, "wallpaper.png"))


def button():
    # Two 24x24 states side by side (normal, pressed); 8-pixel corners stay
    # as drawn when the button is stretched. Dark enough at the top for the
    # white label to keep 4.5:1.
    c = Canvas(48, 24)
    c.rounded_rect(0.5, 0.5, 23.5, 23.5, 7, vertical(hex_rgb("#3572BA"), hex_rgb("#2A5E9E"), 0, 24))
    c.rounded_rect(24.5, 0.5, 47.5, 23.5, 7, vertical(hex_rgb("#245A96"), hex_rgb("#1D4A7D"), 0, 24))
    c.save(os.path.join(HERE, "button.png"))


def panel():
    # A translucent dark card with a one-pixel light edge; 10-pixel corners.
    c = Canvas(32, 32)
    c.rounded_rect(0.5, 0.5, 31.5, 31.5, 9, solid(hex_rgb("#9FC3E8")), 0.35)
    c.rounded_rect(1.5, 1.5, 30.5, 30.5, 8, solid(hex_rgb("#0B1626")), 0.75)
    # Drawn with "alpha" 96: its see-through pixels are three quarters opaque.
    c.save(os.path.join(HERE, "panel.png"), 0.75)


def highlight():
    # The list's keyboard cursor: a half-transparent light rounded bar with
    # 6-pixel corners, drawn with "highlight_alpha" 128 over the rows.
    c = Canvas(16, 16)
    c.rounded_rect(0.5, 0.5, 15.5, 15.5, 5, vertical(hex_rgb("#8CC4F8"), hex_rgb("#4A90D9"), 0, 16), 0.5)
    c.save(os.path.join(HERE, "highlight.png"))


def slider():
    # The lock screen: the track (a pill, 19-pixel ends) at (0, 0), the shade
    # that darkens the wallpaper under the clock at (40, 0), the knob at
    # (0, 40) and pressed at (56, 40). Soft edges stay at most half opaque
    # where they are drawn with "alpha" 128.
    c = Canvas(112, 80)
    c.rounded_rect(0.5, 0.5, 39.5, 39.5, 19, solid(hex_rgb("#9FC3E8")), 0.35)
    c.rounded_rect(1.5, 1.5, 38.5, 38.5, 18, solid(hex_rgb("#050B14")), 0.5)
    c.rounded_rect(40, 0, 48, 8, 0, solid(hex_rgb("#050B14")), 0.5)
    for x0, top, bottom in ((0, "#5AA0E8", "#2F6DB5"), (56, "#2A5E98", "#1D4A7D")):
        c.rounded_rect(x0 + 0.5, 40.5, x0 + 55.5, 79.5, 12, vertical(hex_rgb(top), hex_rgb(bottom), 40, 80))
        # A double chevron pointing along the track.
        pen = Pen(c, x0, 40, (1, 1, 1))
        for dx in (0, 9):
            pen.line(20 + dx, 13, 27 + dx, 20, 2.6)
            pen.line(27 + dx, 20, 20 + dx, 27, 2.6)
    c.save(os.path.join(HERE, "slider.png"))


def menu_glyphs():
    # 20x20 cells: the check mark, then the sound profiles ring, vibrate and
    # silent, drawn beside the menu items' texts.
    c = Canvas(80, 20)
    Pen(c, 0, 0, hex_rgb("#7FD0FF")).line(4, 10.5, 8.5, 15, 2.6)
    Pen(c, 0, 0, hex_rgb("#7FD0FF")).line(8.5, 15, 16, 5, 2.6)

    def speaker(pen):
        pen.rect(2.5, 7.5, 6, 12.5, 0.8)
        pen.poly([(5, 7.5), (10, 3.5), (10, 16.5), (5, 12.5)])

    ring = Pen(c, 20, 0, hex_rgb("#6FD36F"))
    speaker(ring)
    ring.ring(10, 10, 4, 1.6, None, -50, 50)
    ring.ring(10, 10, 7.5, 1.6, None, -50, 50)
    vibrate = Pen(c, 40, 0, hex_rgb("#F0C040"))
    vibrate.frame(7, 3, 13, 17, 1.6)
    for s in (-1, 1):
        vibrate.line(10 + s * 6, 6, 10 + s * 8, 8.5, 1.4)
        vibrate.line(10 + s * 8, 8.5, 10 + s * 6, 11, 1.4)
        vibrate.line(10 + s * 6, 11, 10 + s * 8, 13.5, 1.4)
    silent = Pen(c, 60, 0, hex_rgb("#FF7468"))
    speaker(silent)
    silent.line(12.5, 7, 18, 13, 1.8)
    silent.line(18, 7, 12.5, 13, 1.8)
    c.save(os.path.join(HERE, "menu_glyphs.png"))


if __name__ == "__main__":
    wallpaper()
    button()
    panel()
    highlight()
    slider()
    menu_glyphs()
