#!/usr/bin/env python3
# Writes LinkFormulaGoldens.inc: the link formulas' results worked out here from their
# definitions, for the formula tests: the link dialog's distinct presets at 33 points. Run: python3 LinkFormulaGoldens.py > LinkFormulaGoldens.inc
import math
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def tension(x, t):
    if t == 0:
        return x
    s = f32(t)
    if t > 0:
        bent = f32(math.exp(f32(1 - x) * math.log(s + 1)) - 1)
        return (s - bent) / s
    bent = f32(math.exp(f32(x) * math.log(1 - s)) - 1)
    return bent / -s


def trunc(x):
    return float(math.trunc(x))


PRESETS = [
    ("Input", lambda i: i),
    ("1-Input", lambda i: 1 - i),
    ("Tension(Input,10)", lambda i: tension(i, 10)),
    ("Tension(Input,-10)", lambda i: tension(i, -10)),
    ("Round(Input)", lambda i: float(round(i))),
    ("Int(Input*9)/8", lambda i: trunc(i * 9) / 8),
    ("Int(Input*25)/24", lambda i: trunc(i * 25) / 24),
    ("Input*0.5", lambda i: i * 0.5),
    ("Input*0.5+0.5", lambda i: i * 0.5 + 0.5),
    ("Min(Input*1.1,0.5)+Max(Input*1.1,0.6)-0.6", lambda i: min(i * 1.1, 0.5) + max(i * 1.1, 0.6) - 0.6),
    ("Min(Input*1.3,0.5)+Max(Input*1.3,0.8)-0.8", lambda i: min(i * 1.3, 0.5) + max(i * 1.3, 0.8) - 0.8),
    ("Input*1.00793650794", lambda i: i * 1.00793650794),
    ("Input*0.9921875", lambda i: i * 0.9921875),
    ("-Input", lambda i: -i),
    ("Input*0.25", lambda i: i * 0.25),
    ("Input*2", lambda i: i * 2),
    ("Input*4", lambda i: i * 4),
    ("0.02", lambda i: 0.02),
    ("0.05", lambda i: 0.05),
    ("0.1", lambda i: 0.1),
    ("Ceil(Input)", lambda i: float(math.ceil(i))),
    ("(Frac(Input*7.875+0.001)-0.001)*1.142857142857143",
     lambda i: ((i * 7.875 + 0.001) - trunc(i * 7.875 + 0.001) - 0.001) * 1.142857142857143),
    ("Int(Input*8)*0.14285714285714285", lambda i: trunc(i * 8) * 0.14285714285714285),
]

print("// Made by LinkFormulaGoldens.py beside this file.")
print("static const TFormulaGolden PresetGoldens[] = {")
for text, fn in PRESETS:
    for k in range(33):
        x = f32(k / 32)
        print('    {u"%s", %r, %r},' % (text, x, fn(x)))
print("};")
