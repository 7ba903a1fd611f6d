#!/usr/bin/env python3
"""Writes the seed states of the CurveStates fuzz target: an LFO (version 3 and 2), a map and an
articulator, laid out field by field as the curves save them."""
import os
import struct
import sys

def curve(kind, version, points, flags=0, enabled=True, nums=(-1, -1, -1)):
    out = struct.pack('<iii', kind, version, len(points))
    for delta, level, tension, mode in points:
        out += struct.pack('<ddfBBBB', delta, level, tension, mode, 0, 0, 0)
    out += struct.pack('<BBBBi', flags, 0, 0, 0, -1 if enabled else 0)
    return out + struct.pack('<iii', *nums)

def lfo(version):
    body = curve(2, version, [(0.5, 0.5, 0, 0), (1, 1, 0.2, 0), (0.25, 0.5, 0, 10)], nums=(-1, 0, 1))
    body += struct.pack('<iiii', 40898, -20, 30, 12)
    return body + (struct.pack('<I', 1 << 30) if version >= 3 else b'')

def main(folder):
    seeds = {
        'lfo_v3': lfo(3),
        'lfo_v2': lfo(2),
        'map': curve(3, 3, [(0, 0.2, 0, 0), (0.5, 0.9, 0.5, 9), (0.5, 0.1, 0, 0)]),
        'articulator': struct.pack('<ifff', 3, 0.1, 1, 0.5)
        + curve(1, 3, [(0, 0, 0, 0), (0.75, 1, 0.2, 0), (1.5, 0.5, 0.2, 0)], nums=(1, -1, 2))
        + struct.pack('<iiii', 128, 64, 0, 128) + lfo(3),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name + '.bin'), 'wb') as f:
            f.write(data)

main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'corpus', 'CurveStates_fuzz'))
