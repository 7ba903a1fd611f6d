#!/usr/bin/env python3
"""Independent computation of the picker's tile layout from its written rules.

Arguments: client width, client height, scaling, both lists (0/1), index of the current
category tile. Standard input: one tile a line, tab separated: type, width, height, item break
(0/1), title, category lines joined by "|". Output: one line a tile: visible (0/1), centre x,
centre y.
"""
import sys

GEN_BLOCK = {0, -1, -1010, 200, -201}
EFF_BLOCK = {1, -2, -1011, 100, -101}


def block(t):
    return 0 if t in GEN_BLOCK else 1 if t in EFF_BLOCK else -1


def main():
    cw, ch, s, both, cur = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), sys.argv[4] == "1", int(sys.argv[5])
    tiles = []
    for line in sys.stdin:
        f = line.rstrip("\n").split("\t")
        tiles.append(dict(t=int(f[0]), w=int(f[1]), h=int(f[2]), brk=f[3] == "1", title=f[4],
                          cats=f[5].split("|") if f[5] else [], x=0.0, y=0.0, vis=True))
    left, right = 32 * s, cw - 32 * s
    top, bottom = 56 * s, ch - 96 * s
    half = (right - left - 80 * s) / 2
    halves = [(left, left + half), (right - half, right)]
    whole = (left, right)
    gap = 8 * s

    # Category tiles: one row per block at the top of the area.
    cats = [t for t in tiles if t["t"] < 0]
    cat_h = max([t["h"] for t in cats] or [0])
    rows = {0: [], 1: []}
    for t in cats:
        t["y"] = top + cat_h / 2
        if t["t"] == -1000 and both:
            t["x"] = cw / 2
        elif t["t"] == -1011 or (t["t"] == -1010 and not both):
            t["x"] = right - t["w"] / 2
        elif t["t"] == -1010:
            t["x"] = left + t["w"] / 2
        else:
            rows[max(0, block(t["t"]))].append(t)
    for b, row in rows.items():
        if not row:
            continue
        l, r = halves[b] if both else whole
        width = sum(t["w"] for t in row) + gap * (len(row) - 1)
        x = (l + r - width) / 2
        for t in row:
            t["x"] = x + t["w"] / 2
            x += t["w"] + gap

    current = tiles[cur]
    side_by_side = current["t"] == -1000 and both
    for b in (0, 1):
        shown = []
        for t in tiles:
            if t["t"] < 0 or block(t["t"]) != b:
                continue
            if current["t"] == -1000:
                t["vis"] = True
            else:
                t["vis"] = block(current["t"]) == b and any(
                    c.upper().startswith(current["title"].upper()) for c in t["cats"])
            if t["vis"]:
                shown.append(t)
        if not shown:
            continue
        l, r = halves[b] if side_by_side else whole
        # Rows: break at the right edge or before a tile marked to start one.
        lines = []
        for t in shown:
            if not lines or t["brk"]:
                lines.append([t])
                continue
            used = sum(u["w"] for u in lines[-1]) + gap * len(lines[-1])
            if l + used + t["w"] > r:
                lines.append([t])
            else:
                lines[-1].append(t)
        for line in lines:
            widths = sum(t["w"] for t in line)
            if len(line) == 1:
                t = line[0]
                if len(lines) == 1:
                    t["x"] = (l + r) / 2
                elif t["t"] == 0:
                    t["x"] = r - t["w"] / 2
                else:
                    t["x"] = l + t["w"] / 2
                continue
            extra = max(0.0, (r - l) - widths - gap * (len(line) - 1)) / (len(line) - 1)
            if len(lines) == 1:
                extra = min(extra, 32 * s)
                start = (l + r - (widths + (gap + extra) * (len(line) - 1))) / 2
            else:
                start = l
            x = start
            for t in line:
                t["x"] = x + t["w"] / 2
                x += t["w"] + gap + extra
        items_top = top + cat_h + 16 * s
        heights = [max(t["h"] for t in line) for line in lines]
        spare = bottom - items_top - sum(heights)
        row_gap = min(16 * s, max(0.0, spare / (len(lines) - 1))) if len(lines) > 1 else 0.0
        y = items_top + max(0.0, (spare - row_gap * (len(lines) - 1)) / 2)
        for line, h in zip(lines, heights):
            for t in line:
                t["y"] = y + h / 2
            y += h + row_gap

    for t in tiles:
        print(1 if t["vis"] else 0, "%.3f" % t["x"], "%.3f" % t["y"])


main()
