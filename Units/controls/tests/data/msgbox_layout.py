#!/usr/bin/env python3
# The message box's layout worked out on its own: from each case's flags, button captions (the
# test's font measures ten pixels a character), the buttons' font height, the memo's place, the
# text's own size and the check box, the box's inner size and every button's bounds, one line
# a case.
import json
import sys


def layout(case):
    widths = [10 * len(c) for c in case["captions"]]
    w = max([64] + [x + 20 for x in widths])
    h = case["nice_height"] + 16
    n = len(widths)
    limit = 0 if case["flags"] & 0x40000 else 150
    in_row = w < limit
    r = w * n + 6 * (n - 1) if in_row else w
    memo_left, memo_top = case["memo_left"], 12
    memo_w = max(case["memo_w"], r - memo_left + 32)
    memo_h = max(case["memo_h"], 16)
    check = case["check_h"] * 3 // 2
    panel_left, panel_right, panel_top = case["panel_left"], 1, case["panel_top"]
    top = panel_top + memo_top + max(memo_h, 28) + 50
    height = top + h + 29 + check
    if not in_row:
        height += (h + 6) * (n - 1)
    width = (panel_left + memo_left + memo_w + panel_right + 2) | 1
    client_w = width - case["bottom_inset"]
    x = client_w - r - 8 if in_row else ((client_w - r) >> 1) + 1
    y = check + 20
    boxes = []
    for _ in widths:
        boxes.append(f"{x} {y} {w} {h}")
        if in_row:
            x += w + 6
        else:
            y += h + 6
    return f"{case['name']} {width}x{height} bottom {height - top - 1} " + " / ".join(boxes)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        cases = json.load(f)
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        for case in cases:
            out.write(layout(case) + "\n")


main()
