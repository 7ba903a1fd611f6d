#!/usr/bin/env python3
# Writes declick_curves.txt: sampled points of the six declicker presets' curves at 44100 and
# 48000 Hz, computed straight from the curve formulas. Run: python3 declick_curves.py > declick_curves.txt
import math

PRESETS = [  # attack mode, time, tension; decay mode, time, tension
    ("none", 0, 0, "fade", 10, 0), ("offset", 4, 0, "filter", 10, 0), ("offset", 4, 0, "fade", 20, 0),
    ("fade", 20, 0, "fade", 20, 0), ("fade", 100, 0, "fade", 100, 0), ("fade", 200, 5, "fade", 200, 5),
]

def tension(v, s):
    if s == 0:
        return v
    z, y = math.log(abs(s) + 1), 1 / abs(s)
    return (math.exp(v * z) - 1) * y if s < 0 else 1 - (math.exp((1 - v) * z) - 1) * y

def side(mode, time, tns, attack, rate):
    if mode == "none":
        return 0, [], []
    n = max(round(time * 0.001 * rate), 1)
    if mode == "filter":
        n1 = min(n, round(rate * 0.001))
        coef = [min(2 / rate * math.exp(w * math.log(22050) / n), 1) for w in range(1, n + 1)]
        gain = [(math.cos((w - (n - n1)) / (n1 + 1) * math.pi) + 1) / 2 if w > n - n1 else 1.0
                for w in range(1, n + 1)]
        return n, gain, coef
    h = 1 / (n + 1)
    gain = [0.0] * n
    for j in range(1, n + 1):
        v = tension((math.cos(j * h * math.pi) + 1) / 2, tns)
        gain[n - j if attack and mode == "fade" else j - 1] = v
    return n, gain, []

print("# rate preset side length index gain coef")
for rate in (44100, 48000):
    for p, (am, at, atn, dm, dt, dtn) in enumerate(PRESETS):
        for s, (mode, time, tns) in enumerate(((am, at, atn), (dm, dt, dtn))):
            n, gain, coef = side(mode, time, tns, s == 0, rate)
            picks = sorted(set([0, 1, 2, n - 3, n - 2, n - 1] + list(range(0, n, max(1, n // 16))))) if n else []
            print(rate, p, s, n, -1, 0, 0)
            for i in picks:
                print(rate, p, s, n, i, repr(gain[i]), repr(coef[i]) if coef else 0)
