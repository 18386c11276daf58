#!/usr/bin/env python3
"""Draws the home screen's icon pictures and writes the icon nodes of the
bundled skins "default" and "light" (240x320 at 96 dpi; the skin doubles
them at 192 dpi).

For each skin it writes icons.png (the tiles), icon_parts.png (badges, the
page dots, the bottom panel) and the nodes between the markers
"<!-- icon nodes -->" and "<!-- end of icon nodes -->" of the skin's XML.
The light skin's XML is the default skin's with the light pictures and the
light wallpaper. Run it after changing it and check the results in."""

import math
import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from pngdraw import Canvas, hex_rgb, mix, solid, vertical  # noqa: E402
import icon_glyphs as g  # noqa: E402

TILE = 36
COLUMNS = 8

ALIASES = ["phone", "email", "sms", "contacts", "calendar", "ie", "camera", "fexplore", "shfind", "notes",
           "pword", "pxl", "ppt", "pimg", "calc", "peghelp", "tmail", "sim_mgr", "pmsnlauncher", "weather",
           "wmplayer", "activesync", "tasks", "file"]
STATUS_KINDS = ["profile", "clock", "memory", "bluetooth", "battery", "operator", "sscreenrotation",
                "bluetoothstatus", "devicesleep", "wifi"]


def g_vibrate(p, bg):
    p.rect(13, 8, 23, 28, 2)
    p.rect(15, 11, 21, 23, 0.5, bg)
    for s in (-1, 1):
        p.line(18 + s * 8, 12, 18 + s * 10, 15, 1.6)
        p.line(18 + s * 10, 15, 18 + s * 8, 18, 1.6)
        p.line(18 + s * 8, 18, 18 + s * 10, 21, 1.6)


def g_silent(p, bg):
    p.rect(7, 14, 12, 22, 1)
    p.poly([(11, 14), (18, 8), (18, 28), (11, 22)])
    p.line(21, 14, 29, 22, 2.2)
    p.line(29, 14, 21, 22, 2.2)


def g_landscape(p, bg):
    p.frame(8, 12, 28, 24, 2, 2)
    p.ring(18, 18, 13, 2, None, 190, 260)


def g_landscape_270(p, bg):
    p.frame(8, 12, 28, 24, 2, 2)
    p.ring(18, 18, 13, 2, None, 280, 350)


def g_signal_dim(p, bg):
    # The bars the signal's strength lights up, waiting.
    dim = mix(p.rgb, bg, 0.62)
    for i in range(4):
        p.rect(7 + i * 6, 26 - i * 5 - 4, 11 + i * 6, 28, 1, dim)


def g_sun(p, bg):
    for k in range(8):
        a = k * math.pi / 4
        p.line(18 + 9 * math.cos(a), 18 + 9 * math.sin(a), 18 + 13 * math.cos(a), 18 + 13 * math.sin(a), 2,
               hex_rgb("#FFE27A"))
    p.circle(18, 18, 6.5, hex_rgb("#FFD54A"))


def g_cloud(p, bg):
    p.circle(14, 19, 5.5)
    p.circle(21, 15, 7)
    p.circle(26, 20, 4.5)
    p.rect(9, 19, 30, 25, 3)


def g_rain(p, bg):
    g_cloud(p, bg)
    for x in (13, 19, 25):
        p.line(x, 27, x - 2, 32, 1.6, hex_rgb("#BFE3FF"))


def g_snow(p, bg):
    g_cloud(p, bg)
    for x in (13, 19, 25):
        p.circle(x, 30, 1.6)


def g_storm(p, bg):
    g_cloud(p, bg)
    p.poly([(19, 24), (14, 31), (18, 31), (16, 35), (23, 28), (19, 28), (21, 24)], hex_rgb("#FFD54A"))


def g_calendar_page(p, bg):
    # A blank leaf: the calendar icon writes the weekday on the red band and
    # the day below it.
    # The leaf sits low, so that its band starts below the counter badge's
    # middle and the weekday's letters stay clear of the count.
    p.rect(5.5, 8.5, 30.5, 35.5, 3.5, hex_rgb("#B8C0CC"))
    p.rect(6.5, 9.5, 29.5, 34.5, 3, hex_rgb("#FFFFFF"))
    # A deep red, tall enough for a weekday with a descender ("Ср"): the
    # white weekday keeps 4.5:1 on it.
    p.rect(6.5, 9.5, 29.5, 22, 3, hex_rgb("#C0392B"))
    p.rect(6.5, 14, 29.5, 22, 0, hex_rgb("#C0392B"))


EXTRA = {
    "profile_vibrate": ("#A88BFF", "#6A4CD1", g_vibrate),
    "profile_silent": ("#8C8FA3", "#55586B", g_silent),
    "bluetooth_off": ("#9AA3B2", "#5E6778", g.g_bluetooth),
    "wifi_off": ("#9AA3B2", "#5E6778", g.g_wifi),
    "sync_idle": ("#9AA3B2", "#5E6778", g.g_sync),
    "screen_landscape": ("#8E9BB0", "#4F5C72", g_landscape),
    "w_sun": ("#6EC6FF", "#2F86D6", g_sun),
    "w_cloud": ("#8FB3D6", "#4E7396", g_cloud),
    "w_rain": ("#6F8DB0", "#3C5675", g_rain),
    "w_snow": ("#A9C7E6", "#6A8CB0", g_snow),
    "w_storm": ("#5C6680", "#2E3548", g_storm),
    "screen_landscape_270": ("#8E9BB0", "#4F5C72", g_landscape_270),
    "signal_empty": ("#5DA9E9", "#2D6DB0", g_signal_dim),
    "calendar_page": ("#FFFFFF", "#D9DEE6", g_calendar_page),
}
g.GLYPHS.update(EXTRA)
TILES = list(g.GLYPHS.keys())

# Weather codes 0-48 to the five pictures; 48 is "not known".
def weather_tile(code):
    if code in (0, 1, 2, 3, 4, 37, 38, 39, 45, 47):
        return "w_storm"
    if 5 <= code <= 18 or code in (41, 42, 43, 46):
        return "w_snow" if code in (5, 7, 13, 14, 15, 16, 41, 42, 43, 46) else "w_rain"
    if code in (31, 32, 33, 34, 36):
        return "w_sun"
    if code == 48:
        return "weather"
    return "w_cloud"


def tile_rect(name):
    i = TILES.index(name)
    return "%d %d %d %d" % ((i % COLUMNS) * TILE, (i // COLUMNS) * TILE, TILE, TILE)


# ---- pictures ----------------------------------------------------------------------

PARTS = {  # name: (x, y, w, h) in icon_parts.png
    "badge": (0, 0, 20, 16),
    "delete": (20, 0, 18, 18),
    "pressed": (38, 0, 16, 16),
    "shadow": (54, 0, 36, 6),
    "dot_off": (54, 6, 8, 8),
    "dot_on": (62, 6, 8, 8),
    "panel": (70, 6, 16, 16),
    "bad": (0, 22, 36, 36),
    "critical": (36, 22, 16, 8),
    "charging": (52, 22, 12, 18),
    "signal_bars": (90, 0, 36, 36),
}


def draw_parts(light):
    c = Canvas(126, 58)
    x, y, w, h = PARTS["badge"]
    c.rounded_rect(x + 0.5, y + 0.5, x + w - 0.5, y + h - 0.5, 7.5, solid((1, 1, 1)))
    # Red dark enough for the white count to keep 4.5:1.
    c.rounded_rect(x + 1.7, y + 1.7, x + w - 1.7, y + h - 1.7, 6.3, vertical(hex_rgb("#CC3328"),
                   hex_rgb("#A8231B"), y, y + h))
    x, y, w, h = PARTS["delete"]
    c.circle(x + 9, y + 9, 8.5, solid((1, 1, 1)))
    c.circle(x + 9, y + 9, 7.2, solid(hex_rgb("#2B2F38")))
    pen = g.Pen(c, x, y, (1, 1, 1))
    pen.line(6, 6, 12, 12, 2)
    pen.line(12, 6, 6, 12, 2)
    x, y, w, h = PARTS["pressed"]
    c.rounded_rect(x + 0.5, y + 0.5, x + w - 0.5, y + h - 0.5, 6,
                   solid(hex_rgb("#1F3A5C") if light else (1, 1, 1)), 0.30)
    x, y, w, h = PARTS["shadow"]
    c.shade(lambda px, py: math.hypot((px - x - 18) / 17.0, (py - y - 3) / 2.6) * 3 - 3,
            solid((0, 0, 0)), (x, y, x + w, y + h), 0.35)
    for name, opacity in (("dot_off", 0.45), ("dot_on", 1.0)):
        x, y, w, h = PARTS[name]
        colour = hex_rgb("#27364A") if light else (1, 1, 1)
        c.circle(x + 4, y + 4, 3.2, solid(colour), opacity)
    x, y, w, h = PARTS["panel"]
    c.rounded_rect(x + 0.5, y + 0.5, x + w - 0.5, y + h - 0.5, 6,
                   solid(hex_rgb("#FFFFFF") if light else hex_rgb("#0B1626")), 0.55)
    x, y, w, h = PARTS["bad"]
    c.rounded_rect(x + 0.5, y + 0.5, x + 35.5, y + 35.5, 8, vertical(hex_rgb("#9AA1AC"), hex_rgb("#626A77"), y, y + 36))
    pen = g.Pen(c, x, y, (1, 1, 1))
    pen.ring(18, 18, 9, 2.4)
    pen.line(11.5, 24.5, 24.5, 11.5, 2.4)
    x, y, w, h = PARTS["critical"]
    c.rounded_rect(x + 0.5, y + 0.5, x + w - 0.5, y + h - 0.5, 1.5, solid(hex_rgb("#FF3B30")))
    x, y, w, h = PARTS["charging"]
    g.Pen(c, x, y, hex_rgb("#FFE14D")).poly([(7, 0), (1, 10), (5.5, 10), (4, 18), (11, 7), (6.5, 7), (8, 0)])
    # The lit signal bars, revealed from the left as far as the strength goes.
    x, y, w, h = PARTS["signal_bars"]
    g.g_signal(g.Pen(c, x, y, hex_rgb("#1E5FA8") if light else (1, 1, 1)), None)
    return c


def draw_tiles(light):
    rows = (len(TILES) + COLUMNS - 1) // COLUMNS
    c = Canvas(COLUMNS * TILE, rows * TILE)
    for name in TILES:
        i = TILES.index(name)
        g.draw_tile(c, (i % COLUMNS) * TILE, (i // COLUMNS) * TILE, name, light)
    return c


def light_wallpaper(path):
    c = Canvas(240, 320)
    a, b = hex_rgb("#EEF3F9"), hex_rgb("#C9D8EA")
    c.fill(lambda x, y: mix(a, b, x / 240.0 * 0.3 + y / 320.0 * 0.7))
    c.save(path)


# ---- nodes ----------------------------------------------------------------------------

def attrs(*lines):
    return "".join(lines)


class Xml:
    def __init__(self, light):
        self.out = []
        self.light = light
        self.depth = 1

    def line(self, text):
        self.out.append("  " * self.depth + text if text else "")

    def open(self, name=None, type_=None, id_=None):
        self.line('<node name="%s">' % name if name else "<node>")
        self.depth += 1
        if type_:
            self.string("type", type_)
        if id_:
            self.string("id", id_)

    def close(self):
        self.depth -= 1
        self.line("</node>")

    def string(self, name, value):
        self.line('<string name="%s" value="%s"/>' % (name, value))

    def point(self, name, x, y):
        self.line('<point name="%s" x="%d" y="%d"/>' % (name, x, y))

    def integer(self, name, value):
        self.line('<int name="%s" value="%d"/>' % (name, value))

    def color(self, name, value):
        self.line('<color name="%s" value="%s"/>' % (name, value))

    def font(self, value):
        self.line('<font name="font" value="%s"/>' % value)

    def picture(self, file, rect, border=None):
        extra = ' border="%s"' % border if border else ""
        self.line('<picture name="src" file="%s" rect="%s"%s/>' % (file, rect, extra))

    def anchor(self, ax, ay):
        self.string("anchor_x", ax)
        self.string("anchor_y", ay)

    def part(self, name):
        return "%d %d %d %d" % PARTS[name]

    def image(self, id_, file, rect, size, anchor=("CENTER", "CENTER"), bmin=None, bmax=None, alpha=128,
              border=None):
        self.open(type_="image", id_=id_)
        self.picture(file, rect, border)
        if alpha is not None:
            self.integer("alpha", alpha)
        self.anchor(*anchor)
        self.point("design_size", *size)
        if bmin:
            self.point("border_min", *bmin)
        if bmax:
            self.point("border_max", *bmax)
        self.close()

    def tile(self, id_, name, anchor=("CENTER", "CENTER")):
        self.image(id_, "icons", tile_rect(name), (TILE, TILE), anchor)

    def text(self, id_, size, colour, bold=0, anchor=("BOTH_SIDE", "BOTH_SIDE"), design=None, bmin=None,
             bmax=None, halign="CENTER"):
        self.open(type_="text", id_=id_)
        self.font("%d %d 0 0 Tahoma" % (size, bold))
        self.color("color", colour)
        self.string("halign", halign)
        self.string("valign", "VCENTER")
        self.integer("ellipsis", 1)
        self.anchor(*anchor)
        if design:
            self.point("design_size", *design)
        if bmin:
            self.point("border_min", *bmin)
        if bmax:
            self.point("border_max", *bmax)
        self.close()

    def progress(self, id_, colour, bmin, bmax):
        self.open(type_="progress", id_=id_)
        self.point("border_min", *bmin)
        self.point("border_max", *bmax)
        self.open(type_="color", id_="#line")
        self.color("color", colour)
        self.anchor("MIN_SIDE", "BOTH_SIDE")
        self.close()
        self.close()

    def signal(self, id_):
        # A progress whose bar is a clip over the lit bars.
        self.open(type_="progress", id_=id_)
        self.anchor("CENTER", "CENTER")
        self.point("design_size", TILE, TILE)
        self.open(type_="clip", id_="#line")
        self.anchor("MIN_SIDE", "BOTH_SIDE")
        self.image(None, "icon_parts", self.part("signal_bars"), (TILE, TILE), ("MIN_SIDE", "MIN_SIDE"))
        self.close()
        self.close()

    def states(self, id_, names):
        self.open(type_="multinode", id_=id_)
        self.anchor("CENTER", "CENTER")
        self.point("design_size", TILE, TILE)
        for name in names:
            self.tile(None, name)
        self.close()


def label_colour(light):
    return "#1E2A3A" if light else "#FFFFFF"


KIND_PICTURE = {
    "PlusIcon": "plus", "BatteryIcon": "battery", "PhoneIcon": "phone", "MSNIcon": "pmsnlauncher",
    "SmsIcon": "sms", "EmailIcon": "email", "LinkIcon": "link", "TaskIcon": "task", "ContactIcon": "contact",
    "CalendarIcon": "calendar_page", "MemoryIcon": "memory", "ActiveSyncIcon": "activesync", "ProfileIcon": "profile",
    "ClockIcon": "clock", "OperatorIcon": "operator", "BluetoothIcon": "bluetooth", "TasksIcon": "tasks",
    "FileIcon": "file", "HelpIcon": "peghelp", "ContactsIcon": "contacts", "WeatherIcon": "weather",
    "ScreenIcon": "sscreenrotation", "BluetoothStatusIcon": "bluetoothstatus", "UrlIcon": "url",
    "DeviceSleepIcon": "devicesleep", "WifiIcon": "wifi",
}


def kind_children(x, node):
    light = x.light
    # Texts and bars drawn over a tile: white on the dark tiles, dark on the light ones.
    ink = "#1E2A3A" if light else "#FFFFFF"
    if node == "BatteryIcon":
        x.progress("power_progress", "#2FA84F" if light else "#FFFFFF", (10, 14), (16, 14))
        x.image("critical", "icon_parts", x.part("critical"), (10, 8), ("MIN_SIDE", "MIN_SIDE"), (10, 14),
                alpha=None)
        x.progress("power_progress_critical", "#FF3B30", (10, 14), (16, 14))
        x.image("charging", "icon_parts", x.part("charging"), (12, 18), ("CENTER", "CENTER"), (0, 0), (4, 0))
    elif node == "OperatorIcon":
        x.tile(None, "signal_empty")
        x.signal("strength_progress")
    elif node == "CalendarIcon":
        # The weekday on the leaf's red band, the day on the leaf below it.
        x.text("dayofweek", 7, "#FFFFFF", 1, ("BOTH_SIDE", "MIN_SIDE"), (0, 12), (12, 14), (12, 0))
        x.text("day", 11, "#2B3442", 1, ("BOTH_SIDE", "MIN_SIDE"), (0, 12), (12, 26), (12, 0))
    elif node == "ProfileIcon":
        x.states("indicator_profile", ["profile", "profile_vibrate", "profile_silent"])
    elif node == "BluetoothStatusIcon":
        x.states("indicator_bluetooth", ["bluetooth_off", "bluetoothstatus"])
    elif node == "WifiIcon":
        x.states("indicator_wifi", ["wifi_off", "wifi"])
    elif node == "ActiveSyncIcon":
        x.states("indicator_action", ["sync_idle", "activesync"])
    elif node == "ScreenIcon":
        # 0: turned to 270 degrees, 1: upright, 2: turned to 90 degrees.
        x.states("indicator_screen", ["screen_landscape_270", "sscreenrotation", "screen_landscape"])
    elif node == "WeatherIcon":
        x.states("state", [weather_tile(code) for code in range(49)])
        x.text("m_degree", 13, ink, 1, ("BOTH_SIDE", "BOTH_SIDE"), None, (0, 0), (0, 0))
    elif node == "ContactIcon":
        x.tile("unknown", "contact")
    elif node in ("LinkIcon", "FileIcon"):
        x.open(type_="icon", id_="iconnode")
        x.anchor("CENTER", "CENTER")
        x.point("design_size", 32, 32)
        x.close()
    if node == "LinkIcon":
        # The pictures of the programs and status kinds the skin knows; the
        # icon takes the one it needs and never draws these.
        x.open(type_="node", id_="pictures")
        x.anchor("MIN_SIDE", "MIN_SIDE")
        x.point("design_size", 0, 0)
        for name in ALIASES + STATUS_KINDS:
            x.tile("image_" + name, name)
        x.close()


def icon_node(x, node):
    light = x.light
    x.line("")
    x.open(node, "node")
    x.open(type_="button", id_="btnIcon")
    x.open(type_="node", id_="#normal")
    x.close()
    x.image("#pressed", "icon_parts", x.part("pressed"), (0, 0), ("BOTH_SIDE", "BOTH_SIDE"), (2, 1), (2, 1),
            border="6 6 6 6")
    # The picture area: 48x44 at the top, centred; badges sit on its corners.
    # With the label and the second line under it, 69 pixels: a compact cell.
    x.open(type_="node")
    x.anchor("CENTER", "MIN_SIDE")
    x.point("design_size", 48, 44)
    x.image("bottom_node", "icon_parts", x.part("shadow"), (36, 6), ("CENTER", "MAX_SIDE"), None, (0, 0))
    x.tile("image", KIND_PICTURE[node])
    x.image("bad_image", "icon_parts", x.part("bad"), (36, 36), ("CENTER", "CENTER"), alpha=128)
    kind_children(x, node)
    x.open(type_="node", id_="indicator")
    x.anchor("MAX_SIDE", "MIN_SIDE")
    # The clock's badge holds a word ("Alarm"), the others a count of up to
    # three digits.
    badge_width = 40 if node == "ClockIcon" else 26
    x.point("design_size", badge_width, 16)
    x.image(None, "icon_parts", x.part("badge"), (20, 16), ("BOTH_SIDE", "BOTH_SIDE"), border="7 7 7 7")
    x.text("text", 8, "#FFFFFF", 1, ("BOTH_SIDE", "BOTH_SIDE"), None, (2, 0), (2, 1))
    x.close()
    x.image("delete", "icon_parts", x.part("delete"), (18, 18), ("MIN_SIDE", "MIN_SIDE"))
    x.close()
    # The label right under the picture, whatever the cell's height, tall
    # enough for the descenders (g, y).
    x.text("text", 9, label_colour(light), 0, ("BOTH_SIDE", "MIN_SIDE"), (0, 15), (1, 44), (1, 0))
    # What an icon says beside its label (the memory in use, the time, the operator)
    # goes on a smaller line under it, off the picture.
    caption = "#4A5A70" if light else "#A9C4E2"
    if node == "MemoryIcon":
        x.text("phys", 8, caption, 1, ("BOTH_SIDE", "MIN_SIDE"), (0, 11), (1, 58), (1, 0))
    elif node == "ClockIcon":
        x.text("time", 8, caption, 1, ("BOTH_SIDE", "MIN_SIDE"), (0, 11), (1, 58), (1, 0))
    elif node == "OperatorIcon":
        x.text("name", 8, caption, 0, ("BOTH_SIDE", "MIN_SIDE"), (0, 11), (1, 58), (1, 0))
    x.close()
    x.close()


def icon_page_node(x, name="IconPage", id_=None):
    x.line("")
    # The page dots, centred in the bottom strip below the last row's labels;
    # the dots' table is as wide as the dots shown.
    x.line("<!-- The pages of icons: the page dots centred at the bottom, below the labels. -->")
    x.open(name, "icon_page", id_)
    x.open(type_="node", id_="bottom_panel")
    x.anchor("BOTH_SIDE", "MAX_SIDE")
    x.point("design_size", 0, 12)
    x.close()
    x.open(type_="htable", id_="dots")
    x.anchor("CENTER", "MAX_SIDE")
    x.point("design_size", 0, 12)
    for i in range(10):
        x.open(type_="node", id_="dot%d" % i)
        x.point("design_size", 12, 12)
        x.open(type_="multinode", id_="MultiIcon")
        x.image(None, "icon_parts", x.part("dot_off"), (8, 8))
        x.image(None, "icon_parts", x.part("dot_on"), (8, 8))
        x.close()
        # The page number, for skins that show it; this one keeps it empty-sized.
        x.open(type_="text", id_="text")
        x.font("6 0 0 0 Tahoma")
        x.color("color", "#FFFFFF")
        x.anchor("MIN_SIDE", "MIN_SIDE")
        x.point("design_size", 0, 0)
        x.close()
        x.close()
    x.close()
    x.close()


def demo_node(x):
    x.line("")
    x.line("<!-- The toolkit demo's home screen: the wallpaper and three pages of icons. -->")
    x.open("IconDemo", "node")
    x.open(type_="image")
    x.line('<picture name="src" file="wallpaper"/>')
    x.string("fill", "cover")
    x.close()
    icon_page_node(x, None, "pages")
    x.close()


def nodes(light):
    x = Xml(light)
    x.line("<!-- Made by make_icons.py: one node per icon class and the pages. -->")
    icon_page_node(x)
    demo_node(x)
    for node in KIND_PICTURE:
        icon_node(x, node)
    return "\n".join(x.out) + "\n"


def home_page_node(light):
    """The home screen's pages inside "FormMain", indented to sit there."""
    x = Xml(light)
    icon_page_node(x, None, "page")
    return "\n".join("  " + line if line else line for line in x.out) + "\n"


BEGIN, END = "<!-- icon nodes -->", "<!-- end of icon nodes -->"
PAGE_BEGIN, PAGE_END = "<!-- home page node -->", "<!-- end of home page node -->"


def with_block(xml, begin, end, block, indent="  "):
    pattern = re.compile(re.escape(begin) + ".*?" + re.escape(end), re.S)
    replacement = begin + "\n" + block + indent + end
    if pattern.search(xml):
        return pattern.sub(lambda m: replacement, xml)
    return None


def with_nodes(xml, block, light):
    page = with_block(xml, PAGE_BEGIN, PAGE_END, home_page_node(light), "    ")
    if page is None:
        raise SystemExit("FormMain lacks the markers " + PAGE_BEGIN + " / " + PAGE_END)
    done = with_block(page, BEGIN, END, block)
    return done if done is not None else page.replace("</skin>", "  " + BEGIN + "\n" + block + "  " + END + "\n</skin>")


# ---- the light skin's screens -----------------------------------------------------------

# Nodes whose texts and lines lie straight on the wallpaper: on the light one
# they take dark ink. Buttons (blue) and the parts on a dark panel keep theirs.
ON_WALLPAPER = {"Title", "ListRow", "AppletItem", "ContactItem", "ContactHead", "ContactFieldElement",
                "FavoritesItem", "FinderEllipsis", "FinderFolder", "FinderFile", "ToolkitDemoRow", "GestureRun",
                "GestureClose", "GestureTip", "GestureMenu", "FormList", "FormContactsList", "FormContact",
                "FormCalendar", "FormFinder", "FormFirst", "FormTask", "ToolkitDemo"}
ON_PANEL_IDS = {"border", "hint", "dragpanel", "undobar", "lockpanel"}
LIGHT_INK = {
    "#FFFFFF": "#1E2A3A",  # text
    "#9FC3E8": "#34557A",  # secondary text
    "#0B1626": "#FFFFFF",  # a title's shadow
    "#3A5A7E": "#B7C6D8",  # separators
    "#24466B": "#CFDDEE",  # the selected row
    "#24466E": "#CFDDEE",
}


def light_screens(xml):
    out = []
    named = None
    stack = []  # per open node: [type, id]
    for line in xml.split("\n"):
        m = re.match(r'  <node name="([^"]+)">', line)
        if m:
            named = m.group(1)
        if re.match(r"\s*<node[ >]", line):
            stack.append(["", ""])
        elif re.match(r"\s*</node>", line):
            if stack:
                stack.pop()
            if not stack:
                named = None
        else:
            t = re.search(r'<string name="type" value="([^"]+)"/>', line)
            if t and stack:
                stack[-1][0] = t.group(1)
            i = re.search(r'<string name="id" value="([^"]+)"/>', line)
            if i and stack:
                stack[-1][1] = i.group(1)
            c = re.search(r'<color name="color" value="(#[0-9A-F]{6})"/>', line)
            on_dark = any(kind == "button" or id_ in ON_PANEL_IDS for kind, id_ in stack)
            if c and named in ON_WALLPAPER and not on_dark and c.group(1) in LIGHT_INK:
                line = line.replace(c.group(1), LIGHT_INK[c.group(1)])
        out.append(line)
    return "\n".join(out)


def undo_bar(light):
    # The undo bar's card: every pixel opaque (the last row's icons must not
    # show through it, and the screen's pixels keep no partial alpha), a
    # one-pixel edge around a soft fill; stretched between its edges.
    c = Canvas(16, 16)
    edge, top, bottom = (("#9FB3CC", "#FFFFFF", "#E6EDF6") if light else ("#5E86B3", "#1B3050", "#0E1A2C"))
    c.fill(solid(hex_rgb(edge)))
    fill = vertical(hex_rgb(top), hex_rgb(bottom), 1, 15)
    for y in range(1, 15):
        for x in range(1, 15):
            c.px[y * 16 + x] = (*fill(x + 0.5, y + 0.5), 1.0)
    return c


def light_undo_text(xml):
    # The light card takes dark text.
    block = re.compile(r'(<string name="id" value="undotext"/>\s*<font[^>]*>\s*<color name="color" value=")#FFFFFF"')
    return block.sub(r'\1#1E2A3A"', xml, count=1)


def main():
    default_dir, light_dir = os.path.join(HERE, "default"), os.path.join(HERE, "light")
    for skin_dir, light in ((default_dir, False), (light_dir, True)):
        draw_tiles(light).save(os.path.join(skin_dir, "icons.png"))
        draw_parts(light).save(os.path.join(skin_dir, "icon_parts.png"))
        undo_bar(light).save(os.path.join(skin_dir, "undo_bar.png"))
    default_xml_path = os.path.join(default_dir, "default.xml")
    with open(default_xml_path, encoding="utf-8") as f:
        default_xml = with_nodes(f.read(), nodes(False), False)
    with open(default_xml_path, "w", encoding="utf-8") as f:
        f.write(default_xml)
    # The light skin: the default skin's nodes over a light wallpaper, with
    # light tiles and dark labels.
    # (default/make_gestures.py draws the light skin's own gestures.png.)
    for picture in ("button", "panel", "highlight", "slider", "menu_glyphs"):
        shutil.copyfile(os.path.join(default_dir, picture + ".png"), os.path.join(light_dir, picture + ".png"))
    light_wallpaper(os.path.join(light_dir, "wallpaper.png"))
    light_xml = with_nodes(default_xml, nodes(True), True)
    light_xml = light_undo_text(light_screens(light_xml))
    light_xml = light_xml.replace("<!-- The default skin.", "<!-- The light skin, made from the default skin by "
                                  "assets/skins/make_icons.py; edit the default skin and run it again.", 1)
    with open(os.path.join(light_dir, "light.xml"), "w", encoding="utf-8") as f:
        f.write(light_xml)


if __name__ == "__main__":
    main()
