#!/usr/bin/env python3
"""The hint bar's fade worked out on its own in single precision: for each AnimStep given after
the opacity MaxAlpha, prints "step alpha" with alpha = round((16 - (17^b - 1)) * MaxAlpha / 16),
b = (step - 10000) * 0.0002, every operation rounded to a 32-bit float, halves to even."""
import math
import struct
import sys


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


max_alpha = int(sys.argv[1])
for step in (int(s) for s in sys.argv[2:]):
    b = f32(f32(step - 10000) * f32(0.0002))
    grown = f32(math.pow(f32(17.0), b))
    alpha = f32(f32(f32(16.0) - f32(grown - f32(1.0))) * f32(max_alpha))
    alpha = f32(alpha / f32(16.0))
    print(step, round(alpha))
