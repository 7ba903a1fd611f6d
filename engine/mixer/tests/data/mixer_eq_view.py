#!/usr/bin/env python3
# Writes mixer_eq_view.csv: the band view's column frequencies for a few widths, and the shared
# panel's slot row gap, pitch and name font size for a few panel heights and scales, worked out
# here on their own from the rules. Run: python3 mixer_eq_view.py > mixer_eq_view.csv
import math

def table(n):
    return [(151 ** (i / n) - 1) * 19990 / 150 + 10 for i in range(n + 1)]

def pitch(h, s):
    S = lambda x: math.floor(x * s)
    g = min(S(40), max(1, round((h - S(400)) * 0.008)))
    p = min(S(28), max(S(18), int((h - S(260)) / 10) - g))
    p = (p & ~1) + g
    font = min(S(17), max(13, round(0.65 * (p - g))))
    return g, p, min(max(font, 1), 1000)

for n in (1, 64, 180, 600):
    for i, f in enumerate(table(n)):
        print(f"table,{n},{i},{f:.6f}")
for s in (1.0, 1.25, 2.0):
    for h in (200, 420, 480, 560, 800, 1400, 3000):
        g, p, font = pitch(h, s)
        print(f"pitch,{h},{s},{g},{p},{font}")
