#!/usr/bin/env python3
"""Writes the device image's sample address book and calendar:
assets/device/pim/contacts.vcf (a dozen contacts with drawn PNG portraits)
and assets/device/pim/calendar.ics (appointments around the week of Monday
1 January 2024, which a new device moves to its current week).

Run from the repository root: python3 scripts/make_sample_pim.py
"""
import base64
import math
import struct
import zlib

SIZE = 96


def png(pixels):
    """8-bit RGB PNG of SIZE x SIZE from a list of rows of (r, g, b)."""
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def portrait(background, skin, hair, shirt, long_hair, glasses):
    """A simple drawn head and shoulders."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            c = background
            # shoulders
            if (x - 48) ** 2 / 40.0 ** 2 + (y - 100) ** 2 / 26.0 ** 2 <= 1:
                c = shirt
            # neck
            if 41 <= x <= 55 and 58 <= y <= 78:
                c = skin
            # hair behind the head
            if long_hair and (x - 48) ** 2 + (y - 46) ** 2 <= 27 ** 2 and y < 76:
                c = hair
            # head
            if (x - 48) ** 2 / 21.0 ** 2 + (y - 42) ** 2 / 25.0 ** 2 <= 1:
                c = skin
                # hair on top
                if y < 30 - 4 * math.cos((x - 48) / 8.0):
                    c = hair
                # eyes
                if (x - 40) ** 2 + (y - 41) ** 2 <= 5 or (x - 56) ** 2 + (y - 41) ** 2 <= 5:
                    c = (40, 40, 50)
                # glasses
                if glasses and (abs(math.hypot(x - 40, y - 41) - 6) < 1 or abs(math.hypot(x - 56, y - 41) - 6) < 1
                                or (45 <= x <= 51 and y == 41)):
                    c = (30, 30, 30)
                # smile
                if abs(math.hypot(x - 48, y - 44) - 12) < 1.2 and y > 52:
                    c = (170, 60, 60)
            row.append(c)
        rows.append(row)
    return png(rows)


CONTACTS = [
    # first, last, company, fields, portrait arguments
    ("Ann", "Lee", "Northwind Traders", [("TEL;TYPE=CELL", "+44 7700 900101"), ("TEL;TYPE=WORK,VOICE", "+44 20 7946 0101"),
                                       ("EMAIL;TYPE=INTERNET", "ann.lee@example.com"), ("TITLE", "Buyer")],
     ((120, 170, 220), (240, 200, 170), (60, 40, 30), (200, 60, 80), True, False)),
    ("Ben", "Okafor", "", [("TEL;TYPE=CELL", "+44 7700 900102"), ("EMAIL;TYPE=INTERNET", "ben@example.org")],
     ((250, 210, 120), (140, 90, 60), (20, 20, 20), (40, 110, 70), False, False)),
    ("Chloe", "Martin", "Atelier Bleu", [("TEL;TYPE=CELL", "+33 6 12 34 56 78"), ("TEL;TYPE=HOME,VOICE", "+33 1 23 45 67 89"),
                                        ("URL", "https://atelier.example.fr")],
     ((190, 150, 220), (250, 220, 195), (230, 190, 90), (50, 70, 160), True, True)),
    ("Daniel", "Sousa", "", [("TEL;TYPE=CELL", "+351 912 345 678"), ("NICKNAME", "Dani")],
     ((150, 210, 190), (220, 170, 130), (90, 60, 30), (220, 140, 40), False, True)),
    ("Emma", "Johansson", "Fjord Design", [("TEL;TYPE=WORK,VOICE", "+46 8 123 456"), ("EMAIL;TYPE=INTERNET", "emma@fjord.example"),
                                          ("TITLE", "Art Director")],
     ((230, 160, 150), (255, 225, 205), (245, 220, 140), (60, 60, 60), True, False)),
    ("Farid", "Haddad", "", [("TEL;TYPE=CELL", "+961 3 123 456"), ("TEL;TYPE=HOME,VOICE", "+961 1 234 567")],
     ((170, 200, 120), (200, 150, 110), (30, 25, 20), (90, 50, 130), False, False)),
    ("Grace", "Kim", "Harbour Clinic", [("TEL;TYPE=CELL", "+1 555 0107"), ("TEL;TYPE=WORK,VOICE", "+1 555 0170"),
                                       ("EMAIL;TYPE=INTERNET", "g.kim@harbour.example")],
     ((200, 220, 240), (245, 215, 180), (25, 20, 25), (240, 240, 240), True, True)),
    ("Hugo", "Weber", "", [("TEL;TYPE=CELL", "+49 151 2345678"), ("EMAIL;TYPE=INTERNET", "hugo.weber@example.de")],
     ((240, 200, 160), (250, 210, 180), (150, 80, 40), (30, 90, 150), False, False)),
    ("Isla", "Murray", "", [("TEL;TYPE=CELL", "+44 7700 900109"), ("NICKNAME", "Izzy")],
     ((160, 220, 160), (255, 220, 200), (180, 60, 30), (240, 180, 200), True, False)),
    ("", "", "Pizza Mondo", [("TEL;TYPE=WORK,VOICE", "+44 20 7946 0110"), ("URL", "https://pizzamondo.example")],
     ((250, 120, 80), (255, 230, 150), (200, 40, 30), (250, 240, 220), False, False)),
    ("Kenji", "Tanaka", "Sora Games", [("TEL;TYPE=CELL", "+81 90 1234 5678"), ("EMAIL;TYPE=INTERNET", "kenji@sora.example"),
                                      ("TITLE", "Producer")],
     ((130, 130, 200), (245, 210, 170), (20, 20, 30), (200, 200, 60), False, True)),
    ("Lucia", "Rossi", "", [("TEL;TYPE=CELL", "+39 347 123 4567"), ("TEL;TYPE=HOME,VOICE", "+39 06 1234 5678"),
                           ("EMAIL;TYPE=INTERNET", "lucia.rossi@example.it")],
     ((240, 230, 140), (235, 195, 160), (70, 35, 20), (160, 40, 60), True, False)),
]


def fold(line):
    out = []
    while len(line) > 75:
        out.append(line[:75])
        line = " " + line[75:]
    out.append(line)
    return "\r\n".join(out) + "\r\n"


def contacts():
    text = ""
    for first, last, company, fields, look in CONTACTS:
        text += "BEGIN:VCARD\r\nVERSION:3.0\r\n"
        text += fold("N:%s;%s;;;" % (last, first))
        text += fold("FN:%s" % ((first + " " + last).strip() or company))
        if company:
            text += fold("ORG:%s" % company)
        for name, value in fields:
            text += fold("%s:%s" % (name, value))
        text += fold("PHOTO;ENCODING=b;TYPE=PNG:" + base64.b64encode(portrait(*look)).decode())
        text += "END:VCARD\r\n"
    return text


# Week of Monday 1 January 2024: day 0 is that Monday.
EVENTS = [
    # day, start, minutes, summary, location, rule
    (0, "0830", 15, "Team stand-up", "Office", "FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR"),
    (1, "1900", 90, "Choir practice", "St Mary's hall", "FREQ=WEEKLY;BYDAY=TU"),
    (3, "1230", 60, "Lunch with Ann", "Cafe Lumen", ""),
    (4, "0900", 45, "Dentist", "Harbour Clinic", ""),
    (5, "1000", 120, "Football with Ben", "Riverside park", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SA;WKST=SU"),
    (2, "1800", 60, "Book club", "Library", "FREQ=MONTHLY;BYDAY=WE;BYSETPOS=1"),
    (9, "", 0, "Chloe's birthday", "", "FREQ=YEARLY"),
    (-2, "", 0, "Weekend away", "Lake cabin", ""),
    (7, "1500", 30, "Call with Kenji", "", ""),
    # A day of the month named in the rule: the days move with the week, and
    # a rule on the 29th to 31st would skip months, which the calendar cannot.
    (0, "1100", 60, "Rent due", "", "FREQ=MONTHLY;BYMONTHDAY=1"),
    (11, "2000", 150, "Concert", "Royal Hall", ""),
    (2, "0700", 30, "Run", "", "FREQ=WEEKLY;BYDAY=MO,WE,FR;COUNT=30"),
]


def calendar():
    import datetime
    base = datetime.date(2024, 1, 1)
    text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumivale//Samples//EN\r\n"
    for n, (day, start, minutes, summary, location, rule) in enumerate(EVENTS):
        date = base + datetime.timedelta(days=day)
        text += "BEGIN:VEVENT\r\nUID:sample-%d@lumivale\r\n" % n
        if start:
            text += "DTSTART:%sT%s00\r\nDURATION:PT%dM\r\n" % (date.strftime("%Y%m%d"), start, minutes)
        else:
            days = 2 if location else 1
            end = date + datetime.timedelta(days=days)
            text += "DTSTART;VALUE=DATE:%s\r\nDTEND;VALUE=DATE:%s\r\n" % (date.strftime("%Y%m%d"), end.strftime("%Y%m%d"))
        text += fold("SUMMARY:" + summary)
        if location:
            text += fold("LOCATION:" + location)
        if rule:
            text += "RRULE:%s\r\n" % rule
        text += "END:VEVENT\r\n"
    return text + "END:VCALENDAR\r\n"


if __name__ == "__main__":
    with open("assets/device/pim/contacts.vcf", "w", newline="") as f:
        f.write(contacts())
    with open("assets/device/pim/calendar.ics", "w", newline="") as f:
        f.write(calendar())
