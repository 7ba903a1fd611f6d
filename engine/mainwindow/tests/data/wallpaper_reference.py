#!/usr/bin/env python3
"""The work area's wallpaper worked out on its own, without the program's code: the gradient,
both passes of the dot grid and the vignette, at probe pixels chosen here.

Arguments: width height font_scale color1 color2 dot_size strength1 strength2 falloff hfactor vfactor
(colours as 0xAARRGGBB). Prints one line "x y r g b" per probe pixel: the centre, the four
corners, points along the radius to a corner, the middle of each edge and a few pixels inward,
and the centre pixel of every drawn dot. Pixels on a dot's soft rim are left out."""
import math
import sys

W, H = int(sys.argv[1]), int(sys.argv[2])
F = float(sys.argv[3])
C1, C2 = int(sys.argv[4], 0), int(sys.argv[5], 0)
D, S1, S2, FALL, HF, VF = (float(v) for v in sys.argv[6:12])
S = math.sqrt(2.0)


def channels(c):
    return [(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF]


def gradient(x, y):
    cx, cy = 0.5 * W, 0.5 * H + 18 * F
    r = max(cx, cy) * S
    if r > 5000:
        return channels(C1)
    t = min(1.0, math.hypot(x - cx, y - cy) / r)
    return [round(a + (b - a) * t) for a, b in zip(channels(C1), channels(C2))]


def dots():
    """(pass, x, y, level) of every drawn dot."""
    if D <= 0:
        return []
    gx, gy = W * 0.5, H * 0.5
    m = min(gx, gy)
    sx, sy = D * 2.075 * HF, D * 1.8 * VF
    nx = round(gx / sx + 0.5)
    ny = round((gy - round(F * 30 - 0.5)) / sy - 0.5)
    out = []
    for p, strength in ((0, S1), (1, S2)):
        for row in range(-ny, ny + 1):
            for col in range(-nx, nx + 1):
                x = gx + (col + (0.5 if row % 2 else 0)) * sx
                y = gy + row * sy
                dist = math.hypot(x - gx, y - gy)
                inten = strength * (1 - dist * S / (m * FALL))
                if inten <= 0:
                    continue
                if p == 0:
                    a = math.atan2(y - gy, x - gx)
                    shift = (dist / m) ** (1.0 / 3.0)
                    x += math.cos(a) * shift
                    y += math.sin(a) * shift + 0.1
                level = round(inten * 254 + (0.5 if (col + 3 * row) % 2 else 0))
                out.append((p, x, y, max(0, min(255, level))))
    return out


DOTS = dots()
COUNT = round(3 * F - 0.5)


def pixel(x, y):
    """The final colour, or None on a dot's soft rim."""
    c = gradient(x, y)
    for p, dx, dy, level in DOTS:
        cover = min(1.0, max(0.0, D + 0.5 - math.hypot(x - dx, y - dy)))
        if 0 < cover < 1:
            return None
        if cover == 1:
            c = [min(255, v + level) if p == 0 else max(0, v - level) for v in c]
    i = min(x, y, W - 1 - x, H - 1 - y)
    if i < COUNT:
        grey = round(12 * (1 - i / COUNT) ** 2)
        c = [max(0, v - grey) for v in c]
    return c


probes = [(W // 2, H // 2), (0, 0), (W - 1, 0), (0, H - 1), (W - 1, H - 1)]
probes += [(round((W - 1) * k / 24), round((H - 1) * k / 24)) for k in range(25)]
for i in range(4):
    probes += [(W // 2, i), (W // 2, H - 1 - i), (i, H // 2), (W - 1 - i, H // 2)]
probes += [(round(x), round(y)) for p, x, y, level in DOTS if p == 1]
for x, y in probes:
    c = pixel(x, y)
    if c is not None:
        print(x, y, *c)
