#!/usr/bin/env python3
"""Works out the look of popup menus from its rules alone and writes it as CSV to the file named
by the first argument; every further argument is an x-height whose nice line height for the
factor 1.25 is written too (the x-heights belong to the font files, so the test measures them).
Run by the menu tests: python3 quick_menu_prop.py out.csv [xheight ...]

Rows:
  scale, asked, Scale, the five font heights, gutter, sub-arrow, border, frame, column gap,
         separator indent, line, line spacing, shortcut gap, no-gutter, no-arrow, image spacing
  nice, xheight, nice height
  colors, case, border, back, text, selection back, selection text, disabled text,
          separator back, separator text, default back
Scales and font heights are single precision; products are taken in double and rounded half
to even. Colours are TColor values (0x00BBGGRR)."""
import colorsys
import csv
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def rnd(x):
    return int(round(x))  # ties to even


# ---------------------------------------------------------------- scaling

def set_scale(value):
    scale = f32(max(f32(value), f32(0.8181818)))
    h = max(scale, 1.0)

    def height(x):
        return f32(min(max(x, 1.0), 1000.0))

    f0 = height(11 * scale)
    f1 = height(11 * scale)
    f3 = height(max(8.8 * scale, min(f0, 14.0)))
    f2 = height(9 * scale)
    f4 = height(16 * h)
    gutter = rnd(f4)
    return [value, repr(scale), repr(f0), repr(f1), repr(f2), repr(f3), repr(f4), gutter, gutter,
            rnd(2 * scale), max(2, rnd(1.4 * h)), rnd(0.6 * h), rnd(3 * h), max(1, rnd(0.45 * h)),
            rnd(3 * h), rnd(22 * h), rnd(3 * h), rnd(8 * h), rnd(8 * h)]


def nice_height(xheight, factor):
    x = rnd(xheight)
    return x + ((rnd(xheight * 2.5 * factor) - x) | 1)


# ---------------------------------------------------------------- colours

def channels(c):
    return [c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF]


def pack(ch):
    return ch[0] | ch[1] << 8 | ch[2] << 16


def sat(v):
    return min(max(v, 0), 255)


def brighten(c, d):
    return pack([sat(v + d) for v in channels(c)])


def mix(a, b, k):
    # The per-byte blend (a k + b (256 - k)) / 256 of non-negative values.
    return pack([(x * k + y * (256 - k)) // 256 for x, y in zip(channels(a), channels(b))])


def luminance(c):
    r, g, b = channels(c)
    return (19595 * r + 38470 * g + 7471 * b) >> 16


def apply_hue(c, hue_color, max_l):
    # The hue of hue_color, the saturation of c, the lightness of hue_color capped at max_l.
    r, g, b = [v / 255 for v in channels(c)]
    _, _, s = colorsys.rgb_to_hls(r, g, b)
    hr, hg, hb = [v / 255 for v in channels(hue_color)]
    h, l, _ = colorsys.rgb_to_hls(hr, hg, hb)
    return pack([rnd(v * 255) for v in colorsys.hls_to_rgb(h, min(l, max_l), s)])


BLACK = 0
FIELDS = ['border', 'back', 'text', 'selback', 'seltext', 'distext', 'lsepback', 'lseptext', 'defback']


def set_colors5(p, back, sel, text, seltext, style):
    p.update(border=brighten(back, -168), back=back, selback=sel, text=text, seltext=seltext,
             defback=mix(sel, back, 32))
    if style == 0:
        p.update(distext=mix(text, back, 58), lsepback=BLACK, lseptext=mix(back, BLACK, 192))
    elif style == 1:
        p['distext'] = p['lsepback'] = mix(sel, back, 110)
        p['lseptext'] = brighten(p['lsepback'], 68)


def set_colors3(p, back, sel, style):
    set_colors5(p, back, sel, BLACK, brighten(sel, 136), style)


def tint(p, color):
    set_colors3(p, apply_hue(p['back'], color, 0.3), apply_hue(p['selback'], color, 0.3), 1)


def glass(p, back, sel):
    lum = luminance(back)
    d = max(32 - lum, -164)
    set_colors3(p, brighten(back, d), sel, 1)
    p.update(border=brighten(back, 16 - lum), lsepback=brighten(back, d + 20),
             lseptext=brighten(back, d + 112), text=brighten(back, 16),
             seltext=brighten(p['selback'], 152), distext=brighten(back, d + 24),
             defback=brighten(p['back'], 6))


def dim(p, amount):
    p.update(text=mix(p['text'], p['back'], amount), distext=mix(p['distext'], p['back'], amount),
             lseptext=mix(p['lseptext'], p['lsepback'], amount),
             seltext=mix(p['seltext'], p['selback'], amount))


def plain():
    p = dict.fromkeys(FIELDS, 0)
    set_colors3(p, 0xC7C2B9, 0x756C5E, 1)
    return p


# Each case starts from the plain look; the test runs the same calls.
CASES = [
    ('Default', lambda p: None),
    ('SetColors5Style0', lambda p: set_colors5(p, 0x302010, 0xF0A040, 0xE0E0E0, 0x101010, 0)),
    ('SetColors5Style1', lambda p: set_colors5(p, 0x302010, 0xF0A040, 0xE0E0E0, 0x101010, 1)),
    ('SetColors5Style2', lambda p: set_colors5(p, 0x302010, 0xF0A040, 0xE0E0E0, 0x101010, 2)),
    ('SetColors3', lambda p: set_colors3(p, 0x404040, 0x2080FF, 0)),
    ('TintBlue', lambda p: tint(p, 0xFF0000)),
    ('TintOrange', lambda p: tint(p, 0x0080FF)),
    ('TintGrey', lambda p: tint(p, 0x808080)),
    ('GlassDark', lambda p: glass(p, 0x202020, 0xFFA030)),
    ('GlassMid', lambda p: glass(p, 0x8090A0, 0x00FF00)),
    ('GlassLight', lambda p: glass(p, 0xF0F0F0, 0x3060C0)),
    ('Dim128', lambda p: dim(p, 128)),
    ('Dim0', lambda p: dim(p, 0)),
]

SCALES = [0.5, 0.8181818, 1, 1.1, 1.25, 1.5, 1.75, 2, 2.5, 3]


def main():
    with open(sys.argv[1], 'w', newline='') as out:
        w = csv.writer(out)
        for s in SCALES:
            w.writerow(['scale'] + set_scale(s))
        for x in sys.argv[2:]:
            w.writerow(['nice', x, nice_height(float(x), 1.25)])
        for name, run in CASES:
            p = plain()
            run(p)
            w.writerow(['colors', name] + [p[f] for f in FIELDS])


main()
