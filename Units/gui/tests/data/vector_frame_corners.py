#!/usr/bin/env python3
"""Writes the corner geometry of button frames, worked out from the corner table on its own, for
a few rectangles, pixel densities and corner sets, as CSV to the file named by the first argument.
Lengths are single-precision values (each step rounded to float32); rounding is ties to even.
Run by the frame tests: python3 vector_frame_corners.py out.csv

Each row: left, top, right, bottom, ppi, the four corner styles, then the path's
rectangle, the four corners' width, height, roundness and path corner style, then the rectangle
after the content inset."""
import csv
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


JUST_BELOW_HALF = f32(0.49999997)

# Path corner styles.
FC_NONE, FC_ROUNDED, FC_ARROWH, FC_ARROWV, FC_ARROWH2, FC_ARROWV2 = 0, 1, 2, 3, 4, 5
FC_ARROWH4, FC_ARROWV4, FC_ARROWH5, FC_ARROWV5, FC_PAD, FC_PAD2 = 8, 9, 10, 11, 12, 13

NAMES = ['Square', 'Rounded_Light', 'Rounded_Medium', 'Rounded_Full', 'Rounded_Full_MoreRoom',
         'Rounded_Full_H', 'Rounded_Full_V', 'Rounded_Rel_Light', 'Balloon_Light', 'Balloon_Medium',
         'Balloon_Full', 'CRT', 'Pad_Soft', 'Pad_Light', 'Pad_Medium', 'Pad_Full', 'Pad_Cut', 'Bulge_H',
         'Bulge_V', 'Drop_H', 'Drop_V', 'Bean', 'Bean_H', 'Bean_V', 'Bean_Alt_H', 'Cushion_Light_H',
         'Cushion_Medium_H', 'Drop_In_H', 'Arrow_In_H', 'Arrow_In_V', 'Arrow_Out_H', 'Arrow_Out_V',
         'Skew_H', 'Skew_V', 'AltSkew_H', 'AltSkew_V', 'SharpSkew_H', 'SharpSkew_V']
S = {name: i for i, name in enumerate(NAMES)}


def scaling(ppi):
    s = f32(ppi / 96)
    return f32(round(s * 4) * 0.25) if s < 2 else f32(round(s * 2) * 0.5)


def scale_pixels(v, p):
    return round(v * p - JUST_BELOW_HALF)


def corner(style, rect, hw, hh, p):
    """Width, height, roundness and path style of one corner; rect is the rectangle so far."""
    m = min(hw, hh)
    height = f32(rect[3] - rect[1])
    width = f32(rect[2] - rect[0])
    pad = f32(m - scale_pixels(1, p))
    two_hh3, two_hw3 = f32(f32(2 * hh) / 3), f32(f32(2 * hw) / 3)
    name = NAMES[style]
    table = {
        'Square': (0, 0, 1, FC_NONE),
        'Rounded_Light': (f32(p / 3), f32(p / 3), 1, FC_ROUNDED),
        'Rounded_Medium': (f32(3.5 * p), f32(3.5 * p), 1, FC_ROUNDED),
        'Rounded_Full': (m, m, 1, FC_ROUNDED),
        'Rounded_Full_MoreRoom': (m, m, 1, FC_ROUNDED),
        'Rounded_Full_H': (hh, hh, 1, FC_ROUNDED),
        'Rounded_Full_V': (hw, hw, 1, FC_ROUNDED),
        'Rounded_Rel_Light': (f32(m / 16), f32(m / 16), 1, FC_ROUNDED),
        'Balloon_Light': (f32(m / 3), f32(m / 3), 0, FC_ROUNDED),
        'Balloon_Medium': (f32(f32(2 * m) / 3), f32(f32(2 * m) / 3), 0, FC_ROUNDED),
        'Balloon_Full': (hw, hh, 0.5, FC_ROUNDED),
        'CRT': (hw, hh, 0, FC_ROUNDED),
        'Pad_Soft': (pad, pad, 0.92, FC_PAD),
        'Pad_Light': (pad, pad, 0.92, FC_PAD2),
        'Pad_Medium': (pad, pad, 0.84, FC_PAD2),
        'Pad_Full': (pad, pad, 0.76, FC_PAD2),
        'Pad_Cut': (f32(0.4 * m), f32(0.4 * m), 1 / 3, FC_PAD),
        'Bulge_H': (scale_pixels(4, p), m, 2 / 3, FC_ROUNDED),
        'Bulge_V': (m, scale_pixels(4, p), 2 / 3, FC_ROUNDED),
        'Drop_H': (min(two_hh3, hw), hh, 1, FC_ROUNDED),
        'Drop_V': (hw, min(two_hw3, hh), 1, FC_ROUNDED),
        'Bean': (hw, hh, 0.15, FC_ROUNDED),
        'Bean_H': (min(two_hh3, hw), hh, 0.15, FC_ROUNDED),
        'Bean_V': (hw, min(two_hw3, hh), 0.15, FC_ROUNDED),
        'Bean_Alt_H': (min(f32(11 * p), m), min(f32(11 * p), hh), 0.15, FC_ROUNDED),
        'Cushion_Light_H': (min(f32(0.4 * hh), hw), hh, 0, FC_ROUNDED),
        'Cushion_Medium_H': (min(f32(0.5 * hh), hw), hh, 0.1, FC_ROUNDED),
        'Drop_In_H': (-min(two_hh3, hw), hh, 1, FC_ROUNDED),
        'Arrow_In_H': (f32(round(f32(-0.3709171875 * hh)) + 0.15), hh, 0.45, FC_ARROWH2),
        'Arrow_In_V': (hw, f32(round(f32(-0.3709171875 * hw)) + 0.15), 0.45, FC_ARROWV2),
        'Arrow_Out_H': (round(f32(0.8242604166666667 * hh)), hh, 0.225, FC_ARROWH),
        'Arrow_Out_V': (hw, round(f32(0.8242604166666667 * hw)), 0.225, FC_ARROWV),
        'Skew_H': (f32(0.6590990257655001 * height), height, 0.3, FC_ARROWH4),
        'Skew_V': (width, f32(0.6590990257655001 * width), 0.3, FC_ARROWV4),
        'AltSkew_H': (f32(0.712132034354 * height), height, 0.3, FC_ARROWH5),
        'AltSkew_V': (width, f32(0.712132034354 * width), 0.3, FC_ARROWV5),
        'SharpSkew_H': (f32(0.5 * height), height, 1, FC_NONE),
        'SharpSkew_V': (width, f32(0.5 * width), 1, FC_NONE),
    }
    return table[name]


def frame_specs(rect, corners, p):
    hw, hh = f32((rect[2] - rect[0]) * 0.5), f32((rect[3] - rect[1]) * 0.5)
    r = list(rect)
    out = []
    for i, style in enumerate(corners):
        w, h, q, k = corner(style, r, hw, hh, p)
        out.append((w, h, q, k))
        left, top = i in (0, 3), i in (0, 1)
        if NAMES[style] in ('Drop_In_H', 'Arrow_In_H'):
            if left:
                r[0] = max(r[0], f32(rect[0] - w))
            else:
                r[2] = min(r[2], f32(rect[2] + w))
        elif NAMES[style] == 'Arrow_In_V':
            if top:
                r[1] = max(r[1], f32(rect[1] - h))
            else:
                r[3] = min(r[3], f32(rect[3] + h))
    return r, out


def inset(rect, corners):
    hw, hh = f32((rect[2] - rect[0]) * 0.5), f32((rect[3] - rect[1]) * 0.5)
    m = min(hw, hh)
    height, width = f32(rect[3] - rect[1]), f32(rect[2] - rect[0])
    xs, ys = [], []
    for style in corners:
        n = NAMES[style]
        x = y = 0
        if n == 'Rounded_Full':
            x = y = f32(m / 4)
        elif n == 'Rounded_Full_MoreRoom':
            x = y = f32(m / 10)
        elif n in ('Rounded_Full_H', 'Arrow_Out_H'):
            x = f32(hh / 4)
        elif n == 'Drop_H':
            x = f32(f32(f32(2 * m) / 3) / 4)
        elif n in ('Rounded_Full_V', 'Arrow_Out_V'):
            y = f32(hw / 3)
        elif n == 'Drop_V':
            y = f32(f32(f32(2 * m) / 3) / 4)
        elif n == 'Drop_In_H':
            x = f32(f32(2 * m) / 3)
        elif n == 'Arrow_In_H':
            x = round(f32(0.3709171875 * hh))
        elif n == 'Arrow_In_V':
            y = round(f32(0.3709171875 * hw))
        elif n in ('Skew_H', 'AltSkew_H', 'SharpSkew_H'):
            x = f32(0.3 * height)
        elif n in ('Skew_V', 'AltSkew_V', 'SharpSkew_V'):
            y = f32(0.3 * width)
        xs.append(x)
        ys.append(y)
    tiny = 1 / 65536
    return [f32(rect[0] + f32(max(xs[0], xs[3]) + tiny)), f32(rect[1] + f32(max(ys[0], ys[1]) + tiny)),
            f32(rect[2] - f32(max(xs[1], xs[2]) + tiny)), f32(rect[3] - f32(max(ys[2], ys[3]) + tiny))]


RECTS = [(0, 0, 40, 20), (2.5, 1, 62.5, 21), (0, 0, 16, 50), (-3, 4, 97, 30.5)]
PPIS = [96, 144, 192]
MIXED = [
    ('Square', 'Arrow_In_H', 'Arrow_In_H', 'Square'),
    ('Drop_In_H', 'Arrow_In_V', 'Skew_H', 'Arrow_In_V'),
    ('Skew_V', 'Arrow_In_H', 'Rounded_Full', 'Drop_In_H'),
    ('Bean', 'Bean_Alt_H', 'Arrow_Out_H', 'Pad_Cut'),
]


def main():
    sets = [(s, s, s, s) for s in range(len(NAMES))] + [tuple(S[n] for n in m) for m in MIXED]
    with open(sys.argv[1], 'w', newline='') as f:
        out = csv.writer(f)
        for rect in RECTS:
            rect = tuple(f32(v) for v in rect)
            for ppi in PPIS:
                p = scaling(ppi)
                for corners in sets:
                    r, c = frame_specs(rect, corners, p)
                    row = list(rect) + [ppi] + list(corners) + r
                    for w, h, q, k in c:
                        row += [w, h, q, k]
                    row += inset(rect, corners)
                    out.writerow([repr(float(v)) if isinstance(v, float) else v for v in row])


main()
