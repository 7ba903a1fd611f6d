#!/usr/bin/env python3
"""Expected border metrics of the vector forms' border styles, worked out here on their own
from the style table at 96 pixels per inch and the scaling rules.

Each product of a table value and the scaling s is rounded to the nearest integer, ties to
even (Python's round). The maximized caption margin is minus the maximized border, plus
round(2 s) in x and round(s) in y unless the form draws no maximized border.

Writes one row per line:
    style ppi nomaxborder  cm0x cm0y  cm1x cm1y  bl bt br bb  ml mt mr mb  resizable
Usage: vector_form_borders.py OUT.txt
"""
import sys

# Border X, border Y, caption margin X, caption margin Y, resizable, maximized border X, Y.
STYLES = [
    (0, 0, 0, 0, 0, 0, 0),    # none
    (1, 1, 2, 2, 0, 0, 0),    # minimal
    (4, 4, -2, -2, 0, 0, 0),  # single
    (7, 7, -5, -4, 0, 0, 0),  # popup
    (6, 6, -2, -2, 1, 0, 0),  # sizable
    (6, 6, -2, -2, 1, 4, 4),  # sizable, with a maximized border
]


def metrics(style, ppi, no_max_border):
    bx, by, cx, cy, resizable, mx, my = STYLES[style]
    s = ppi / 96
    cm0 = (round(cx * s), round(cy * s))
    maxb = (round(mx * s), round(my * s))
    cm1 = [-maxb[0], -maxb[1]]
    if not no_max_border:
        cm1[0] += round(2 * s)
        cm1[1] += round(s)
    border = (round(bx * s), round(by * s))
    return [*cm0, *cm1, border[0], border[1], border[0], border[1], maxb[0], maxb[1], maxb[0], maxb[1], resizable]


def main():
    with open(sys.argv[1], "w") as out:
        for style in range(len(STYLES)):
            for ppi in (96, 120, 144, 192):
                for no_max_border in (0, 1):
                    row = [style, ppi, no_max_border] + metrics(style, ppi, no_max_border)
                    out.write(" ".join(str(v) for v in row) + "\n")


if __name__ == "__main__":
    main()
