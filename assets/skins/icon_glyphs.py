"""The pictures on the home screen's icon tiles: a rounded tile with a white
symbol, one per program, status kind and icon class. Shapes only (no
fonts), drawn with pngdraw's signed distances at 36x36 pixels."""

import math

from pngdraw import clamp, hex_rgb, mix, solid, vertical  # noqa: F401


def seg_distance(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    t = clamp(((px - x0) * dx + (py - y0) * dy) / float(dx * dx + dy * dy or 1))
    return math.hypot(px - x0 - t * dx, py - y0 - t * dy)


class Pen:
    """Draws symbols into a canvas at an offset."""

    def __init__(self, canvas, ox, oy, rgb):
        self.c, self.ox, self.oy, self.rgb = canvas, ox, oy, rgb

    def paint(self, rgb=None):
        return solid(rgb or self.rgb)

    def line(self, x0, y0, x1, y1, width, rgb=None):
        ox, oy, h = self.ox, self.oy, width / 2.0
        box = (ox + min(x0, x1) - h - 1, oy + min(y0, y1) - h - 1, ox + max(x0, x1) + h + 1, oy + max(y0, y1) + h + 1)
        self.c.shade(lambda x, y: seg_distance(x - ox, y - oy, x0, y0, x1, y1) - h, self.paint(rgb), box)

    def circle(self, cx, cy, r, rgb=None):
        self.c.circle(self.ox + cx, self.oy + cy, r, self.paint(rgb))

    def ring(self, cx, cy, r, w, rgb=None, a0=None, a1=None):
        ox, oy, half = self.ox, self.oy, w / 2.0

        def d(x, y):
            dist = abs(math.hypot(x - ox - cx, y - oy - cy) - r) - half
            if a0 is not None:
                a = math.degrees(math.atan2(-(y - oy - cy), x - ox - cx)) % 360
                lo, hi = a0 % 360, a1 % 360
                inside = lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
                if not inside:
                    return 1.0
            return dist

        self.c.shade(d, self.paint(rgb), (ox + cx - r - w - 1, oy + cy - r - w - 1, ox + cx + r + w + 1, oy + cy + r + w + 1))

    def rect(self, x0, y0, x1, y1, radius=0.0, rgb=None):
        self.c.rounded_rect(self.ox + x0, self.oy + y0, self.ox + x1, self.oy + y1, radius, self.paint(rgb))

    def frame(self, x0, y0, x1, y1, w, radius=1.0, rgb=None):
        self.line(x0, y0, x1, y0, w, rgb)
        self.line(x1, y0, x1, y1, w, rgb)
        self.line(x1, y1, x0, y1, w, rgb)
        self.line(x0, y1, x0, y0, w, rgb)

    def poly(self, points, rgb=None):
        ox, oy = self.ox, self.oy
        pts = [(x + ox, y + oy) for x, y in points]

        def d(x, y):
            best = min(seg_distance(x, y, *pts[i], *pts[(i + 1) % len(pts)]) for i in range(len(pts)))
            inside = False
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya > y) != (yb > y) and x < (xb - xa) * (y - ya) / (yb - ya) + xa:
                    inside = not inside
            return -best if inside else best

        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.c.shade(d, self.paint(rgb), (min(xs) - 1, min(ys) - 1, max(xs) + 1, max(ys) + 1))


# ---- the symbols, on a 36x36 tile ------------------------------------------------

def g_phone(p, bg):
    # A handset: a thick curve with an ear and a mouth piece.
    p.ring(25, 11, 14, 5.5, None, 190, 275)
    p.poly([(8, 8), (15, 6), (17, 13), (12, 15)])
    p.poly([(21, 19), (28, 22), (30, 29), (23, 28)])


def g_email(p, bg):
    p.rect(7, 10, 29, 26, 2)
    p.line(8, 11, 18, 19, 2, bg)
    p.line(28, 11, 18, 19, 2, bg)


def g_sms(p, bg):
    p.rect(6, 8, 30, 24, 6)
    p.poly([(11, 22), (18, 22), (10, 30)])
    for x in (12, 18, 24):
        p.circle(x, 16, 1.8, bg)


def g_person(p, bg, cx=18, scale=1.0):
    p.circle(cx, 13, 5.5 * scale)
    p.c.rounded_rect(p.ox + cx - 9 * scale, p.oy + 20, p.ox + cx + 9 * scale, p.oy + 36, 8 * scale, p.paint())


def g_contacts(p, bg):
    p.rect(8, 6, 28, 30, 3)
    p.circle(18, 14, 4, bg)
    p.rect(11, 20, 25, 26, 4, bg)


def g_contact(p, bg):
    g_person(p, bg)


def g_calendar(p, bg):
    p.rect(7, 8, 29, 29, 3)
    p.rect(7, 8, 29, 14, 2, hex_rgb("#E0483E"))
    for row in range(3):
        for col in range(4):
            p.rect(10 + col * 4.5, 17 + row * 4, 12.5 + col * 4.5, 19 + row * 4, 0.5, bg)


def g_globe(p, bg):
    p.ring(18, 18, 10, 2)
    p.line(8, 18, 28, 18, 1.6)
    p.line(18, 8, 18, 28, 1.6)
    p.ring(18, 18 - 9, 11, 1.5, None, 235, 305)
    p.ring(18, 18 + 9, 11, 1.5, None, 55, 125)


def g_camera(p, bg):
    p.rect(6, 11, 30, 28, 3)
    p.rect(13, 8, 23, 12, 1.5)
    p.ring(18, 19, 5, 2.2, bg)
    p.circle(26, 14.5, 1.2, bg)


def g_folder(p, bg):
    p.rect(6, 9, 16, 14, 2)
    p.rect(6, 12, 30, 28, 2.5)


def g_file(p, bg):
    p.poly([(10, 6), (22, 6), (27, 11), (27, 30), (10, 30)])
    p.poly([(22, 6), (22, 11), (27, 11)], bg)
    for y in (16, 20, 24):
        p.line(13, y, 24, y, 1.4, bg)


def g_find(p, bg):
    p.ring(15, 15, 6.5, 3)
    p.line(20, 20, 28, 28, 4)


def g_notes(p, bg):
    p.rect(9, 6, 27, 30, 2)
    for y in (12, 17, 22):
        p.line(12, y, 24, y, 1.5, bg)
    p.line(24, 26, 30, 17, 2.5, hex_rgb("#F5C542"))


def g_word(p, bg):
    p.rect(9, 6, 27, 30, 2)
    p.line(12, 11, 14.5, 20, 1.6, bg)
    p.line(14.5, 20, 18, 13, 1.6, bg)
    p.line(18, 13, 21.5, 20, 1.6, bg)
    p.line(21.5, 20, 24, 11, 1.6, bg)
    p.line(12, 25, 24, 25, 1.4, bg)


def g_sheet(p, bg):
    p.rect(7, 8, 29, 28, 2)
    for x in (14.5, 21.5):
        p.line(x, 9, x, 27, 1.2, bg)
    for y in (13, 18, 23):
        p.line(8, y, 28, y, 1.2, bg)


def g_slides(p, bg):
    p.circle(18, 18, 10)
    p.c.shade(lambda x, y: (0.0 if (x - p.ox - 18) >= 0 and (y - p.oy - 18) <= 0 else 1.0)
              + math.hypot(x - p.ox - 18, y - p.oy - 18) - 10.5, solid(mix(bg, (1, 1, 1), 0.35)),
              (p.ox + 17, p.oy + 6, p.ox + 30, p.oy + 19))


def g_picture(p, bg):
    p.rect(6, 8, 30, 28, 2)
    p.poly([(8, 26), (15, 16), (21, 23), (24, 20), (28, 26)], bg)
    p.circle(24, 13, 2.5, bg)


def g_calc(p, bg):
    p.rect(9, 5, 27, 31, 3)
    p.rect(11.5, 8, 24.5, 13, 1, bg)
    for row in range(3):
        for col in range(3):
            p.rect(11.5 + col * 4.6, 16 + row * 4.8, 14.5 + col * 4.6, 19 + row * 4.8, 0.8, bg)


def g_help(p, bg):
    p.ring(18, 15, 5.5, 3, None, -60, 200)
    p.line(20.5, 19.5, 18, 22, 3)
    p.circle(18, 27.5, 2)


def g_sim(p, bg):
    p.poly([(9, 6), (23, 6), (28, 11), (28, 30), (9, 30)])
    p.rect(13, 15, 24, 26, 1.5, hex_rgb("#E8C15A"))


def g_chat(p, bg):
    g_person(p, bg, 13, 0.8)
    g_person(p, bg, 24, 0.8)


def g_weather(p, bg):
    p.circle(14, 14, 6, hex_rgb("#FFD54A"))
    p.circle(16, 23, 5)
    p.circle(22, 20, 6)
    p.circle(27, 24, 4)
    p.rect(14, 23, 29, 28, 2.5)


def g_play(p, bg):
    p.ring(18, 18, 11, 2.2)
    p.poly([(15, 12), (25, 18), (15, 24)])


def g_sync(p, bg):
    p.ring(18, 18, 9, 2.6, None, 20, 160)
    p.ring(18, 18, 9, 2.6, None, 200, 340)
    p.poly([(24, 8), (29, 14), (23, 15)])
    p.poly([(12, 28), (7, 22), (13, 21)])


def g_tasks(p, bg):
    for i, y in enumerate((10, 18, 26)):
        p.frame(8, y - 3, 14, y + 3, 1.4)
        p.line(17, y, 28, y, 2)
    p.line(9, 10, 11, 12.5, 1.6)
    p.line(11, 12.5, 16, 6, 1.6)


def g_profile(p, bg):
    p.rect(7, 14, 12, 22, 1)
    p.poly([(11, 14), (18, 8), (18, 28), (11, 22)])
    p.ring(19, 18, 5, 1.8, None, -45, 45)
    p.ring(19, 18, 9, 1.8, None, -45, 45)


def g_clock(p, bg):
    p.ring(18, 18, 11, 2.4)
    p.line(18, 18, 18, 10, 2.2)
    p.line(18, 18, 24, 21, 2.2)
    p.circle(18, 18, 1.8)


def g_memory(p, bg):
    p.rect(10, 10, 26, 26, 2)
    p.rect(14, 14, 22, 22, 1, bg)
    for i in range(4):
        v = 12 + i * 4
        for a, b in ((v, 6), (v, 30)):
            p.line(a, 8 if b == 6 else 28, a, b, 1.6)
        p.line(6, v, 8, v, 1.6)
        p.line(28, v, 30, v, 1.6)


def g_bluetooth(p, bg):
    pts = [(12, 12), (24, 23), (18, 29), (18, 7), (24, 13), (12, 24)]
    for a, b in zip(pts, pts[1:]):
        p.line(a[0], a[1], b[0], b[1], 2.4)


def g_battery(p, bg):
    p.frame(7, 11, 27, 25, 2.2)
    p.rect(27, 15, 31, 21, 1)
    p.rect(10, 14, 20, 22, 1)


def g_signal(p, bg):
    for i in range(4):
        p.rect(7 + i * 6, 26 - i * 5 - 4, 11 + i * 6, 28, 1)


def g_rotate(p, bg):
    p.frame(12, 8, 24, 28, 2, 2)
    p.ring(18, 18, 13, 2, None, 100, 170)
    p.poly([(4, 15), (9, 21), (1, 21)])


def g_sleep(p, bg):
    p.circle(18, 18, 10)
    p.circle(23, 14, 9, bg)


def g_wifi(p, bg):
    for r in (5, 10, 15):
        p.ring(18, 28, r, 2.6, None, 45, 135)
    p.circle(18, 27, 2.2)


def g_plus(p, bg):
    p.rect(16, 7, 20, 29, 1.5)
    p.rect(7, 16, 29, 20, 1.5)


def g_task(p, bg):
    p.frame(7, 11, 23, 27, 2)
    p.rect(13, 7, 29, 23, 1.5)
    p.rect(13, 7, 29, 10, 1, mix(bg, (1, 1, 1), 0.5))


def g_link(p, bg):
    for i in range(2):
        for j in range(2):
            p.rect(8 + i * 11, 8 + j * 11, 17 + i * 11, 17 + j * 11, 2.5)


def g_setting(p, bg):
    for k in range(8):
        a = k * math.pi / 4
        p.line(18 + 8 * math.cos(a), 18 + 8 * math.sin(a), 18 + 12 * math.cos(a), 18 + 12 * math.sin(a), 4)
    p.circle(18, 18, 9)
    p.circle(18, 18, 3.5, bg)


def g_url(p, bg):
    g_globe(p, bg)


# name: (top colour, bottom colour, symbol)
GLYPHS = {
    "phone": ("#5BD66A", "#219A3A", g_phone),
    "email": ("#5DB2FF", "#1F6FD1", g_email),
    "tmail": ("#5DB2FF", "#1F6FD1", g_email),
    "sms": ("#7EE07C", "#2FA84A", g_sms),
    "contacts": ("#B0B8C4", "#6A7686", g_contacts),
    "contact": ("#9AA8BA", "#58677C", g_contact),
    "calendar": ("#FFFFFF", "#D9DEE6", g_calendar),
    "ie": ("#4FC3F7", "#1273C9", g_globe),
    "url": ("#4FC3F7", "#1273C9", g_url),
    "camera": ("#8C939E", "#3F4650", g_camera),
    "fexplore": ("#FFC857", "#E08A1E", g_folder),
    "file": ("#E3E8EF", "#A8B3C2", g_file),
    "shfind": ("#7D8CFF", "#4650C9", g_find),
    "notes": ("#FFE27A", "#F2B233", g_notes),
    "pword": ("#5A8DEE", "#2C57B8", g_word),
    "pxl": ("#4CC38A", "#1D7F4E", g_sheet),
    "ppt": ("#FF8A5B", "#D2451E", g_slides),
    "pimg": ("#B07CFF", "#6B3CC9", g_picture),
    "calc": ("#6E7787", "#383F4C", g_calc),
    "peghelp": ("#5EC8E5", "#2187A8", g_help),
    "sim_mgr": ("#54A0FF", "#2E5FC2", g_sim),
    "pmsnlauncher": ("#55D0B6", "#1E8E7A", g_chat),
    "weather": ("#6EC6FF", "#2F86D6", g_weather),
    "wmplayer": ("#FF6E8A", "#C9284B", g_play),
    "activesync": ("#62D2A2", "#248A63", g_sync),
    "tasks": ("#FF9F5A", "#D4621F", g_tasks),
    "profile": ("#A88BFF", "#6A4CD1", g_profile),
    "clock": ("#3B4454", "#141922", g_clock),
    "memory": ("#6FC3A0", "#2F7D62", g_memory),
    "bluetooth": ("#4D8DFF", "#1D4FC2", g_bluetooth),
    "bluetoothstatus": ("#4D8DFF", "#1D4FC2", g_bluetooth),
    "battery": ("#7ED957", "#3C9A28", g_battery),
    "operator": ("#5DA9E9", "#2D6DB0", g_signal),
    "sscreenrotation": ("#8E9BB0", "#4F5C72", g_rotate),
    "devicesleep": ("#4A4F9E", "#24275C", g_sleep),
    "wifi": ("#47B6FF", "#1B78C4", g_wifi),
    "plus": ("#4A90D9", "#2F6DB5", g_plus),
    "task": ("#7A8699", "#454F60", g_task),
    "link": ("#6C7BD9", "#3A47A3", g_link),
    "setting": ("#8A96A8", "#4C586B", g_setting),
}


def draw_tile(canvas, ox, oy, name, light=False):
    top, bottom, glyph = GLYPHS[name]
    top, bottom = hex_rgb(top), hex_rgb(bottom)
    if light:
        # The light skin: a white tile with the symbol in the tile colour.
        canvas.rounded_rect(ox + 0.5, oy + 0.5, ox + 35.5, oy + 35.5, 8, solid(hex_rgb("#C9D2DE")))
        canvas.rounded_rect(ox + 1.5, oy + 1.5, ox + 34.5, oy + 34.5, 7, vertical(hex_rgb("#FFFFFF"),
                            hex_rgb("#EEF2F7"), oy, oy + 36))
        glyph(Pen(canvas, ox, oy, mix(top, bottom, 0.6)), hex_rgb("#F6F8FB"))
        return
    canvas.rounded_rect(ox + 0.5, oy + 0.5, ox + 35.5, oy + 35.5, 8, vertical(top, bottom, oy, oy + 36))
    # A soft gloss over the upper half.
    canvas.rounded_rect(ox + 1.5, oy + 1.5, ox + 34.5, oy + 17, 7, solid((1, 1, 1)), 0.12)
    glyph(Pen(canvas, ox, oy, (1, 1, 1) if name != "calendar" else hex_rgb("#3A4556")),
          mix(top, bottom, 0.5) if name != "calendar" else hex_rgb("#FFFFFF"))
