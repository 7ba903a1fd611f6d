#!/usr/bin/env python3
"""Works out the vector slider's geometry from its rules alone. Reads the cases as CSV from the
file named by the first argument and writes the results as CSV to the second.
Run by the slider tests: python3 vector_slider_geometry.py cases.csv out.csv

Case rows: id, width, height, horizontal (0/1), handle size, handle aspect, round handle (0/1),
rail size, rail outline, shadow size, ruler pan, alternative pan (0/1), carved rail (0/1),
marker style (2 dot, 3 bar, 4 ruler, 5 horseshoe; 0 when none can show), hairline, half hairline
rounded, and 1, 2 and 3 design pixels scaled.
Result rows: id, handle rectangle (4), rail rectangle (4), ruler left, ruler right, rail base,
rail length factor, shadow height, outside rectangle (4).
Sizes and factors are single precision as the control keeps them; every round is half to even."""
import csv
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def rnd(x):
    return int(round(x))  # ties to even


CEIL = 0.49999997  # added in double


def low_bit_of(value, bit):
    return (value & ~1) | (bit & 1)


def geometry(w, h, horizontal, handle, aspect, round_handle, rail, outline, shadow_size, pan, alt_pan,
             carved, marker, px, hp_r, sp1, sp2, sp3):
    across, along = (h, w) if horizontal else (w, h)
    outside = [0, 0, w, h]
    # 2. the handle's width across the rail
    a = handle if round_handle else low_bit_of(rnd(f32(handle * aspect)), across)
    # 3. the handle around its centre; its length keeps the half hairline's parity
    p = rnd(hp_r) & 1
    top = -int((handle - p) / 2)
    hr = [-a / 2, top, a / 2, top + handle]
    # 4. shadow
    shadow = rnd(f32(max(a, handle) * shadow_size))
    # 5. rail across
    rl = f32((across - rail) / 2)
    rr = f32(rl + rail)
    # 6. a vertical slider's shadow below
    if not horizontal:
        outside[3] += max(rnd(shadow + CEIL), 0)
    # 7. rail along
    m = max(rnd(f32(across * f32(0.15))), 0) if carved else 0
    rt = -hr[1] + m
    rb = along - hr[3] - m + 1
    # 8. ruler limits
    m2 = sp3 if carved else 0
    ruler_left, ruler_right = 0.0, float(across)
    # 9. pan
    s = (pan > 0) - (pan < 0)
    f = min(abs(pan), 1.0)
    shift = f32(s * f * f32(f32(f32(f32(across - rail) - 2 * outline) - 6 * px) - 2 * m2) * 0.5)
    centre = f32((rl + rr) / 2)
    target = f32(centre - shift)
    if target < f32(a / 2 + m2):
        target = f32(a / 2 + m2)
    elif target > f32(across - a / 2 - m2):
        target = f32(across - a / 2 - m2)
    g = rnd(shift)
    if pan < 0:
        if pan <= -1:
            ruler_left = float(across)
        else:
            ruler_left -= min(g, 0)
    elif pan >= 1:
        ruler_right = 0.0
    else:
        ruler_right -= max(g, 0)
    if not alt_pan:
        move = rnd(f32(centre - target))
        rl += move
        rr += move
    # 10. a horizontal slider's handle and shadow below the rail's centre
    if horizontal:
        outside[3] = max(outside[3], rnd(f32(f32(f32((rl + rr) / 2) + hr[2]) + shadow) + CEIL))
    # 11. the value mapping
    base = rb - 1
    mul = -(base - rt)
    # 12. markers beside the ruler
    reach = {2: sp3 + sp1, 3: sp1 + sp1, 4: sp2 + sp1, 5: sp3}.get(marker, 0)
    if reach > 0:
        left_side, right_side = pan >= 0, pan <= 0
        if not horizontal:
            if left_side:
                outside[0] = min(outside[0], -reach)
            if right_side:
                outside[2] = max(outside[2], w + reach)
        else:
            if left_side:
                outside[1] = min(outside[1], -reach)
            if right_side:
                outside[3] = max(outside[3], h + reach)
    return hr + [rl, rt, rr, rb, ruler_left, ruler_right, base, mul, shadow] + outside


def main():
    with open(sys.argv[1], newline='') as src, open(sys.argv[2], 'w', newline='') as dst:
        out = csv.writer(dst)
        for row in csv.reader(src):
            v = [float(x) for x in row[1:]]
            result = geometry(int(v[0]), int(v[1]), bool(v[2]), int(v[3]), v[4], bool(v[5]), int(v[6]), v[7],
                              v[8], v[9], bool(v[10]), bool(v[11]), int(v[12]), v[13], v[14], int(v[15]), int(v[16]), int(v[17]))
            out.writerow([row[0]] + ['%.6f' % x for x in result])


main()
