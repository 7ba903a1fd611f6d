#!/usr/bin/env python3
"""Works out the vector keyboard's derived key colours from their rules alone.
Run by the keyboard's tests: python3 vector_keyboard_colours.py cases.txt out.txt

Colours are TColor numbers (red in the low byte). One case a line:
  WHITE BLACK PRESSED MIDDLE
One line a case, hexadecimal:
  WHITE_PRESSED WHITE_MIDDLE BLACK_PRESSED BLACK_MIDDLE
"""
import sys


def byte(c, i):
    return (c >> (8 * i)) & 0xFF


def lum(c):
    return 19595 * byte(c, 0) + 38470 * byte(c, 1) + 7471 * byte(c, 2)


def brighten(c, n):
    channels = [max(0, min(255, byte(c, i) + n)) for i in range(3)]
    return channels[0] | channels[1] << 8 | channels[2] << 16 | (c & 0xFF000000)


def match_luminance(a, b, amount):
    # Arithmetic shifts: Python's >> floors negative numbers as they do.
    return brighten(b, (((amount * lum(a)) >> 8) - lum(b)) >> 16)


def main():
    with open(sys.argv[1]) as cases, open(sys.argv[2], 'w') as out:
        for line in cases:
            v = line.split()
            if not v:
                continue
            white, black, pressed, middle = (int(x, 0) for x in v)
            derived = (match_luminance(white, pressed, 256), match_luminance(white, middle, 218),
                       match_luminance(black, pressed, 691), match_luminance(black, middle, 294))
            out.write(' '.join('%08X' % c for c in derived) + '\n')


main()
