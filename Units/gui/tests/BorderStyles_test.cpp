/*
 * Covers the conversion between border styles and option flags, the width that flags take up, and
 * the drawing itself. The GDI painter and the bitmap painter must leave identical pixels over the
 * same random background, and some styles are also compared with letter pictures of the bitmap
 * painter's result. The first line of a picture gives the grey level of each letter in hex, and a
 * dot stands for a background pixel.
 */
#include <gtest/gtest.h>

#include "Units/gui/BorderStyles.h"
#include "Units/gui/tests/DIBTestHelpers.h"
#include "Units/gui/tests/GrayDump.h"

TEST(BorderStyles, MappingBothWays)
{
    EXPECT_EQ(FrameCodeToBorderStyle(bsxSingle | bsxOpaque), bsOpaqueSingle);
    // Single and double together match no style, which gives bsUnknown; that one turns back into 0
    // and so does not survive the round trip.
    EXPECT_EQ(FrameCodeToBorderStyle(bsxSingle | bsxDouble), bsUnknown);
    EXPECT_EQ(FrameCodeToBorderStyle(0), bsNone);
    EXPECT_EQ(BorderStyleToFrameCode(bsOutlineDouble), bsxDoubleOutline | bsxOpaque);
    EXPECT_EQ(BorderStyleToFrameCode(bsUnknown), 0);
    // Every style with options of its own comes back from them.
    for (int s = bsRaised; s <= bsOpaqueDoubleAlt; ++s)
        EXPECT_EQ(FrameCodeToBorderStyle(BorderStyleToFrameCode(TQuickBorderStyle(s))), s) << s;
}

TEST(BorderStyles, BorderSizeOfFlags)
{
    // Single wins over double when both are set, and bsxOpaque adds no width of its own.
    const struct { TQuickBorderStyleEx Options; int32_t Size; } Cases[] = {
        {0, 0},
        {bsxSingle | bsxDouble, 1},
        {bsxSingle | bsxOpaque, 1},
        {bsxDouble, 2},
        {bsxDoubleAlt | bsxOpaque, 2},
        {bsxDoubleOutline, 2},
        {bsxOldRaised | bsxOpaque, 0},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(BorderSizeOfFlags(C.Options), C.Size) << C.Options;
}

TEST(BorderStyles, GDIAndBitmapDrawTheSamePixels)
{
    const TBevelCol Bevel = GrayBevel();
    // Besides ordinary sizes these include a single pixel, a rectangle only 2 high and one that
    // reaches past the left, top and bottom of the bitmap.
    const TRect Rects[] = {{0, 0, 1, 1}, {1, 1, 3, 3}, {2, 1, 5, 6}, {0, 0, 12, 9}, {3, 2, 10, 4}, {-2, -1, 5, 20}};
    for (int s = bsNone; s <= bsOpaqueDoubleAlt; ++s) {
        for (const TRect& R : Rects) {
            TDIB GDI(12, 9, 32, true), Bitmap(12, 9, 32, true);
            // The same seed gives both bitmaps the same start, so a pixel touched by only one
            // painter shows up as a difference.
            FillRandom(GDI, 7);
            FillRandom(Bitmap, 7);
            DrawQuickBorderGDI(TQuickBorderStyle(s), GDI.GetCanvas(), R, Bevel);
            DrawQuickBorderDIB(TQuickBorderStyle(s), Bitmap, R, Bevel);
            EXPECT_TRUE(SamePixels(GDI, Bitmap)) << "style " << s << " at " << R.Left << "," << R.Top;
        }
    }
}

TEST(BorderStyles, BorderPictures)
{
    // An empty first line, as for bsOpaqueSingle, means that no pixel differs from the background.
    const struct { TQuickBorderStyle Style; const char* Picture; } Cases[] = {
        {bsRaised, "a=C6 b=A8 c=58\n"
                   "abbbbbc\n"
                   "b.....c\n"
                   "b.....c\n"
                   "b.....c\n"
                   "ccccccc\n"},
        {bsSingle, "a=58 b=A8 c=C6\n"
                   "aaaaaab\n"
                   "a.....b\n"
                   "a.....b\n"
                   "a.....b\n"
                   "bbbbbbc\n"},
        {bsFlatSingle, "a=A8\n"
                       "aaaaaaa\n"
                       "a.....a\n"
                       "a.....a\n"
                       "a.....a\n"
                       "aaaaaaa\n"},
        {bsDouble, "a=58 b=A8 c=00 d=C6\n"
                   "aaaaaab\n"
                   "acccccb\n"
                   "ac...cb\n"
                   "acccccb\n"
                   "bbbbbbd\n"},
        {bsBlack, "a=00\n"
                  "aaaaaaa\n"
                  "a.....a\n"
                  "a.....a\n"
                  "a.....a\n"
                  "aaaaaaa\n"},
        {bsOpaqueSingle, "\n"
                         ".......\n"
                         ".......\n"
                         ".......\n"
                         ".......\n"
                         ".......\n"},
    };
    for (const auto& C : Cases) {
        TDIB B(7, 5, 32, true);
        B.FillRect(B.GetRect(), GrayDumpBackground, 256);
        DrawQuickBorderDIB(C.Style, B, B.GetRect(), GrayBevel());
        EXPECT_EQ(GrayDump(B, B.GetRect(), GrayDumpBackground), C.Picture) << int(C.Style);
    }
}
