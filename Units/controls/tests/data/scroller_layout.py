#!/usr/bin/env python3
"""Lays out one scroll bar from its rules alone: the arrow buttons, the zone the knob moves in,
the knob's length, its place for the position and the area where it takes the mouse.
Run by the scroller tests: python3 scroller_layout.py cases.json out.txt

Each case gives its name, the display's PPI, the orientation ("h" or "v"), the client width and
height, the option names, the range, page size, position, selection length, arrow width, the
measured width of the widest number (for nbShowNumber), the input device type, and what the
owner's knob-width handler adds (null: no handler). One line a case:
  NAME arrows none | arrows hidden aw N | arrows L T W H / L T W H aw N
       zone LEFT WIDTH knob shown|hidden L T W H gap N dot N hot L T R B
"""
import json
import struct
import sys

JUST_BELOW_HALF = struct.unpack('f', struct.pack('f', 0.49999997))[0]


def round_down(v):
    return round(v - JUST_BELOW_HALF)


def metrics(ppi):
    s = ppi / 96
    s = round(s * 4) * 0.25 if s < 2 else round(s * 2) * 0.5
    s = struct.unpack('f', struct.pack('f', s))[0]
    px = 1 if ppi == 96 else round_down(s)
    return (lambda v: round_down(v * s)), px


def lay_out(c):
    scaled, px = metrics(c['ppi'])
    opts = set(c['options'])
    vertical = c['orientation'] == 'v'
    a, t = (c['height'], c['width']) if vertical else (c['width'], c['height'])
    lo, hi = c['min'], c['max']
    pos, sel = c['position'], c['sel_length']
    aw = c['arrows_width']
    pages = 'nbPages' in opts
    select = 'nbCanSelect' in opts

    # The arrows and the zone.
    dot = 0
    d = 0
    if pages:
        dot = t
        count = round(hi / c['page_size']) + 1 if c['page_size'] > 0 else 1
        d = count * dot
        aw = max(int((a - d) / 2), 0)
    if 'nbArrowsOnly' in opts:
        aw = (a + px) // 2
    zone_left = px
    if 'nbHideArrows' in opts:
        arrows = 'arrows none'
    else:
        shown = select or a >= 2 * aw - px
        if shown:
            first = (0, 0, t, aw) if vertical else (0, 0, aw, t)
            last = (0, a - aw, t, aw) if vertical else (a - aw, 0, aw, t)
            arrows = 'arrows %d %d %d %d / %d %d %d %d aw %d' % (first + last + (aw,))
            zone_left = aw
        else:
            arrows = 'arrows hidden aw %d' % aw
    zone = d if pages else a - 2 * zone_left

    def to_screen(v):
        if hi == lo:
            return zone_left
        return round((zone - gap) / (hi - lo) * (v - lo)) + zone_left

    # The knob's length.
    p2 = 2 * px
    if select:
        gap = 0
        shown = True
        s = min(to_screen(pos), zone_left + zone - 3 * px)
        e = to_screen(min(hi, pos + sel))
        w = max(e - s, 3 * px) + p2
    else:
        if pages:
            w, limit = dot, 0
        else:
            if 'nb1To1KnobWidth' in opts:
                w = p2 + zone - round(hi - lo)
            else:
                w = round((zone + p2) / (hi - lo + 1))
            limit = max(min(scaled(22), round((zone + p2) * 2 / 3)), scaled(11))
            if 'nbShowNumber' in opts:
                w = max(w, scaled(c['number_width'] + 16))
            else:
                w = max(w, limit)
            if c['handler_adds'] is not None:
                w += c['handler_adds']
            w = min(w, zone + p2)
            if 'nbSnapKnobWidth' in opts:
                step = scaled(3)
                w = step * ((w + p2) // step) - p2
        gap = w - p2
        shown = zone > limit
        s = to_screen(pos)
    s -= px

    margin = 0
    if select:
        margin = scaled(24 if c['input_device'] == 2 else 2)
    if vertical:
        knob = (0, s, t, w)
        hot = (0, -margin, t, w + margin)
    else:
        knob = (s, 0, w, t)
        hot = (-margin, 0, w + margin, t)
    return '%s %s zone %d %d knob %s %d %d %d %d gap %d dot %d hot %d %d %d %d' % (
        (c['name'], arrows, zone_left, zone, 'shown' if shown else 'hidden') + knob + (gap, dot) + hot)


def main():
    with open(sys.argv[1]) as f:
        cases = json.load(f)
    with open(sys.argv[2], 'w') as out:
        for c in cases:
            out.write(lay_out(c) + '\n')


if __name__ == '__main__':
    main()
