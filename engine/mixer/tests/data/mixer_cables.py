#!/usr/bin/env python3
# Writes mixer_cables.csv: the routing cables of a few routings, worked out here on their own
# from the cable rules. Rows: "case" (the measures and the current strip), "send" (a track the
# current one sends to: its panel and knob centre), "cable" (a panel's cable in drawing order:
# its destination and its ten values). Run: python3 mixer_cables.py > mixer_cables.csv
import math

def cables(c):
    S = lambda x: math.floor(x * c['scale'])
    sw = c['strip_width']
    w = max(1.075 * c['scale'], 1.4) * (1.15 if c['wide'] else 1.0)
    cur = c['current']
    sends = {h: (p, x) for h, p, x in c['sends']}
    cur_panel = c['current_panel']
    yc = round(c['send_top'] + c['send_height'] / 2) + S(10) + w / 2 - c['box_top']
    yh = c['send_top'] + 2 / 3 * c['send_height'] - c['box_top']

    def ease(dx):
        reach = 2.5 * sw
        return dx if abs(dx) >= reach else math.copysign(dx * dx / reach, dx)

    def cable(x0, y0, x3, y3, bottom, sag, h):
        d = ease(x3 - x0)
        ym = y0 + (bottom - y0 + 0.3) * sag
        return (h, [x0, y0, x0 + 2 / 3 * d, ym, x3, ym, x3, y3, d, S(20)])

    order = list(range(0, cur)) + list(range(103, cur, -1))
    other = [h for h in order if h in sends and sends[h][0] != cur_panel]
    same = [h for h in order if h in sends and sends[h][0] == cur_panel]
    o = w / 2 + 1 if other and same else w / 2
    out = {0: [], 1: [], 2: []}
    for same_pass, hs in ((False, other), (True, same)):
        right = lambda h: h > cur if same_pass else sends[h][0] > cur_panel
        n = {d: sum(1 for h in hs if right(h) == d) for d in (False, True)}
        k = {False: 0, True: 0}
        for h in hs:
            r = right(h)
            k[r] += 1
            sign = 1 if r else -1
            x0 = c['current_x'] + sign * o
            panel, xh = sends[h]
            if same_pass:
                bottom = c['box_heights'][cur_panel] - S(4)
                sag = (k[r] / n[r] * 0.8 + 0.2) * math.sqrt(2)
                out[cur_panel].append(cable(x0, yc, xh, yh, bottom, sag, h))
            else:
                bottom = c['box_heights'][cur_panel]
                x3 = x0 + sign * (n[r] - k[r] + 1) * 0.19 * sw
                out[cur_panel].append(cable(x0, yc, x3, bottom, bottom, 2 / 3, h))
                bottom_h = c['box_heights'][panel]
                out[panel].append(cable(xh, yh, xh - sign * sw / 3, bottom_h, bottom_h, 2 / 3, h))
    return out

def knob(h, sw, scroll=0):
    return 40 + h * sw + sw / 2 + scroll

CASES = [
    # Both directions in one panel, near (eased) and far.
    dict(scale=1.0, strip_width=42, send_top=300, send_height=19, wide=False, box_top=312,
         box_heights=[200, 200, 200], current=10, current_panel=1,
         sends=[(h, 1, knob(h, 42)) for h in (3, 9, 11, 40)]),
    # Both other panels and the own one: start offsets of two passes, ranks and counts.
    dict(scale=1.5, strip_width=72, send_top=420, send_height=40, wide=True, box_top=446,
         box_heights=[180, 170, 160], current=30, current_panel=1,
         sends=[(2, 0, knob(2, 72)), (5, 0, knob(5, 72)), (80, 2, knob(0, 72)), (90, 2, knob(1, 72)),
                (20, 1, knob(20, 72, 300)), (50, 1, knob(50, 72, 300))]),
    # From a side panel to the middle only.
    dict(scale=2.0, strip_width=84, send_top=500, send_height=38, wide=False, box_top=525,
         box_heights=[300, 300, 300], current=1, current_panel=0,
         sends=[(0, 1, knob(0, 84)), (60, 1, knob(60, 84, 1200))]),
]

def fmt(v):
    return repr(float(v))

print('kind,case,a,b,c,d,e,f,g,h,i,j,k,l,m')
for i, c in enumerate(CASES):
    current_x = 40 + c['current'] * c['strip_width'] + c['strip_width'] / 2 + 7
    c['current_x'] = current_x
    print(','.join(['case', str(i), fmt(c['scale']), str(c['strip_width']), str(c['send_top']),
                    str(c['send_height']), str(int(c['wide'])), str(c['box_top'])] +
                   [str(b) for b in c['box_heights']] + [str(c['current']), str(c['current_panel']), fmt(current_x)]))
    for h, p, x in c['sends']:
        print(','.join(['send', str(i), str(h), str(p), fmt(x)]))
    for panel, cs in cables(c).items():
        for h, pts in cs:
            print(','.join(['cable', str(i), str(panel), str(h)] + [fmt(v) for v in pts]))
