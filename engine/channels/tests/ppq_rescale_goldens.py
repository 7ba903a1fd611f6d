#!/usr/bin/env python3
"""Writes PPQRescaleGoldens.h: stored times before and after a PPQ change.

Python's round() rounds ties to even, as the program does. Run from this folder:
    python3 ppq_rescale_goldens.py > PPQRescaleGoldens.h
"""

PATTERN_ITEM = 0x50000000
CHANNEL_CLIP = 0x00010000
NOTE_ID = 0x00034000

# kind, id, old PPQ, new PPQ, time, length, clip start, clip end
CASES = [
    ("Note", NOTE_ID, 96, 192, 1, 24, 0, 0),
    ("Note", NOTE_ID, 96, 192, 100, 24, 0, 0),
    ("Note", NOTE_ID, 96, 48, 1, 1, 0, 0),
    ("Note", NOTE_ID, 96, 48, 3, 1, 0, 0),
    ("Note", NOTE_ID, 96, 48, 5, 3, 0, 0),
    ("Note", NOTE_ID, 96, 72, 7, 5, 0, 0),
    ("Note", NOTE_ID, 96, 960, 123, 45, 0, 0),
    ("Note", NOTE_ID, 192, 96, 3, 3, 0, 0),
    ("Note", NOTE_ID, 96, 100, 37, 11, 0, 0),
    ("Ctrl", 0x40000001, 96, 48, 1, 0, 0, 0),
    ("Ctrl", 0x40000001, 96, 48, 3, 0, 0, 0),
    ("Ctrl", 0x40000001, 96, 192, 77, 0, 0, 0),
    ("Ctrl", 0x40000001, 96, 72, 101, 0, 0, 0),
    ("PatternItem", PATTERN_ITEM + 1, 96, 48, 3, 5, 3, 5),
    ("PatternItem", PATTERN_ITEM + 2, 96, 192, 10, 20, 6, 18),
    ("PatternItem", PATTERN_ITEM + 3, 96, 72, 5, 7, 3, 9),
    ("PatternItem", PATTERN_ITEM + 4, 96, 48, 4, 5, -1, -1),
    ("ChannelClip", CHANNEL_CLIP, 96, 48, 5, 7, 0x3F000000, 0x3F800000),
    ("ScoreLog", NOTE_ID, 96, 48, 1001, 333, 0, 0),
    ("Marker", 0, 96, 48, 3, 0, 0, 0),
    ("Marker", 0, 96, 192, 385, 0, 0, 0),
    ("Marker", 0, 96, 48, -1, 0, 0, 0),
    ("PatternNote", NOTE_ID, 96, 48, 5, 3, 0, 0),
    ("PatternNote", NOTE_ID, 96, 960, 123, 45, 0, 0),
    ("PatternCtrl", 0x00010001, 96, 72, 101, 0, 0, 0),
    ("PatternCtrl", 0x00010001, 96, 192, 77, 0, 0, 0),
    ("PatternMarker", 0, 96, 48, 3, 0, 0, 0),
    ("PatternMarker", 0, 96, 192, 385, 0, 0, 0),
]


def rescale(kind, ident, old, new, time, length, clip_start, clip_end):
    c = new / old
    if kind == "ScoreLog" or (kind in ("Marker", "PatternMarker") and time < 0):
        return time, length, clip_start, clip_end
    if kind in ("Ctrl", "Marker", "PatternCtrl", "PatternMarker"):
        return round(time * c), length, clip_start, clip_end
    end = round((time + length) * c)
    new_time = round(time * c)
    if kind == "PatternItem" and clip_start >= 0:
        clip_end = round((clip_start + clip_end) * c) - round(clip_start * c)
        clip_start = round(clip_start * c)
    return new_time, end - new_time, clip_start, clip_end


def main():
    print("#pragma once")
    print("// Written by ppq_rescale_goldens.py; do not edit.")
    print("#include \"engine/channels/tests/PPQRescaleCase.h\"")
    print()
    print("inline const TPPQRescaleCase PPQRescaleGoldens[] = {")
    for case in CASES:
        kind, ident, old, new, time, length, cs, ce = case
        t, l, s, e = rescale(*case)
        print(f"    {{pk{kind}, {ident:#x}, {old}, {new}, {{{time}, {length}, {cs}, {ce}}}, {{{t}, {l}, {s}, {e}}}}},")
    print("};")


if __name__ == "__main__":
    main()
