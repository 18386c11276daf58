#!/usr/bin/env python3
"""Draws the icon resources of the device's own modules: the settings
libraries (".cpl"), "outres.dll" (Pocket Outlook's pictures) and
"shellres.dll" (the shell's pictures of programs, documents and folders).

Each picture is a 64x64 RGBA PNG named after its resource id,
MODULE/ID.png; the build embeds a module's folder into the module
(cmake/embed_icons.cmake), and the reader scales it to the profile's icon
size. The shapes are those of the skins' icon tiles (icon_glyphs.py, drawn on
a 36-unit grid) plus a few of the settings' own, drawn here scaled up.

Run it again after changing it and check the PNGs in:
    python3 assets/modules/make_module_icons.py
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "skins"))
from pngdraw import Canvas, hex_rgb, mix, solid  # noqa: E402
import icon_glyphs as ig  # noqa: E402
from icon_glyphs import Pen  # noqa: E402

SIZE = 64
GRID = 36.0


class Scaled:
    """A canvas seen through a scale and an offset: shapes given in grid
    units land scaled on the canvas below (distances scale alike)."""

    def __init__(self, canvas, scale, ox=0.0, oy=0.0):
        self.c, self.s, self.ox, self.oy = canvas, scale, ox, oy

    def _in(self, x, y):
        return (x - self.ox) / self.s, (y - self.oy) / self.s

    def shade(self, distance, paint, box=None, opacity=1.0):
        if box is None:
            box = (0, 0, GRID, GRID)
        x0, y0, x1, y1 = box
        s, ox, oy = self.s, self.ox, self.oy
        self.c.shade(lambda x, y: distance(*self._in(x, y)) * s, lambda x, y: paint(*self._in(x, y)),
                     (ox + x0 * s, oy + y0 * s, ox + x1 * s, oy + y1 * s), opacity)

    def circle(self, cx, cy, radius, paint, opacity=1.0):
        self.shade(lambda x, y: math.hypot(x - cx, y - cy) - radius, paint,
                   (cx - radius - 1, cy - radius - 1, cx + radius + 1, cy + radius + 1), opacity)

    def rounded_rect(self, x0, y0, x1, y1, radius, paint, opacity=1.0):
        cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
        hx, hy = max((x1 - x0) / 2.0 - radius, 0.0), max((y1 - y0) / 2.0 - radius, 0.0)

        def distance(x, y):
            qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
            return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius

        self.shade(distance, paint, (x0 - 1, y0 - 1, x1 + 1, y1 + 1), opacity)


# ---- the settings' own symbols, on the same 36-unit grid --------------------------

def g_lock(p, bg):
    p.ring(18, 15, 6, 3, None, 0, 180)
    p.line(12, 15, 12, 17, 3)
    p.line(24, 15, 24, 17, 3)
    p.rect(9, 17, 27, 30, 2.5)
    p.circle(18, 22.5, 2, bg)
    p.line(18, 23, 18, 27, 1.6, bg)


def g_key(p, bg):
    p.ring(13, 18, 5.5, 3)
    p.line(18, 18, 30, 18, 3)
    p.line(26, 18, 26, 24, 3)
    p.line(30, 18, 30, 22, 3)


def g_screen(p, bg):
    p.rect(6, 8, 30, 25, 2)
    p.rect(8.5, 10.5, 27.5, 22.5, 1, bg)
    p.rect(15, 25, 21, 29, 0.5)
    p.rect(11, 28.5, 25, 30.5, 1)


def g_keyboard(p, bg):
    p.rect(5, 11, 31, 27, 3)
    for row in range(2):
        for col in range(5):
            p.rect(8 + col * 4.4, 14 + row * 4.5, 11 + col * 4.4, 16.5 + row * 4.5, 0.6, bg)
    p.rect(11, 23, 25, 25, 0.8, bg)


def g_info(p, bg):
    p.ring(18, 18, 11, 2.4)
    p.circle(18, 12, 2)
    p.line(18, 17, 18, 25, 3)


def g_sun(p, bg):
    for k in range(8):
        a = k * math.pi / 4
        p.line(18 + 9.5 * math.cos(a), 18 + 9.5 * math.sin(a), 18 + 13 * math.cos(a), 18 + 13 * math.sin(a), 2.4)
    p.circle(18, 18, 6.5)


def g_card(p, bg):
    p.rect(9, 6, 27, 30, 2.5)
    p.poly([(18, 11), (23, 18), (18, 25), (13, 18)], hex_rgb("#D8343F"))


def g_blocks(p, bg):
    for x, y, colour in ((8, 18, "#FFD54A"), (16, 18, "#FF7A59"), (24, 18, "#6FD36A"), (16, 10, "#5DB2FF")):
        p.rect(x, y, x + 7, y + 7, 1.5, hex_rgb(colour))


def g_mic(p, bg):
    p.rect(14, 6, 22, 21, 4)
    p.ring(18, 15, 8, 2, None, 180, 360)
    p.line(18, 23, 18, 28, 2)
    p.line(13, 29, 23, 29, 2)


def g_shield(p, bg):
    p.poly([(18, 5), (29, 9), (28, 20), (18, 31), (8, 20), (7, 9)])
    p.line(13, 18, 17, 22, 2.2, bg)
    p.line(17, 22, 24, 13, 2.2, bg)


def g_trash(p, bg):
    p.rect(8, 9, 28, 12, 1)
    p.rect(15, 6, 21, 9, 1)
    p.poly([(10, 13), (26, 13), (24.5, 30), (11.5, 30)])
    for x in (14.5, 18, 21.5):
        p.line(x, 16, x, 27, 1.4, bg)


def g_alert(p, bg):
    p.poly([(18, 5), (31, 29), (5, 29)])
    p.line(18, 12, 18, 21, 2.6, bg)
    p.circle(18, 25, 1.6, bg)


def g_home(p, bg):
    p.poly([(18, 6), (31, 18), (27, 18), (27, 30), (9, 30), (9, 18), (5, 18)])
    p.rect(15, 21, 21, 30, 1, bg)


def g_menu(p, bg):
    for y in (11, 18, 25):
        p.rect(8, y - 1.8, 28, y + 1.8, 1.6)


def g_buttons(p, bg):
    p.rect(6, 9, 30, 27, 4)
    for x, y in ((13, 15), (23, 15), (13, 22), (23, 22)):
        p.circle(x, y, 2.6, bg)


def g_beam(p, bg):
    p.circle(9, 18, 3)
    for r in (7, 12, 17):
        p.ring(9, 18, r, 2.4, None, -40, 40)


def g_note(p, bg):
    p.circle(13, 25, 4.5)
    p.line(17, 25, 17, 8, 2.4)
    p.poly([(16, 7), (27, 11), (27, 16), (17, 13)])


def g_text(p, bg):
    ig.g_file(p, bg)


def g_pdf(p, bg):
    p.poly([(10, 6), (22, 6), (27, 11), (27, 30), (10, 30)])
    p.poly([(22, 6), (22, 11), (27, 11)], bg)
    p.rect(7, 17, 24, 25, 1.5, hex_rgb("#D8343F"))


def g_program(p, bg):
    p.rect(6, 8, 30, 28, 2.5)
    p.rect(6, 8, 30, 13, 2, mix(bg, (1, 1, 1), 0.6))
    p.rect(9, 16, 27, 25, 1, bg)


GLYPH = dict(ig.GLYPHS)


def glyph(name):
    own = globals().get("g_" + name)
    if own:
        return own
    return getattr(ig, "g_" + name, None) or GLYPH[name][2]


# ---- how a picture looks ---------------------------------------------------------

def tile(top, bottom, symbol, ink=(1, 1, 1)):
    """A rounded tile in a vertical blend with a white symbol."""
    canvas = Canvas(SIZE, SIZE)
    grid = Scaled(canvas, SIZE / GRID)
    top, bottom = hex_rgb(top), hex_rgb(bottom)
    grid.rounded_rect(0.5, 0.5, 35.5, 35.5, 8, lambda x, y: mix(top, bottom, min(max(y / 36.0, 0.0), 1.0)))
    grid.rounded_rect(1.5, 1.5, 34.5, 17, 7, solid((1, 1, 1)), 0.12)
    glyph(symbol)(Pen(grid, 0, 0, ink), mix(top, bottom, 0.5))
    return canvas


def document(colour, symbol):
    """A white page with a folded corner and a coloured badge."""
    canvas = Canvas(SIZE, SIZE)
    grid = Scaled(canvas, SIZE / GRID)
    edge, page = hex_rgb("#8C97A8"), hex_rgb("#FAFBFD")
    pen = Pen(grid, 0, 0, page)
    pen.poly([(5, 1.5), (23, 1.5), (31, 9.5), (31, 34.5), (5, 34.5)], edge)
    pen.poly([(6.2, 2.7), (22.5, 2.7), (29.8, 10), (29.8, 33.3), (6.2, 33.3)], page)
    pen.poly([(22.5, 2.7), (22.5, 10), (29.8, 10)], hex_rgb("#D5DBE4"))
    for y in (7, 10, 13):
        pen.line(9, y, 19, y, 1.1, hex_rgb("#C3CAD5"))
    colour = hex_rgb(colour)
    badge = Scaled(canvas, SIZE / GRID * 0.55, SIZE / GRID * 8.0, SIZE / GRID * 14.5)
    badge.rounded_rect(1, 1, 35, 35, 7, solid(colour))
    glyph(symbol)(Pen(badge, 0, 0, (1, 1, 1)), colour)
    return canvas


def folder():
    canvas = Canvas(SIZE, SIZE)
    grid = Scaled(canvas, SIZE / GRID)
    back, front = hex_rgb("#E0A63A"), hex_rgb("#FFCF66")
    grid.rounded_rect(2, 5, 16, 12, 2, solid(back))
    grid.rounded_rect(2, 8, 34, 31, 2.5, solid(back))
    grid.rounded_rect(2, 12, 34, 31, 2.5, lambda x, y: mix(front, back, min(max((y - 12) / 19.0, 0.0), 1.0)))
    return canvas


# ---- the modules ---------------------------------------------------------------

# The control panel's main library: index i has resource 100 + i.
CPLMAIN = [
    ("buttons", "#8E9BB0", "#4F5C72"), ("keyboard", "#7D8CFF", "#4650C9"), ("lock", "#FFB547", "#D9781E"),
    ("battery", "#7ED957", "#3C9A28"), ("memory", "#6FC3A0", "#2F7D62"), ("menu", "#8A96A8", "#4C586B"),
    ("contact", "#9AA8BA", "#58677C"), ("globe", "#4FC3F7", "#1273C9"), ("trash", "#FF7A6B", "#C93A2B"),
    ("screen", "#5A8DEE", "#2C57B8"), ("profile", "#A88BFF", "#6A4CD1"), ("home", "#62D2A2", "#248A63"),
    ("info", "#5EC8E5", "#2187A8"), ("shield", "#C9A55B", "#8A6A22"), ("signal", "#5DA9E9", "#2D6DB0"),
    ("beam", "#FF8A5B", "#D2451E"), ("clock", "#3B4454", "#141922"), ("wifi", "#47B6FF", "#1B78C4"),
    ("alert", "#FFC857", "#E08A1E"), ("key", "#B07CFF", "#6B3CC9"), ("phone", "#5BD66A", "#219A3A"),
    ("link", "#6C7BD9", "#3A47A3"), ("task", "#7A8699", "#454F60"), ("bluetooth", "#4D8DFF", "#1D4FC2"),
]

MODULES = {
    "cplmain": {100 + i: tile(top, bottom, name) for i, (name, top, bottom) in enumerate(CPLMAIN)},
    "backlight": {100: tile("#FFD95A", "#E09A1E", "sun")},
    "wifisettings": {100: tile("#47B6FF", "#1B78C4", "wifi")},
    "seccplmain": {100: tile("#5A8DEE", "#2C57B8", "screen"), 101: tile("#A88BFF", "#6A4CD1", "profile"),
                   102: tile("#5BCB4A", "#2A8A1E", "battery"), 103: tile("#7A8699", "#454F60", "task")},
    "powerext": {100: tile("#C6E85A", "#7FA624", "battery")},
    "devinfo": {100: tile("#5EC8E5", "#2187A8", "info")},
    "radioinit": {100: tile("#5DA9E9", "#2D6DB0", "signal")},
    "cplres": {100: tile("#8A96A8", "#4C586B", "setting")},
    "outres": {10000: tile("#B0B8C4", "#6A7686", "contacts"), 10001: tile("#FF9F5A", "#D4621F", "tasks"),
               10002: tile("#FFFFFF", "#D9DEE6", "calendar", hex_rgb("#3A4556"))},
}

# The shell's pictures (platform/icons.cpp names the same ids).
SHELL = {
    1: folder(),
    2: document("#8C97A8", "file"),
    3: tile("#8A96A8", "#4C586B", "program"),
    4: tile("#8A96A8", "#4C586B", "setting"),
    5: document("#6E7787", "text"),
    6: document("#2C57B8", "word"),
    7: document("#1D7F4E", "sheet"),
    8: document("#D2451E", "slides"),
    9: document("#C0282F", "pdf"),
    10: document("#6B3CC9", "picture"),
    11: document("#C9284B", "note"),
    12: document("#1273C9", "globe"),
    13: document("#24275C", "play"),
}
PROGRAMS = [
    ("tmail", "#5DB2FF", "#1F6FD1", "email"), ("pmail", "#5DB2FF", "#1F6FD1", "email"),
    ("poutlook", "#FFFFFF", "#D9DEE6", "calendar"), ("iexplore", "#4FC3F7", "#1273C9", "globe"),
    ("ctlpnl", "#8A96A8", "#4C586B", "setting"), ("cprog", "#5BD66A", "#219A3A", "phone"),
    ("repllog", "#62D2A2", "#248A63", "sync"), ("camera", "#8C939E", "#3F4650", "camera"),
    ("calc", "#6E7787", "#383F4C", "calc"), ("fexplore", "#FFC857", "#E08A1E", "fexplore"),
    ("notes", "#FFE27A", "#F2B233", "notes"), ("pword", "#5A8DEE", "#2C57B8", "word"),
    ("pxl", "#4CC38A", "#1D7F4E", "sheet"), ("ppt", "#FF8A5B", "#D2451E", "slides"),
    ("pimg", "#B07CFF", "#6B3CC9", "picture"), ("wmplayer", "#FF6E8A", "#C9284B", "play"),
    ("shfind", "#7D8CFF", "#4650C9", "find"), ("peghelp", "#5EC8E5", "#2187A8", "help"),
    ("sim_mgr", "#54A0FF", "#2E5FC2", "sim"), ("solitaire", "#3BAA5C", "#1A6B33", "card"),
    ("blocks", "#6E5BD9", "#3A2B95", "blocks"), ("clock", "#3B4454", "#141922", "clock"),
    ("voice", "#E06A6A", "#A02C2C", "mic"), ("chatterly", "#FFA24A", "#D9620E", "chat"),
    ("friendface", "#5A7BC9", "#2E4C94", "contact"), ("weather", "#6EC6FF", "#2F86D6", "weather"),
]
for i, (name, top, bottom, symbol) in enumerate(PROGRAMS):
    SHELL[100 + i] = tile(top, bottom, symbol, hex_rgb("#3A4556") if symbol == "calendar" else (1, 1, 1))
MODULES["shellres"] = SHELL


def main():
    for module, pictures in MODULES.items():
        folder_path = os.path.join(HERE, module)
        os.makedirs(folder_path, exist_ok=True)
        for old in os.listdir(folder_path):
            if old.endswith(".png"):
                os.remove(os.path.join(folder_path, old))
        for resource, canvas in sorted(pictures.items()):
            canvas.save(os.path.join(folder_path, "%d.png" % resource))


if __name__ == "__main__":
    main()
