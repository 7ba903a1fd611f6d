#!/usr/bin/env python3
"""Writes the geometry of the layered windows' show and hide effect, worked out on its own from
the effect's formulas, for a few positions, image sizes and zoom centres, as CSV to the file
named by the first argument. Single-precision values are rounded to float32 at each step (the
powers too); everything else is double; rounding is ties to even.
Run by the effect's tests: python3 layered_anim_frames.py out.csv

Each row: mode (0 alpha, 1 zoom, 2 alt zoom, 3 tilt up, 4 tilt down), s, width, height, centre
offset x, y; then g, b, o, the source's width and height, the eight destination corner
coordinates (top-left, top-right, bottom-right, bottom-left; zero for the zoom), the kept
rectangle, the scale f, X0, Y0 and the fade factor a."""
import csv
import itertools
import math
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def power(base, exponent):
    return f32(math.pow(f32(base), f32(exponent)))


ALPHA, ZOOM, ALT_ZOOM, PERSP_UP, PERSP_DOWN = range(5)


def frame(mode, s, width, height, cx, cy):
    s = f32(s)
    if mode == ALPHA:
        return [0, 0, 0, 0, 0] + [0] * 8 + [0, 0, 0, 0] + [1, 0, 0, f32(1 - s)]
    g = round(s * 16.666666666666668) + 1
    b = (g >> 1) + 1
    o = float(b) if g % 2 == 1 else float(b) - 0.5
    sw, sh = width + 2 * b, height + 2 * b
    corners = [0] * 8
    f = 1.0
    x0 = y0 = 0.0
    if mode in (PERSP_UP, PERSP_DOWN):
        c = f32((power(3, s * 0.25) - 1) * 0.25)
        k1 = f32(2.25 * c) if mode == PERSP_UP else c
        k2 = f32(2.25 * c) if mode == PERSP_DOWN else c
        W, H = sw, sh
        tl = (-o + k1 * W, -o + k1 * H)
        tr = (W - o - k1 * W, -o + k1 * H)
        br = (W - o - k2 * W, H - o - k2 * H)
        bl = (-o + k2 * W, H - o - k2 * H)
        corners = [*tl, *tr, *br, *bl]
        kept = [round(max(tl[0], bl[0])) + 1, round(max(tl[1], tr[1])) + 1,
                round(min(tr[0], br[0])) - 1, round(min(br[1], bl[1])) - 1]
    else:
        f = f32(1 - (power(3, s * 0.25) - 1) * 0.5)
        q = f32(f32(1 / f) - 1)
        x0 = width * 0.5 - (o + width * 0.5 - f32(cx) * q) * f
        y0 = height * 0.5 - (o + height * 0.5 - f32(cy) * q) * f
        kept = [round(x0) + 1, round(y0) + 1, round(sw * f + x0) - 1, round(sh * f + y0) - 1]
    if mode == ALT_ZOOM:
        a = f32((power(501, f32(1 - s)) - 1) * 0.002)
    else:
        a = f32((power(2.5, f32(1 - 2.5 * s)) - 1) * 0.6666666666666666 + 0.5)
    return [g, b, o, sw, sh] + corners + kept + [f, x0, y0, a]


def main():
    rows = []
    positions = [1, 0.4, 0.5, 0.03, 0.06, 0.25, 0.156]
    sizes = [(400, 300), (63, 17), (1, 1)]
    centres = [(0, 0), (12.5, -7)]
    for mode, s, (w, h), (cx, cy) in itertools.product(range(5), positions, sizes, centres):
        rows.append([mode, s, w, h, cx, cy] + frame(mode, s, w, h, cx, cy))
    with open(sys.argv[1], 'w', newline='') as out:
        writer = csv.writer(out)
        for row in rows:
            writer.writerow([repr(v) if isinstance(v, float) else v for v in row])


if __name__ == '__main__':
    main()
