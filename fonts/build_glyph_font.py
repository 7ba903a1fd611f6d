#!/usr/bin/python3
"""Builds one of our glyph fonts from its outlines.

    build_glyph_font.py TABLE OUTPUT FAMILY

TABLE lists a glyph per line: code point (U+XXXX), SVG file beside the table, meaning; lines
starting with "#" are comments. The outlines are drawn on a 1000-unit em square whose top is
the ascender. OUTPUT's extension picks the format (.ttf or .otf).
"""
import os
import sys

import fontforge

EM, ASCENT = 1000, 800


def read_table(path):
    rows = []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 3 or not fields[0].startswith("U+"):
                sys.exit(f"{path}:{number}: expected code point, file and meaning")
            rows.append((int(fields[0][2:], 16), fields[1]))
    return rows


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    table, output, family = sys.argv[1:]
    folder = os.path.dirname(os.path.abspath(table))
    font = fontforge.font()
    font.em, font.ascent, font.descent = EM, ASCENT, EM - ASCENT
    font.familyname = font.fullname = family
    font.fontname = family.replace(" ", "") + "-Regular"
    font.weight = "Regular"
    font.copyright = "Drawn for Velvona"
    space = font.createChar(0x20, "space")
    space.width = EM // 2
    for code, file in read_table(table):
        glyph = font.createChar(code, "uni%04X" % code)
        glyph.importOutlines(os.path.join(folder, file))
        glyph.correctDirection()
        glyph.removeOverlap()
        glyph.width = EM
        if glyph.foreground.isEmpty():
            sys.exit(f"{file}: no outline")
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    font.generate(output)


main()
