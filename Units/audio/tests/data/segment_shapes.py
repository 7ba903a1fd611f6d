#!/usr/bin/env python3
"""Writes segment_shapes.txt: the shape of a segment from level 0 to level 1 over one time unit,
for each curve mode and a few tensions and positions, computed here independently of the C++
code. Coefficients are kept as 32-bit floats, as the curve stores them.
Columns: mode tension position value. Then "smooth" rows (time value) for the curve of
smooth_curve(): mode 10 takes its tangents from the neighbouring points.
Run: python3 segment_shapes.py > segment_shapes.txt"""
import math
import struct


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def steps(mode, t):
    if not 3 <= mode <= 6:
        return -1
    n = round(f32(f32(math.pow(1000001.0, f32(1 - 0.6 * abs(t)))) - 1) * 0.001)  # round: ties to even
    return n + 1 if mode == 3 and t >= 0 else n


def tension_f(scale, inv, lnv, x):
    if scale == 0:
        return x
    if scale < 0:
        return (math.exp(x * lnv) - 1) * inv
    return 1 - (math.exp((1 - x) * lnv) - 1) * inv


def shape(mode, t, p):
    s = 0 if t == 0 else (1 if t > 0 else -1)
    g = 1 if t >= 0 else -1
    n = steps(mode, t)
    if mode in (0, 1, 7, 8, 9, 11, 12) and t == 0:
        return p
    if mode in (0, 1):
        scale = f32(s * f32(math.exp(f32(abs(t)) * math.log(1000001.0)) - 1))
        inv, lnv = f32(1 / abs(scale)), f32(math.log(abs(scale) + 1))
        if mode == 0:
            return tension_f(scale, inv, lnv, p)
        if p < 0.5:
            return tension_f(scale, inv, lnv, 2 * p) / 2
        return 1 - tension_f(scale, inv, lnv, 2 * (1 - p)) / 2
    if mode == 2:
        return 0.0
    if mode == 3:
        c1 = f32(n + 1)
        c3 = f32(g * 0.5)
        c2 = f32(1 / (c1 - g))
        return round(c1 * p - c3) * c2
    if mode == 4:
        c1 = f32(n + 1)
        c2 = f32(1 / c1)
        q = c1 * p - 0.5
        k = round(q - 0.5)
        v = 2 * (q - k) - 1
        h = v ** 3 if s >= 0 else math.copysign(1 - (1 - abs(v)) ** 3, v)
        return (k + h / 2 + 1) * c2
    if mode == 5:
        c3 = f32(g * 0.5)
        c1 = f32(2 * (n + 1))
        return round(c1 * p - c3) & 1
    if mode == 6:
        c1 = f32(n + 0.5)
        c2 = f32(2 * math.pi)
        if n == 0 and s > 0:
            return p
        if s < 0:
            return (math.sin((c1 * p + 0.75) * c2) + 1) / 2
        q = c1 * p - 0.5
        return abs(2 * (q - round(q - 0.5)) - 1)
    if mode in (7, 8):
        c1 = f32(t)
        if mode == 7:
            x = p if s <= 0 else 1 - p
            return p - (x ** 6 - x) * c1
        if p < 0.5:
            m = 2 * p
            x = 1 - m if s > 0 else m
            return (m - (x ** 6 - x) * c1) / 2
        u = 2 * (1 - p)
        x = 1 - u if s > 0 else u
        return 1 - (u - (x ** 6 - x) * c1) / 2
    if mode == 9:
        c1 = f32(abs(t))
        w = math.sin(p * math.pi / 2) if s > 0 else 1 - math.cos(p * math.pi / 2)
        return p - (p - w) * c1
    if mode in (11, 12):
        x = max(0.9 * abs(t), 2 ** -16)
        c1 = f32(1 - (1 - x) ** 3)
        q = f32((1 - c1) / c1)
        c2, c3 = q, q
        if s > 0:
            c2, c3 = -q, f32(-q - 1)
        if mode == 12:
            c2, c3 = c2 / 2, c3 / 2

        def curve(x):
            if s > 0:
                return c2 / (1 - c1 * (1 - x)) - c3
            return c2 / (1 - c1 * x) - c3
        if mode == 11:
            return curve(p)
        return curve(2 * p) if p < 0.5 else 1 - curve(2 * (1 - p))
    raise ValueError(mode)


print('# mode tension position value (python3 segment_shapes.py)')
for mode in [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12]:
    for t in [-1.0, -0.7, -0.3, 0.0, 0.4, 1.0]:
        for p in [0.13, 0.37, 0.5, 0.71, 0.94]:
            print(f'{mode} {t} {p} {shape(mode, t, p)!r}')


def smooth_curve():
    """Levels 0, 0.3, 1, 0.6 at times 0, 1, 3, 4, all segments smooth; tension 0.2 on the middle one.
    Returns the level at time t on the middle segment (times 1..3)."""
    levels = [0.0, 0.3, 1.0, 0.6]
    deltas = [0.0, 1.0, 2.0, 1.0]
    e = 2 ** -24
    i = 2
    m = f32(max(deltas[i], e))
    la, li = levels[i - 1], levels[i]
    w = f32(deltas[i - 1] / m)          # the neighbour before is smooth too
    lb = levels[i - 2]
    u = f32(deltas[i + 1] / m)          # and so is the one after
    lc = levels[i + 1]
    o = f32(li - la)
    dn = f32(((f32(lc) - f32(la)) / o - 1) / u)
    dp = f32(-((f32(lb) - f32(la)) / o) / w)
    a, b = f32(2 * u + 1), f32(u + 2)
    c1 = 0.0 if dn <= 0 else f32(dn * (a + b) / (a * dn + b))
    a2, b2 = f32(2 + w), f32(1 + 2 * w)
    c2 = 0.0 if dp <= 0 else f32(dp * (a2 + b2) / (a2 + b2 * dp))
    c3 = f32(1 - f32(0.2))

    def level(t):
        p = (t - 1) / 2
        shape = p + (3 * p * p - 2 * p ** 3 + p * p * (p - 1) * c1 + p * (p - 1) ** 2 * c2 - p) * c3
        return f32(0.3) + shape * f32(f32(1.0) - f32(0.3))
    return level


level = smooth_curve()
for t in [1.2, 1.9, 2.5, 2.95]:
    print(f'smooth {t} {level(t)!r}')
