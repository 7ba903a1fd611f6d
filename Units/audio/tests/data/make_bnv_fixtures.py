#!/usr/bin/env python3
"""Writes the envelope state fixtures of the older versions, field by field with struct.
env_v0.bnv, env_v1.bnv, env_v2.bnv: a note envelope (kind 1) of three points in versions 0..2;
volmap_v1.bnv: a volume map (kind 6), whose version 1 keeps 64-bit deltas.
Run: python3 make_bnv_fixtures.py (in this folder)."""
import struct

POINTS = [  # delta, level, tension, mode, arpeggio break, flags, tension sign
    (0.0, 0.0, 0.0, 0, 0, 0, 0),
    (0.5, 1.0, 0.25, 3, 2, 7, 1),
    (1.5, 0.25, -0.5, 10, 0, 0, -1),
]
FLAGS = 0x01             # tempo based
ENABLED = -1
SPECIAL = (1, -1, 2)     # decay, loop start, sustain
ADSR = (100, 64, 32, 200)


def state(kind, version, wide_delta=False):
    out = struct.pack('<iii', kind, version, len(POINTS))
    for delta, level, tension, mode, arp, flags, sign in POINTS:
        if version >= 2:
            out += struct.pack('<dd', delta, level)
        else:
            out += struct.pack('<d' if wide_delta else '<f', delta) + struct.pack('<f', level)
        out += struct.pack('<f', tension)
        if version >= 1:
            out += struct.pack('<BBBb', mode, arp, flags, sign)
    out += struct.pack('<B3xi', FLAGS, ENABLED) + struct.pack('<iii', *SPECIAL)
    if kind == 1:
        out += struct.pack('<iiii', *ADSR)
    return out


for version in (0, 1, 2):
    with open(f'env_v{version}.bnv', 'wb') as f:
        f.write(state(1, version))
with open('volmap_v1.bnv', 'wb') as f:
    f.write(state(6, 1, wide_delta=True))
