#!/usr/bin/python3
"""Writes RackLayoutGoldens.h: where the channel rack puts its columns and rows, computed from
the layout rules alone. Every length is designed at 96 PPI and scaled as floor(length x PPI / 96).
Run from this folder:
    /usr/bin/python3 rack_layout_goldens.py > RackLayoutGoldens.h
"""
import math

# The rows: F folded, R unfolded.
ROWS = "RFFFFFRR"


def layout(ppi, header_width, scroller_width, padding, pixel):
    def s(v):
        return math.floor(v * ppi / 96)

    def even(v):
        return v - v % 2

    cols = {}
    cols["mute"] = 0
    cols["pan"] = s(12) + s(4)
    cols["vol"] = cols["pan"] + even(s(16)) + pixel
    cols["track"] = cols["vol"] + even(s(22))
    cols["set"] = cols["track"]
    cols["select"] = cols["set"] + s(92)
    cols["grid"] = cols["select"] + s(16)
    left_width = cols["grid"] + padding + scroller_width
    margin = 1
    step, cell, steps = s(16), s(16), 16
    grid_width = steps * step + cell + 2 * margin - step

    row_h, btn_w, btn_h = s(30), s(84), s(20)
    limit = header_width - s(29)
    rects = []
    y, zip_x = 0, None
    for kind in ROWS:
        if kind == "F":
            x = cols["set"] if zip_x is None else zip_x
            if zip_x is not None and x + btn_w > limit:
                y += btn_h + s(3)
                x = cols["set"]
            rects.append(((x, y, x + btn_w, y + btn_h), None))
            zip_x = x + btn_w + s(10)
            continue
        if zip_x is not None:
            y += btn_h + s(3)
            zip_x = None
        top = y + (row_h - btn_h) // 2
        rects.append(((cols["set"], top, cols["set"] + btn_w, top + btn_h),
                      (cols["grid"], y, cols["grid"] + grid_width, y + row_h)))
        y += row_h
    if zip_x is not None:
        y += btn_h + s(3)

    beat = 4 * step
    min_width = left_width + max(beat, beat * math.ceil(128 / beat))
    max_width = max(min_width, left_width + min(steps, 4 * (64 // 4)) * step)
    return cols, left_width, grid_width, rects, y, min_width, max_width


def rect(r):
    return "{%d, %d, %d, %d}" % r if r else "{0, 0, 0, 0}"


print("#pragma once")
print("// Written by rack_layout_goldens.py; do not edit.")
print("#include <array>")
print("#include <cstdint>")
print()
print("#include \"platform/win/WinTypes.h\"")
print()
print("struct TRackLayoutGolden {")
print("    int32_t PPI, HeaderWidth, ScrollerWidth;")
print("    std::array<int32_t, 7> Columns; // mute, pan, volume, track, name, select, grid")
print("    int32_t LeftWidth, GridWidth;")
print("    std::array<TRect, %d> NameButtons, Grids; // grids of folded rows empty" % len(ROWS))
print("    int32_t RowsHeight, MinWidth, MaxWidth;")
print("};")
print()
print("// Rows: %s (F folded)." % ROWS)
print("inline constexpr char RackLayoutRows[] = \"%s\";" % ROWS)
print("inline const TRackLayoutGolden RackLayoutGoldens[] = {")
for ppi, header, scroller in ((96, 308, 17), (144, 460, 25)):
    cols, lw, gw, rects, h, mn, mx = layout(ppi, header, scroller, 0, 1)
    print("    {%d, %d, %d," % (ppi, header, scroller))
    print("     {%s}," % ", ".join(str(cols[k]) for k in ("mute", "pan", "vol", "track", "set", "select", "grid")))
    print("     %d, %d," % (lw, gw))
    print("     {{%s}}," % ", ".join(rect(b) for b, _ in rects))
    print("     {{%s}}," % ", ".join(rect(g) for _, g in rects))
    print("     %d, %d, %d}," % (h, mn, mx))
print("};")
