#!/usr/bin/env python3
"""Writes disp_metrics_table.csv: display scaling worked out from the formulas. Scalings and the
constant just below 0.5 are single-precision values; products and differences of them are taken
exactly (in double), so that a scaled length of exactly n stays n. Run by hand:
python3 disp_metrics_table.py"""
import csv
import os
import struct


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def rnd(x):
    return round(x)  # ties to even


JUST_BELOW_HALF = f32(0.49999997)
STEPS = [96, 120, 144, 168, 192, 240, 288, 336, 384]


def round_down(v):
    return rnd(v - JUST_BELOW_HALF)


def set_pixel_size(v):
    ri = round_down(v)
    half_ri = max(round_down(v * 0.55), 1)
    return ri, half_ri, v, max(f32(v * 0.5), 1.0)


def set_ppi(value, true_value, flags):
    value = min(max(value, 96), 384)
    s = f32(value / 96)
    s = f32(rnd(f32(s * 4)) * 0.25) if s < 2 else f32(rnd(f32(s * 2)) * 0.5)
    ppi = rnd(f32(s * 96))
    div = f32(1 / s)
    true_scaling = f32(true_value / 96)
    if ppi == 96:
        hair = set_pixel_size(1.0)
    elif flags & 1:
        hair = set_pixel_size(s)
    else:
        hair = set_pixel_size(max(f32(s * 0.5), 1.0))
    one = round_down(s)
    move = round_down(2 * true_scaling)
    return [ppi, s, div, true_value, true_scaling, *hair, one, move]


def step_index(ppi):
    index = 0
    for i, step in enumerate(STEPS, 1):
        if step <= ppi:
            index = i
    return index


def nearest_step(ppi):
    best = 1
    for i, step in enumerate(STEPS, 1):
        if abs(step - ppi) < abs(STEPS[best - 1] - ppi):
            best = i
    return best


def apply(height, screen, raw, main, popups, toolbars, rounded, true_value):
    if main < 96:
        main = max(screen, 96)
    if popups < 96:
        popups = main
    if toolbars < 96:
        toolbars = main
    limit = height * 96 // 512
    warned = int(max(main, popups, toolbars) > limit)
    if warned:
        main, popups, toolbars = (min(v, limit) for v in (main, popups, toolbars))
    if rounded < 96:
        rounded = main
    rounded = (rounded + 48) // 96 * 96
    if true_value < 96:
        true_value = raw if raw > 0 else main
    ppis = [set_ppi(v, true_value, 1)[0] for v in (main, popups, toolbars, rounded)]
    return [*ppis, true_value, warned]


def fmt(row):
    return [repr(v) if isinstance(v, float) else v for v in row]


def main():
    rows = [['# Made by disp_metrics_table.py from the scaling rules; run it again instead of editing.'],
            ['# setppi', 'flags', 'value', 'true', 'ppi', 'scaling', 'divscaling', 'trueppi', 'truescaling',
             'pixelri', 'halfri', 'pixel', 'half', 'onepixel', 'movethreshold']]
    values = sorted(set(STEPS + [0, 95, 110, 132, 200, 230, 300, 1000]))
    for flags in (0, 1):
        for v in values:
            rows.append(['setppi', flags, v, v, *fmt(set_ppi(v, v, flags))])
    rows.append(['setppi', 1, 144, 110, *fmt(set_ppi(144, 110, 1))])

    rows.append(['# scale', 'ppi', 'v', 'scaled'])
    for ppi in (120, 144):
        for v in (0, 1, 2, 3, 10, 13, 0.8, 0.79, 7.2, -3):
            rows.append(['scale', ppi, repr(float(v)), round_down(f32(v) * set_ppi(ppi, ppi, 1)[1])])

    rows.append(['# step', 'ppi', 'index', 'nearest'])
    for ppi in (-5, 0, 95, 96, 107, 108, 119, 120, 130, 132, 133, 216, 383, 384, 1000):
        rows.append(['step', ppi, step_index(ppi), nearest_step(ppi)])

    rows.append(['# apply', 'height', 'screen', 'raw', 'main', 'popups', 'toolbars', 'rounded', 'true',
                 'mainppi', 'popupsppi', 'toolbarsppi', 'roundedppi', 'trueppi', 'warned'])
    for case in ((1080, 96, 0, 240, 0, 0, 0, 0), (1080, 96, 0, 144, 0, 0, 0, 0), (1080, 96, 0, 0, 0, 0, 0, 0),
                 (1080, 144, 0, 0, 120, 300, 0, 0), (1080, 96, 110, 144, 0, 0, 0, 0),
                 (2160, 96, 0, 192, 288, 96, 240, 130), (1080, 96, 0, 120, 0, 0, 100, 0)):
        rows.append(['apply', *case, *apply(*case)])

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'disp_metrics_table.csv')
    with open(path, 'w', newline='') as f:
        csv.writer(f, lineterminator='\n').writerows(rows)


if __name__ == '__main__':
    main()
