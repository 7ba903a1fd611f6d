#!/usr/bin/env python3
"""Works out a vector panel's effective colours from its rules alone.
Run by the panel's look tests: python3 vector_panel_colours.py cases.txt out.txt

Colours are TColor numbers (red in the low byte, alpha in the top byte). One case a line:
  COLOR GRAD FADE CAPTIONDARKEN CAPTIONPARENTCOL PARENTALPHA PARENTALPHAALT ALPHA P W
with FADE the show-disabled step as a single-precision number, P the base colour (the window
border's or the parent's back colour) and W the window's opacity 0..256. One line a case:
  BACK GRAD CAPTION MESSAGE  (hexadecimal; MESSAGE is the colour the children are told)
"""
import struct
import sys


def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]


def byte(c, i):
    return (c >> (8 * i)) & 0xFF


def sat(v):
    return max(0, min(255, v))


def pack(r, g, b, a):
    return r | g << 8 | b << 16 | a << 24


def mix(a, b, amount):
    """b moved towards a by amount / 256, floored; b's alpha."""
    return pack(*[sat(byte(b, i) + ((byte(a, i) - byte(b, i)) * amount >> 8)) for i in range(3)], byte(b, 3))


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def caption_shade(c, darken):
    lum = byte(c, 0) * 19595 + byte(c, 1) * 38470 + byte(c, 2) * 7471
    n = trunc_div(lum * darken, 1 << 24)
    return pack(*[sat(byte(c, i) + n) for i in range(3)], byte(c, 3))


def scale_all(c, f):
    return pack(*[sat(byte(c, i) * f // 256) for i in range(4)])


def colours(color, grad, s, darken, cp, pa, paa, alpha, p, w):
    back, grad2 = color, grad
    if s != 0:
        t = round(s * s * 256)
        back, grad2 = mix(p, back, t), mix(p, grad2, t)
    message = back
    back |= 0xFF000000
    grad2 |= 0xFF000000
    caption = (p | 0xFF000000) if cp else caption_shade(back, darken)
    if (pa or paa) and w < 256:
        a = w if pa else w + round((256 - w) * alpha * (1 / 256) * f32(1 - s))
        back, grad2 = scale_all(back, a), scale_all(grad2, a)
        if cp:
            caption = scale_all(caption, w)
    return back, grad2, caption, message


def main():
    with open(sys.argv[1]) as cases, open(sys.argv[2], 'w') as out:
        for line in cases:
            v = line.split()
            if not v:
                continue
            color, grad = int(v[0], 0), int(v[1], 0)
            s = f32(float(v[2]))
            darken, cp, pa, paa, alpha, p, w = int(v[3]), *map(int, v[4:7]), int(v[7]), int(v[8], 0), int(v[9])
            out.write(' '.join('%08X' % c for c in colours(color, grad, s, darken, cp, pa, paa, alpha, p, w)) + '\n')


main()
