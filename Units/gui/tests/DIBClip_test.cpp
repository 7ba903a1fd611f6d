/*
 * Checks how a TDIB's clip rectangle and origin limit drawing, and how pixels travel through part
 * copies, borders, resizing and device contexts. Bitmaps are filled by FillRandom from a seed,
 * which makes the content repeatable, and a copy taken before the call shows what must stay
 * unchanged. The broadest test draws the same random operation on a clipped and an unclipped
 * bitmap and compares them pixel by pixel.
 */
#include <gtest/gtest.h>

#include <random>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBTestHelpers.h"

TEST(DIBClip, MergeMoveAndTests)
{
    TDIB B(20, 30, 32, true);
    EXPECT_EQ(B.ClipR(), (TRect{0, 0, 20, 30}));
    TRect Saved;
    B.SaveClipR(Saved);
    // A merge that leaves nothing returns false and sets the clip to {0, 0, 0, 0}, not to an
    // inverted rectangle.
    EXPECT_FALSE(B.MergeClipR({40, 40, 50, 50}, 3));
    EXPECT_EQ(B.ClipR(), (TRect{0, 0, 0, 0}));
    EXPECT_TRUE(B.IsClipREmpty());
    FillRandom(B, 1);
    // Taken while the clip is empty, so the three fills below must leave every pixel as it is
    // here.
    const TDIB Before(B, true);
    B.FillRect({0, 0, 20, 30}, 0xFFFFFFFF, 256);
    B.FillRect_A({0.5f, 0.5f, 10.5f, 10.5f}, 0xFFFFFFFF, 256, 0);
    B.FillRectVGrad({0, 0, 20, 30}, 0, 0xFFFFFFFF, 256, 0);
    EXPECT_TRUE(SamePixels(B, Before));
    EXPECT_TRUE(B.RestoreClipR(Saved, 3));

    // The clip is kept relative to the origin: moving by (10, 20) turns {0, 0, 20, 30} into {-10,
    // -20, 10, 10}, which covers the same pixels. The opposite move gives the old numbers back.
    B.MoveOrg(10, 20, 1);
    EXPECT_EQ(B.ClipR(), (TRect{-10, -20, 10, 10}));
    B.DrawPixel(0, 0, 0x12345678);
    EXPECT_EQ(StorePixel(B, 10, 20), 0x12345678u);
    B.MoveOrg(-10, -20, 1);
    EXPECT_EQ(B.ClipR(), Saved);

    // RectInClipR asks for overlap, not containment: this rectangle sticks out and still passes.
    // The next one starts at x = 20, the exclusive right edge, and shares no pixel.
    EXPECT_TRUE(B.RectInClipR({15, 25, 40, 40}));
    EXPECT_FALSE(B.RectInClipR({20, 0, 30, 10}));
    // ClipRInRect does ask for containment, so starting at column 1 is enough to fail.
    EXPECT_TRUE(B.ClipRInRect({0, 0, 20, 30}));
    EXPECT_FALSE(B.ClipRInRect({1, 0, 20, 30}));
    // The dither origin wraps modulo 256: 300 becomes 44 and -1 becomes 255.
    B.SetDitherOrigin(300, -1);
    EXPECT_EQ(B.DitherX, 44);
    EXPECT_EQ(B.DitherY, 255);
}

TEST(DIBClip, DrawPartBetweenBitCounts)
{
    TDIB S24(4, 4, 24, true), S32(4, 4, 32, true);
    FillRandom(S24, 2);
    FillRandom(S32, 3);
    TDIB D32(4, 4, 32, true), D24(4, 4, 24, true);
    S24.DrawPart(D32, 0, 0, S24.GetRect());
    EXPECT_EQ(D32.ReadPixel(2, 3), S24.ReadPixel(2, 3) | 0xFF000000u);
    S32.DrawPart(D24, 0, 0, S32.GetRect());
    EXPECT_EQ(D24.ReadPixel(1, 1), S32.ReadPixel(1, 1) & 0xFFFFFFu);

    // A point left of the destination's clip copies only what lands inside it.
    FillRandom(D32, 4);
    const TDIB Before(D32, true);
    D32.SetClipR({2, 0, 4, 4}, 3);
    S32.DrawPart(D32, -1, 0, S32.GetRect());
    // Column 3 lies inside the clip too, but the shifted source ends at column 2, so it keeps its
    // old pixel.
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(D32.ReadPixel(x, 0), x == 2 ? S32.ReadPixel(3, 0) : Before.ReadPixel(x, 0)) << x; // lands at -1..2

    // Indexed pixels go through their colour table; 32 bits get alpha 255.
    TDIB I8(3, 1, 8, true);
    TRGBQuads Table{};
    Table[7] = 0x00102030;
    I8.Image().FColorTable = Table;
    I8.GetPixelP(0)[1] = 7;
    TDIB To(3, 1, 32, true);
    I8.DrawPart(To, 0, 0, I8.GetRect());
    EXPECT_EQ(To.ReadPixel(1, 0), 0xFF102030u);
}

TEST(DIBClip, ClippedCallsEqualUnclippedOnesMasked)
{
    std::mt19937 Rng(9);
    for (int Round = 0; Round < 200; ++Round) {
        TDIB Src(13, 11, 32, true), Plain(17, 19, 32, true);
        FillRandom(Src, Round);
        FillRandom(Plain, Round + 1000);
        // Copied before either origin moves, so the clip is the one difference between the two
        // bitmaps.
        TDIB Clipped(Plain, true);
        const int32_t OrgX = int32_t(Rng() % 9) - 4, OrgY = int32_t(Rng() % 9) - 4;
        Plain.MoveOrg(OrgX, OrgY, 1);
        Clipped.MoveOrg(OrgX, OrgY, 1);
        const int32_t L = int32_t(Rng() % 20) - 5, T = int32_t(Rng() % 20) - 5;
        // Width and height can be 0 and the corner can lie outside the bitmap, so empty and partly
        // outside clips occur as well.
        const TRect Clip{L, T, L + int32_t(Rng() % 15), T + int32_t(Rng() % 15)};
        Clipped.MergeClipR(Clip, 3);
        const int32_t DX = int32_t(Rng() % 24) - 8, DY = int32_t(Rng() % 24) - 8;
        const int32_t SL = int32_t(Rng() % 20) - 4, ST = int32_t(Rng() % 20) - 4;
        const TRect SourceRect{SL, ST, SL + int32_t(Rng() % 20), ST + int32_t(Rng() % 20)};
        const TRect Fill{DX, DY, DX + int32_t(Rng() % 20), DY + int32_t(Rng() % 20)};
        // Runs from 0 to 299, which includes values above 256.
        const int32_t Alpha = int32_t(Rng() % 300);
        const uint32_t Color = uint32_t(Rng());
        switch (Round % 3) {
        case 0:
            Src.DrawPart(Plain, DX, DY, SourceRect);
            Src.DrawPart(Clipped, DX, DY, SourceRect);
            break;
        case 1:
            Plain.FillRect(Fill, Color, Alpha);
            Clipped.FillRect(Fill, Color, Alpha);
            break;
        default:
            Plain.FillRectVGrad(Fill, Color, ~Color, Alpha, FRVG_NoDitherOrigin);
            Clipped.FillRectVGrad(Fill, Color, ~Color, Alpha, FRVG_NoDitherOrigin);
            break;
        }
        // Compare against the untouched copy outside the clip, against Plain inside it.
        TDIB Untouched(17, 19, 32, true);
        // Plain has been drawn on by now, so the starting pixels are made again from the same
        // seed.
        FillRandom(Untouched, Round + 1000);
        for (int32_t y = 0; y < 19; ++y)
            for (int32_t x = 0; x < 17; ++x) {
                // The clip was merged after MoveOrg and is in origin coordinates, while the loop
                // walks the store: with OrgX = 3, store column 5 is column 2 of the clip's system.
                const int32_t ox = x - OrgX, oy = y - OrgY;
                const bool Inside = ox >= Clip.Left && ox < Clip.Right && oy >= Clip.Top && oy < Clip.Bottom;
                ASSERT_EQ(StorePixel(Clipped, x, y), StorePixel(Inside ? Plain : Untouched, x, y))
                    << "round " << Round << " at " << x << "," << y;
            }
    }
}

TEST(DIBClip, CopyWithBorder)
{
    TDIB S(2, 2, 32, true), D(5, 4, 32, true);
    S.DrawPixel(0, 0, 1);
    S.DrawPixel(1, 0, 2);
    S.DrawPixel(0, 1, 3);
    S.DrawPixel(1, 1, 4);
    // The 2 x 2 source with borders {1, 1, 2, 1} makes 1 + 2 + 2 = 5 columns and 1 + 2 + 1 = 4
    // rows, exactly filling D.
    S.CopyPartWithBorder(D, 0, 0, S.GetRect(), {1, 1, 2, 1}, 1);
    const uint32_t Replicated[4][5] = {{1, 1, 2, 2, 2}, {1, 1, 2, 2, 2}, {3, 3, 4, 4, 4}, {3, 3, 4, 4, 4}};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(D.ReadPixel(x, y), Replicated[y][x]) << x << "," << y;
    // With 0 as the last argument the border is written as zeros; it is not skipped, since pixel
    // (0, 0) held 1 from the copy before.
    S.CopyPartWithBorder(D, 0, 0, S.GetRect(), {1, 1, 2, 1}, 0);
    EXPECT_EQ(D.ReadPixel(0, 0), 0u);
    EXPECT_EQ(D.ReadPixel(1, 1), 1u);
    // A block larger than the destination, or a source past its store, is refused.
    FillRandom(D, 7);
    const TDIB Before(D, true);
    S.CopyPartWithBorder(D, 2, 2, S.GetRect(), {1, 1, 2, 1}, 1);
    S.CopyPartWithBorder(D, 0, 0, {0, 0, 3, 2}, {0, 0, 0, 0}, 1);
    EXPECT_TRUE(SamePixels(D, Before));
}

TEST(DIBClip, InflateBorderAndShrink)
{
    TDIB One(1, 1, 32, true);
    One.DrawPixel(0, 0, 0xFF336699);
    One.Inflate({2, 2, 2, 2}, 1, 0);
    ASSERT_EQ(One.Width(), 5);
    ASSERT_EQ(One.Height(), 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(One.ReadPixel(x, y), 0xFF336699u);

    TDIB B(3, 2, 32, true);
    FillRandom(B, 8);
    const TDIB Before(B, true);
    // A negative margin cuts: the left column goes, and old column 1 becomes column 0.
    B.Inflate({-1, 0, 0, 0}, 0, 0);
    ASSERT_EQ(B.Width(), 2);
    EXPECT_EQ(B.ReadPixel(0, 1), Before.ReadPixel(1, 1));
    B.Inflate({0, 1, 0, 0}, 0, 0xFF00FF00);
    EXPECT_EQ(B.ReadPixel(1, 0), 0xFF00FF00u);
    // Old pixel (2, 1) has moved one left by the cut and one down by the added row.
    EXPECT_EQ(B.ReadPixel(1, 2), Before.ReadPixel(2, 1));

    TDIB Sparse(8, 8, 32, true);
    Sparse.FillRect(Sparse.GetRect(), 0, 256);
    // Differs from 0 in the top byte alone, so AutoShrink has to compare whole pixels to keep it.
    // DrawOfs then records where the remaining pixel used to be.
    Sparse.DrawPixel(3, 4, 0x01000000);
    Sparse.AutoShrink(0);
    EXPECT_EQ(Sparse.Width(), 1);
    EXPECT_EQ(Sparse.Height(), 1);
    EXPECT_EQ(Sparse.ReadPixel(0, 0), 0x01000000u);
    EXPECT_EQ(Sparse.DrawOfs.X, 3);
    EXPECT_EQ(Sparse.DrawOfs.Y, 4);
    TDIB Blank(4, 4, 32, true);
    Blank.FillRect(Blank.GetRect(), 0, 256);
    Blank.AutoShrink(0);
    EXPECT_TRUE(Blank.GetEmpty());
}

TEST(DIBClip, DeviceContextCopies)
{
    TDIB Section(4, 4, 32, false), Target(6, 6, 32, false);
    FillRandom(Section, 10);
    Target.FillRect(Target.GetRect(), 0, 256);
    // The 4 x 4 block placed at (1, 2) ends at (4, 5), so the checks cover both its corners and
    // one pixel outside it.
    Section.DrawPart(Target.CanvasDC(), 1, 2, {0, 0, 4, 4});
    EXPECT_EQ(Target.ReadPixel(1, 2), Section.ReadPixel(0, 0));
    EXPECT_EQ(Target.ReadPixel(4, 5), Section.ReadPixel(3, 3));
    EXPECT_EQ(Target.ReadPixel(0, 0), 0u);
    TDIB Memory(2, 2, 24, true);
    FillRandom(Memory, 11);
    // The rectangle is left, top, width, height: one pixel at (1, 1). Read as four edges it would
    // be empty.
    Memory.DrawPartWH(Target.CanvasDC(), 0, 0, {1, 1, 1, 1});
    EXPECT_EQ(Target.ReadPixel(0, 0), Memory.ReadPixel(1, 1) | 0xFF000000u);
}
