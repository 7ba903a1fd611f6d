#!/usr/bin/env python3
"""Expected results of the form geometry, worked out here on their own from the rules:
wallpaper cells, window size clipping with snapping, position limits and the border hit test.

Writes one row per line: a kind, then the inputs, then the expected numbers.
    cells  BW BH L T R B cx cy CW CH ClipR ClipB  n  (x y w h dx dy) * n
    size   side l t r b  minW minH maxW maxH stepX stepY capX capY ncl nct ncr ncb
           snap buffer  areaL areaT areaR areaB  n (oL oT oR oB) * n  ->  l t r b
    pos    child X Y W  rl rt rr rb  ->  X Y
    hit    x y W H ncl nct ncr ncb minW minH maxW maxH  ->  code
Usage: wp_form_tables.py OUT.txt
"""
import random
import sys

FAR = 0x3FFFFFFF


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def tmod(a, b):
    return a - b * tdiv(a, b)


# Wallpaper cells ---------------------------------------------------------------------------

def cells(bw, bh, L, T, R, B, cx, cy, cw, ch, clip_r, clip_b):
    end_x, end_y = min(cw, clip_r), min(ch, clip_b)
    if end_x <= 0 or end_y <= 0 or bw <= 0 or bh <= 0:
        return []
    first_w = min(cw, bw + cx) - R
    first_h = min(ch, bh + cy) - B
    if bw - L - R < 1 or bh - T - B < 1 or first_w < 1 or first_h < 1:
        # drawn once at its origin (cx, cy), cut to the control
        dx, dy = max(cx, 0), max(cy, 0)
        x, y = dx - cx, dy - cy
        w, h = min(bw - x, cw - dx), min(bh - y, ch - dy)
        return [(x, y, w, h, dx, dy)] if w > 0 and h > 0 else []
    out = []
    y, h, dest_y = -cy, first_h, 0
    while dest_y < end_y:
        x, w, dest_x = -cx, first_w, 0
        while dest_x < end_x:
            out.append((x, y, w, h, dest_x, dest_y))
            dest_x += w
            if dest_x < cw - R:
                x, w = L, min(cw - R - dest_x, bw - R - L)
            else:
                x, w = bw - R, R
        dest_y += h
        if dest_y < ch - B:
            y, h = T, min(ch - B - dest_y, bh - B - T)
        else:
            y, h = bh - B, B
    return out


# Size rules ------------------------------------------------------------------------------

LEFT, TOP, RIGHT, BOTTOM = {1, 4, 7}, {3, 4, 5}, {2, 5, 8}, {6, 7, 8}


def snap_rect(s, c, o, dx, dy):
    """s is shifted whole; c is the unsnapped rectangle; returns s, dx, dy."""
    zone = (o[0] - dx, o[1] - dy, o[2] + dx, o[3] + dy)
    if not (c[0] < zone[2] and zone[0] < c[2] and c[1] < zone[3] and zone[1] < c[3]):
        return s, dx, dy

    def shift(s, ddx, ddy):
        return (s[0] + ddx, s[1] + ddy, s[2] + ddx, s[3] + ddy)

    done = False
    if abs(c[0] - o[2]) < dx:
        dx = abs(c[0] - o[2]); s = shift(s, o[2] - s[0], 0); done = True
    if abs(c[2] - o[0]) < dx:
        dx = abs(c[2] - o[0]); s = shift(s, o[0] - s[2], 0); done = True
    if done:
        if abs(c[1] - o[1]) < dy:
            dy = abs(c[1] - o[1]); s = shift(s, 0, o[1] - s[1])
        if abs(c[3] - o[3]) < dy:
            dy = abs(c[3] - o[3]); s = shift(s, 0, o[3] - s[3])
    done = False
    if abs(c[1] - o[3]) < dy:
        dy = abs(c[1] - o[3]); s = shift(s, 0, o[3] - s[1]); done = True
    if abs(c[3] - o[1]) < dy:
        dy = abs(c[3] - o[1]); s = shift(s, 0, o[1] - s[3]); done = True
    if done:
        if abs(c[0] - o[0]) < dx:
            dx = abs(c[0] - o[0]); s = shift(s, o[0] - s[0], 0)
        if abs(c[2] - o[2]) < dx:
            dx = abs(c[2] - o[2]); s = shift(s, o[2] - s[2], 0)
    return s, dx, dy


def clip_size(side, rect, lim, snap, buffer, area, others):
    l, t, r, b = rect
    minw, minh, maxw, maxh, stx, sty, capx, capy, ncl, nct, ncr, ncb = lim
    bw, bh = ncl + ncr, nct + ncb
    if side:
        w, h = r - l, b - t
        if not (minw == maxw and minh == maxh):
            w = min(bw + maxw, max(w, bw + capx))
            h = min(bh + maxh, max(h, bh + capy))
        if side in LEFT: l = r - w
        else: r = l + w
        if side in TOP: t = b - h
        else: b = t + h
    if snap:
        s = [l, t, r, b]
        if side:
            if side not in LEFT: s[0] = -FAR
            if side not in TOP: s[1] = -FAR
            if side not in RIGHT: s[2] = FAR
            if side not in BOTTOM: s[3] = FAR
        s = tuple(s)
        c = s
        dx = dy = buffer
        al, at, ar, ab = area
        for o in list(others) + [(-FAR, at, al, ab), (al, -FAR, ar, at), (ar, at, FAR, ab), (al, ab, ar, FAR)]:
            s, dx, dy = snap_rect(s, c, o, dx, dy)
        if side == 0:
            l, t, r, b = s
        else:
            if stx <= 1:
                if side in LEFT: l = s[0]
                if side in RIGHT: r = s[2]
            if sty <= 1:
                if side in TOP: t = s[1]
                if side in BOTTOM: b = s[3]
    if side:
        stx, sty = max(stx, 1), max(sty, 1)
        a = b - t
        c = bh
        e = c + capy
        collapsed = True
        if a >= e + tdiv(minh - capy, 2):
            collapsed = False
            c += minh
            f = a + sty // 2 - c
            f -= tmod(f, sty)
            e = c if f < 0 else c + f
        if side not in (1, 2):
            if side in BOTTOM: b = t + e
            else: t = b - e
        if collapsed:
            hh = bw + capx
        else:
            hh = bw + minw
            g = (r - l) + stx // 2 - hh
            g -= tmod(g, stx)
            hh += max(g, 0)
        if side in LEFT: l = r - hh
        else: r = l + hh
    return (l, t, r, b)


# Positions and hit test --------------------------------------------------------------------

def clip_pos(child, x, y, w, rect):
    if child:
        return min(rect[2] - 32, max(x, 32 - w)), min(rect[3] - 16, max(y, -16))
    return min(rect[2] - 32, max(x, rect[0] - w + 32)), min(rect[3] - 16, max(y, rect[1] - 16))


HTCLIENT, HTLEFT, HTRIGHT, HTTOP, HTBOTTOM = 1, 10, 11, 12, 15


def hit(x, y, W, H, ncl, nct, ncr, ncb, minw, minh, maxw, maxh):
    if minh == maxh:
        res = HTCLIENT
    elif y < nct:
        res = HTTOP
    elif y >= H - ncb:
        res = HTBOTTOM
    else:
        res = HTCLIENT
    if minw == maxw:
        return res
    if res in (HTTOP, HTBOTTOM):
        k = min(W // 3, 13) - ncl
        if x < ncl + k:
            res += 1
        elif x >= W - ncr - k:
            res += 2
        return res
    if x < ncl:
        res = HTLEFT
    elif x >= W - ncr:
        res = HTRIGHT
    k = min(H // 3, 13) - nct
    if res == HTCLIENT or minh == maxh:
        return res
    if y < nct + k:
        res += 3
    elif y >= H - ncb - k:
        res += 6
    return res


def main():
    rnd = random.Random(71)
    rows = []

    def cell_row(*a):
        cs = cells(*a)
        rows.append(["cells", *a, len(cs)] + [v for c in cs for v in c])

    cell_row(30, 20, 4, 3, 5, 2, 0, 0, 100, 50, 100, 50)    # wide: many middle repeats
    cell_row(30, 20, 4, 3, 5, 2, 0, 0, 12, 10, 12, 10)      # narrower than the middle part
    cell_row(30, 20, 4, 3, 5, 2, -2, -3, 70, 40, 70, 40)    # offset by a window border
    cell_row(30, 20, 4, 3, 5, 2, 0, 0, 100, 50, 33, 21)     # clipped on the right and bottom
    cell_row(30, 20, 4, 4, 4, 4, 0, 0, 64, 64, 64, 64)      # equal margins
    cell_row(8, 8, 4, 4, 4, 4, 0, 0, 50, 50, 50, 50)        # no middle part: once
    cell_row(30, 20, 4, 3, 5, 2, 0, 0, 4, 50, 4, 50)        # narrower than the right margin: once
    cell_row(30, 20, 4, 3, 5, 2, 0, 0, 0, 50, 0, 50)        # nothing to paint
    for _ in range(60):
        bw, bh = rnd.randint(1, 40), rnd.randint(1, 40)
        L, R = rnd.randint(0, 12), rnd.randint(0, 12)
        T, B = rnd.randint(0, 12), rnd.randint(0, 12)
        cx, cy = rnd.randint(-6, 3), rnd.randint(-6, 3)
        cw, ch = rnd.randint(0, 150), rnd.randint(0, 150)
        cell_row(bw, bh, L, T, R, B, cx, cy, cw, ch, rnd.randint(0, 160), rnd.randint(0, 160))

    area = (0, 0, 1920, 1040)
    others = [(500, 300, 800, 600), (1000, 100, 1300, 400)]

    def size_row(side, rect, lim, snap, others=others, area=area, buffer=8):
        got = clip_size(side, rect, lim, snap, buffer, area, others)
        rows.append(["size", side, *rect, *lim, int(snap), buffer, *area, len(others)]
                    + [v for o in others for v in o] + list(got))

    free = (0, 0, 8192, 8192, 1, 1, 0, 0, 0, 0, 0, 0)
    stepped = (100, 60, 8192, 8192, 16, 16, 100, 60, 0, 0, 0, 0)
    size_row(2, (0, 0, 123, 80), stepped, False)             # 123 -> 116
    size_row(2, (0, 0, 125, 80), stepped, False)             # 125 -> 132
    size_row(2, (495, 0, 620, 80), stepped, True)            # stepped width does not snap
    caption = (100, 60, 8192, 8192, 1, 1, 100, 20, 0, 0, 0, 0)
    size_row(6, (0, 0, 300, 39), caption, False)             # collapses to the caption size
    size_row(6, (0, 0, 300, 40), caption, False)             # stays open at the minimum
    size_row(3, (0, 0, 300, 39), caption, False)             # same from the top edge
    size_row(0, (805, 305, 1005, 505), free, True)           # moved beside a form
    size_row(0, (805, 305, 1005, 505), free, False)          # snapping off (Alt held)
    size_row(0, (-6, 1035, 194, 1235), free, True)           # onto the work-area edges
    size_row(2, (300, 320, 497, 500), free, True)            # right edge onto a form's left
    size_row(4, (803, 603, 1000, 900), free, True)           # top-left corner drag
    size_row(8, (0, 0, 9000, 9000), (10, 10, 8192, 8192, 1, 1, 10, 10, 2, 3, 2, 3), False)
    size_row(8, (0, 0, 50, 50), (100, 100, 100, 100, 1, 1, 100, 100, 0, 0, 0, 0), False)
    size_row(2, (0, 0, 123, 80), (100, 60, 8192, 8192, 0, 0, 100, 60, 0, 0, 0, 0), False)  # zero step
    for _ in range(300):
        side = rnd.randint(0, 8)
        l, t = rnd.randint(-50, 1900), rnd.randint(-50, 1000)
        rect = (l, t, l + rnd.randint(0, 700), t + rnd.randint(0, 700))
        minw, minh = rnd.randint(0, 200), rnd.randint(0, 200)
        capx, capy = rnd.randint(0, minw), rnd.randint(0, minh)
        lim = (minw, minh, minw + rnd.randint(0, 600), minh + rnd.randint(0, 600),
               rnd.choice([1, 1, 2, 8, 16]), rnd.choice([1, 1, 3, 16]), capx, capy,
               rnd.randint(0, 5), rnd.randint(0, 24), rnd.randint(0, 5), rnd.randint(0, 5))
        size_row(side, rect, lim, rnd.random() < 0.7)

    def pos_row(child, x, y, w, rect):
        rows.append(["pos", int(child), x, y, w, *rect, *clip_pos(child, x, y, w, rect)])

    pos_row(False, -5000, 100, 300, area)     # 32 pixels stay visible: -268
    pos_row(False, 5000, 5000, 300, area)
    pos_row(False, 100, -900, 300, (-1280, -200, 1920, 1040))
    pos_row(True, -5000, -5000, 120, (0, 0, 640, 480))
    pos_row(True, 700, 600, 120, (0, 0, 640, 480))
    for _ in range(40):
        rect = (rnd.randint(-2000, 0), rnd.randint(-1000, 0), rnd.randint(100, 4000), rnd.randint(100, 2000))
        pos_row(rnd.random() < 0.5, rnd.randint(-6000, 6000), rnd.randint(-3000, 3000), rnd.randint(0, 900), rect)

    def hit_row(x, y, W, H, nc, mm):
        rows.append(["hit", x, y, W, H, *nc, *mm, hit(x, y, W, H, *nc, *mm)])

    for x in range(30):
        for y in range(30):
            hit_row(x, y, 30, 30, (4, 4, 4, 4), (0, 0, 8192, 8192))      # corner zones of 10
    for x in range(0, 30, 3):
        for y in range(0, 30, 3):
            hit_row(x, y, 30, 30, (4, 4, 4, 4), (22, 22, 22, 22))        # fixed size: client
            hit_row(x, y, 30, 30, (4, 4, 4, 4), (22, 10, 22, 100))       # fixed width
            hit_row(x, y, 30, 30, (4, 4, 4, 4), (10, 22, 100, 22))       # fixed height
    for _ in range(300):
        W, H = rnd.randint(1, 120), rnd.randint(1, 120)
        nc = tuple(rnd.randint(0, 8) for _ in range(4))
        mm = rnd.choice([(0, 0, 8192, 8192), (5, 5, 5, 90), (5, 5, 90, 5), (5, 5, 5, 5)])
        hit_row(rnd.randint(0, W - 1), rnd.randint(0, H - 1), W, H, nc, mm)

    with open(sys.argv[1], "w") as f:
        for r in rows:
            f.write(" ".join(str(v) for v in r) + "\n")


if __name__ == "__main__":
    main()
