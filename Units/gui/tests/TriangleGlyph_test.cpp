/*
 * Draws small triangles in four directions into a bitmap and compares the gray levels with
 * pictures written out as text, so that a change in shape, place or edge smoothing shows up as a
 * differing letter.
 */
#include <gtest/gtest.h>

#include "Units/gui/TriangleGlyph.h"
#include "Units/gui/tests/GrayDump.h"

TEST(TriangleGlyph, Pictures)
{
    // White on black, placed at (3, 3) of a 7 x 7 bitmap.
    const struct { int32_t Size, Direction, Odd, Alpha; const char* Picture; } Cases[] = {
        {5, 3, 0, 255,
            "a=FF b=7F\n"
            ".......\n"
            ".......\n"
            ".......\n"
            ".aaaaa.\n"
            ".baaab.\n"
            "..bab..\n"
            ".......\n"},
        {5, 2, 0, 255,
            "a=7F b=FF\n"
            ".......\n"
            ".......\n"
            ".......\n"
            "..aba..\n"
            ".abbba.\n"
            ".bbbbb.\n"
            ".......\n"},
        {5, 1, 1, 255,
            "a=FF b=7F\n"
            ".......\n"
            "...aab.\n"
            "...aaa.\n"
            "...aaa.\n"
            "...aaa.\n"
            "...aab.\n"
            ".......\n"},
        {6, 0, 0, 128,
            "a=40 b=80\n"
            "....ab.\n"
            "...abb.\n"
            "...bbb.\n"
            "...bbb.\n"
            "...abb.\n"
            "....ab.\n"
            ".......\n"},
    };
    // The first line of a picture gives the gray level of its letters, and a dot is untouched
    // background. At alpha 255 a full pixel is FF and a half-covered edge 7F; at alpha 128 they
    // become 80 and 40.
    for (const auto& C : Cases) {
        TDIB B(7, 7, 32, true);
        B.FillRect(B.GetRect(), 0xFF000000, 256);
        DrawTriangleGlyph(B.GetCanvas().Handle, 3, 3, C.Size, C.Direction, 0xFFFFFF, C.Odd, C.Alpha, 128);
        EXPECT_EQ(GrayDump(B, B.GetRect(), 0xFF000000), C.Picture) << C.Direction;
    }
}
