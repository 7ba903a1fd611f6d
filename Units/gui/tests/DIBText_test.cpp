/*
 * Checks text drawing on bitmaps at two levels. Under the recording scope a draw ends as a stored
 * call, so the tests set the measured size themselves and compare the buffer, rectangle, format
 * and text that reached the font cache. Under the font unit scope text is drawn into pixels, which
 * are compared with a second drawing or with the geometry of the ink. Each test creates its scope
 * before its TQuickFont, and passes rectangles as locals or copies because a draw may rewrite
 * them.
 */
#include <random>

#include <gtest/gtest.h>

#include "Units/gui/DIBKernels.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/tests/DIBTestHelpers.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/RecordingCachedFont.h"

namespace {

// The distance, 2^20, that a point's rectangle reaches away from the point. Added to coordinates
// in halves and quarters it stays exact in a double, so the results can be compared with
// EXPECT_EQ.
constexpr double TextTestFar = 1048576;

// Gives every pixel inside the clip a known value, so that with the default colour anything
// non-zero is ink. It fills only the current clip, so call it before narrowing the clip.
TDIB& ClearedTextBitmap(TDIB& B, uint32_t Color = 0)
{
    B.FillRect(B.ClipR(), Color, 256);
    return B;
}

// SamePixels loops over the size of A without checking that of B, so both bitmaps must have the
// same size and bit count.
bool PixelsDiffer(const TDIB& A, const TDIB& B) { return !SamePixels(A, B); }

} // namespace

TEST(DIBText, TheRecordStartsAtTheClipCorner)
{
    TRecordingFontScope Cache;
    TQuickFont F;
    F.FYOffset = 1.5, F.FXSpacing = 0.25, F.FYSpacing = 1.1, F.FMaxXSpacing = 3;
    TDIB B(64, 40, 32, true);
    B.MoveOrg(5, 3, 3);
    B.SetClipR({2, 4, 50, 30}, 3);
    TRectA<double> R{10.5, 8, 40, 20};
    B.DrawText(F, u"Hi", R, 0x8000, 0xFF112233, 200);

    ASSERT_EQ(Cache.Font.Calls.size(), 1u);
    // P refers to an entry of Calls, and the draw into Grey below adds another, so the checks on P
    // come before it.
    const TRecordedTextCall& P = Cache.Font.Calls[0];
    EXPECT_EQ(P.Buffer, B.GetPixelP(2, 4));
    // The origin (5, 3) plus the clip corner (2, 4) is pixel (7, 7) of the store, at 4 bytes a
    // pixel.
    EXPECT_EQ(P.Buffer, B.ImagePBits() + 7 * B.Stride() + 7 * 4);
    EXPECT_EQ(P.Stride, B.Stride());
    EXPECT_EQ(P.Width, 48);
    EXPECT_EQ(P.Height, 26);
    // Relative to the corner, and lowered by the font's offset.
    EXPECT_EQ(P.Left, 8.5);
    // Top is 8 - 4 + 1.5 = 5.5 and the bottom 20 - 4 + 1.5 = 17.5; the sides only lose the clip's
    // 2, as in 40 - 2 = 38.
    EXPECT_EQ(P.Top, 5.5);
    EXPECT_EQ(P.Right, 38);
    EXPECT_EQ(P.Bottom, 17.5);
    EXPECT_EQ(Cache.Font.Texts[0], u"Hi");
    EXPECT_EQ(P.Color, 0xFF112233u);
    EXPECT_EQ(P.Alpha, 200);
    EXPECT_EQ(P.Format, 0x8000u);
    EXPECT_EQ(P.XSpacing, 0.25);
    EXPECT_EQ(P.YSpacing, 1.1);
    EXPECT_EQ(P.MaxXSpacing, 3);
    EXPECT_EQ(P.CharPos, nullptr);
    EXPECT_EQ(R.Left, 10.5); // drawing leaves the rectangle alone

    // Other bit counts are only measured: the cache writes 32-bit pixels.
    TDIB Grey(16, 16, 24, true);
    TRect IR{0, 0, 10, 10};
    Grey.DrawText(F, u"x", IR, 0, 0xFFFFFFFF, 256);
    EXPECT_EQ(Cache.Font.Calls.back().Buffer, nullptr);
}

// With alpha 0 and no measure bit there is nothing to do, so the cache is not called. Either
// measure bit forces a call, and the rectangle shrinks to the measured 30 x 10 in the caller's
// coordinates, without the clip corner (4, 6). With 0x100000 the top stays at 10; with 0x200000 it
// keeps the font's offset and becomes 12.5.
TEST(DIBText, AlphaZeroOnlyMeasuresAndTheMeasureBitsDifferByTheOffset)
{
    TRecordingFontScope Cache;
    TQuickFont F;
    F.FYOffset = 2.5;
    Cache.Font.MeasuredW = 30, Cache.Font.MeasuredH = 10;
    TDIB B(64, 64, 32, true);
    B.SetClipR({4, 6, 60, 60}, 3);

    TRectA<double> R{10, 10, 50, 50};
    B.DrawText(F, u"x", R, 0, 0xFFFFFFFF, 0);
    EXPECT_TRUE(Cache.Font.Calls.empty());

    TRectA<double> Moved{10, 10, 50, 50}, Unmoved{10, 10, 50, 50};
    B.DrawText(F, u"x", Moved, 0x100000, 0xFFFFFFFF, 0);
    B.DrawText(F, u"x", Unmoved, 0x200000, 0xFFFFFFFF, 0);
    ASSERT_EQ(Cache.Font.Calls.size(), 2u);
    EXPECT_EQ(Moved.Left, 10);
    EXPECT_EQ(Moved.Top, 10);
    EXPECT_EQ(Moved.Right, 40);
    EXPECT_EQ(Moved.Bottom, 20);
    EXPECT_EQ(Unmoved.Top - Moved.Top, F.FYOffset);
    EXPECT_EQ(Unmoved.Bottom - Moved.Bottom, F.FYOffset);
    EXPECT_EQ(Unmoved.Left, Moved.Left);

    // Both bits read as a plain measure; the integer form rounds half to even.
    TRect IR{10, 10, 50, 50};
    // The right edge is 10 + 30.5 = 40.5, which rounds to 40, and the bottom is 10 + 9.5 = 19.5,
    // which rounds to 20.
    Cache.Font.MeasuredW = 30.5, Cache.Font.MeasuredH = 9.5;
    B.DrawText(F, u"x", IR, 0x300000, 0xFFFFFFFF, 0);
    EXPECT_EQ(IR.Right, 40);
    EXPECT_EQ(IR.Bottom, 20);
}

// A point is turned into a rectangle that extends only to the sides the format lets the text grow.
// The clip corner makes (20.5, 30.25) into (16.5, 24.25). With 1 + 16 the rectangle ends there,
// running from 16.5 - 2^20 to 16.5 across; with 2 + 24 the point is its middle. Adding 0x8000 to 2
// leaves the top at the point.
TEST(DIBText, PointsAnchorTheRectangle)
{
    TRecordingFontScope Cache;
    TQuickFont F;
    TDIB B(64, 64, 32, true);
    B.SetClipR({4, 6, 60, 60}, 3);
    const struct {
        uint32_t Format;
        double L, T, R, B; // around the point, in units of 2^20
    } Cases[] = {
        {0, 0, 0, 1, 1},       {8, 0, 0, 1, 1},       {1 + 16, -1, -1, 0, 0},
        {2 + 24, -1, -1, 1, 1}, {3 + 40, -1, -1, 1, 1}, {2 + 0x8000, -1, 0, 1, 1},
    };
    for (const auto& C : Cases) {
        B.DrawText(F, u"x", 20.5, 30.25, C.Format, 0xFFFFFFFF, 256);
        const TRecordedTextCall& P = Cache.Font.Calls.back();
        EXPECT_EQ(P.Left, 16.5 + C.L * TextTestFar) << C.Format;
        EXPECT_EQ(P.Right, 16.5 + C.R * TextTestFar) << C.Format;
        EXPECT_EQ(P.Top, 24.25 + C.T * TextTestFar) << C.Format;
        EXPECT_EQ(P.Bottom, 24.25 + C.B * TextTestFar) << C.Format;
        EXPECT_EQ(P.Format, C.Format);
    }

}

// The text reads the same mirrored, so the middle of its ink is the middle of the text and can be
// compared with the point, within one pixel.
TEST(DIBText, CentredTextSitsOnThePoint)
{
    const TFontUnitScope Unit;
    TQuickFont F;
    F.SetName("P_Large");
    for (const double X : {100.0, 57.5}) {
        TDIB B(200, 100, 32, true);
        ClearedTextBitmap(B);
        B.DrawText(F, u"HOH", X, 40.0, 2 + 24, 0xFFFFFFFF, 256);
        // The inked box of the symmetric text.
        int32_t L = 200, T = 100, R = -1, Bt = -1;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if (StorePixel(B, x, y) != 0)
                    L = std::min(L, x), T = std::min(T, y), R = std::max(R, x + 1), Bt = std::max(Bt, y + 1);
        // The box starts inside out, with L = 200 and R = -1, so a bitmap without ink stops here.
        // R and Bt lie one past the last inked pixel: ink in columns 90 to 109 gives (90 + 110) /
        // 2 = 100.
        ASSERT_GT(R, L);
        EXPECT_NEAR((L + R) / 2.0, X, 1.0);
        EXPECT_NEAR((T + Bt) / 2.0, 40, 1.0);
    }
}

TEST(DIBText, ClippingToTheTextRestoresTheClip)
{
    TRecordingFontScope Cache;
    TQuickFont F;
    TDIB B(64, 64, 32, true);
    const TRect Clip{4, 6, 40, 40};
    B.SetClipR(Clip, 3);

    // The rectangle starts right of the clip's edge at 40, so the bit 0x40000 leaves nothing to
    // draw into. The cache is not called, even with a measure bit set, and the rectangle comes
    // back as zeros.
    TRectA<double> Outside{45.2, 10, 60, 30};
    B.DrawText(F, u"x", Outside, 0x40000 | 0x100000, 0xFFFFFFFF, 256);
    EXPECT_TRUE(Cache.Font.Calls.empty());
    EXPECT_EQ(Outside.Left, 0);
    EXPECT_EQ(Outside.Top, 0);
    EXPECT_EQ(Outside.Right, 0);
    EXPECT_EQ(Outside.Bottom, 0);
    EXPECT_EQ(B.ClipR(), Clip);

    // The corner rounds from (10.4, 8.6) to (10, 9). The bottom of 50 is cut by the clip at 40,
    // leaving 40 - 9 = 31 rows.
    TRectA<double> Inside{10.4, 8.6, 30.5, 50};
    B.DrawText(F, u"x", Inside, 0x40000, 0xFFFFFFFF, 256);
    ASSERT_EQ(Cache.Font.Calls.size(), 1u);
    EXPECT_EQ(Cache.Font.Calls[0].Buffer, B.GetPixelP(10, 9));
    EXPECT_EQ(Cache.Font.Calls[0].Width, 20); // 30.5 rounds to 30
    EXPECT_EQ(Cache.Font.Calls[0].Height, 31);
    EXPECT_EQ(B.ClipR(), Clip);
}

// The call sizes the empty bitmap itself: 40.3 rounded up plus 4 is 45, and 12 plus 4 is 16. It
// makes three passes in order: measure, shadow, text. The alignment 2 and the bit 0x8000 reach
// none of them, and the shadow pass leaves out the private-use character U+E401.
TEST(DIBText, ShadowPictureSizeAndPasses)
{
    TRecordingFontScope Cache;
    TQuickFont F;
    Cache.Font.MeasuredW = 40.3, Cache.Font.MeasuredH = 12.0;
    TDIB B;
    TRect R{0, 0, 100, 30};
    B.DrawText_Shadow(F, u"Save\uE401", R, 2 + 24 + 0x8000, 0xFFFFFFFF, 0xFF000000, 256, 0.8f);
    EXPECT_EQ(B.Width(), 45);
    EXPECT_EQ(B.Height(), 16);
    EXPECT_EQ(B.BitCount(), 32);
    EXPECT_EQ(R, (TRect{0, 0, 47, 18}));

    ASSERT_EQ(Cache.Font.Calls.size(), 3u);
    EXPECT_EQ(Cache.Font.Calls[0].Format, 24u | 0x300000);
    const TRecordedTextCall& Shadow = Cache.Font.Calls[1];
    EXPECT_EQ(Cache.Font.Texts[1], u"Save");
    EXPECT_EQ(Shadow.Format, 24u | 0x20000);
    EXPECT_EQ(Shadow.Color, 0xFF000000u);
    const TRecordedTextCall& Text = Cache.Font.Calls[2];
    EXPECT_EQ(Cache.Font.Texts[2], u"Save\uE401");
    EXPECT_EQ(Text.Format, 24u);
    EXPECT_EQ(Text.Left, 3);
    EXPECT_EQ(Text.Top, 3);
    EXPECT_EQ(Text.Right, 47);
    EXPECT_EQ(Text.Bottom, 21);

    // With alpha 0 even the measuring pass is skipped, so the count must not move.
    const uint32_t Before = uint32_t(Cache.Font.Calls.size());
    B.DrawText_Shadow(F, u"x", R, 0, 0xFFFFFFFF, 0xFF000000, 0, 0.8f);
    EXPECT_EQ(Cache.Font.Calls.size(), Before);
}

TEST(DIBText, ClipAndOriginOnlyMaskTheText)
{
    const TFontUnitScope Unit;
    TQuickFont F;
    F.SetName("P_Normal");
    std::mt19937 Rng(61);
    const std::u16string Text = u"Velvona 0123 \u00c4\u00d6 wrap these words";
    const TRectA<double> R{3.25, 2, 110, 57};
    // Wrapped from the top, and one line centred both ways (where halves are rounded).
    for (const uint32_t Format : {0x800u, 2u + 24}) {
        TDIB Whole(120, 60, 32, true);
        ClearedTextBitmap(Whole);
        TRectA<double> RW = R;
        Whole.DrawText(F, Text, RW, Format, 0xFFE0D0C0, 256);

        for (int32_t Round = 0; Round < 20; ++Round) {
            // The clip's left edge is 0 to 99 and its right edge at most 120, so it is never empty
            // and never leaves the bitmap. The fixed seed, and initializers that run from left to
            // right, repeat the same rounds on every run.
            const int32_t OX = int32_t(Rng() % 40) - 10, OY = int32_t(Rng() % 30) - 8;
            const int32_t L = int32_t(Rng() % 100), T = int32_t(Rng() % 50);
            const TRect Clip{L, T, L + 1 + int32_t(Rng() % (120 - L)), T + 1 + int32_t(Rng() % (60 - T))};
            TDIB Part(120, 60, 32, true);
            ClearedTextBitmap(Part);
            Part.MoveOrg(OX, OY, 3);
            Part.SetClipR({Clip.Left - OX, Clip.Top - OY, Clip.Right - OX, Clip.Bottom - OY}, 3);
            // Taking the origin off the rectangle cancels MoveOrg: with OX = 7 the left edge is
            // 3.25 - 7 = -3.75, which is again 3.25 in the store. Part must therefore match Whole
            // inside the clip and stay 0 outside it.
            TRectA<double> RP{R.Left - OX, R.Top - OY, R.Right - OX, R.Bottom - OY};
            Part.DrawText(F, Text, RP, Format, 0xFFE0D0C0, 256);

            int32_t Wrong = 0;
            for (int32_t y = 0; y < 60; ++y)
                for (int32_t x = 0; x < 120; ++x) {
                    const bool In = x >= Clip.Left && x < Clip.Right && y >= Clip.Top && y < Clip.Bottom;
                    Wrong += StorePixel(Part, x, y) != (In ? StorePixel(Whole, x, y) : 0u);
                }
            EXPECT_EQ(Wrong, 0) << "format " << Format << " origin " << OX << "," << OY << " clip " << Clip.Left
                                << "," << Clip.Top << "," << Clip.Right << "," << Clip.Bottom;
        }
    }
}

TEST(DIBText, RotatedTextIsTheTextTurnedAQuarter)
{
    const TFontUnitScope Unit;
    TQuickFont F;
    F.SetName("P_NormalBold");
    const int32_t W = 40, H = 130;
    const TRect R{6, 8, 34, 124};
    const std::u16string Text = u"Mixer track 12";
    for (const bool OverPicture : {false, true}) {
        TDIB Picture(W, H, 32, true);
        ClearedTextBitmap(Picture);
        // At alpha 230 the result depends on what lies beneath, so a background that varies by
        // position shows a blend over the wrong pixel.
        if (OverPicture)
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    Picture.DrawPixel(x, y, 0xFF000000 | uint32_t(x * 6) << 16 | uint32_t(y * 2) << 8 | 0x40);

        // The same text drawn upright into the picture turned clockwise, then turned back.
        TDIB Upright(H, W, 32, true);
        CopyRectRotated90(Picture, Picture.GetRect(), Upright, 0, 0);
        // A clockwise quarter turn takes y to H - y across and x to the new y, so {6, 8, 34, 124}
        // becomes {6, 6, 122, 34}.
        TRect T{H - R.Bottom, R.Left, H - R.Top, R.Right};
        Upright.DrawText(F, Text, T, 2 + 24, 0xFFFFF0A0, 230);
        TDIB Want(W, H, 32, true);
        CopyRectRotated270(Upright, Upright.GetRect(), Want, 0, 0);

        TDIB Got(W, H, 32, true);
        Picture.DrawPart(Got, 0, 0, Picture.GetRect());
        TRect RG = R;
        Got.DrawText_Rot(F, Text, RG, 2 + 24, 0xFFFFF0A0, 230);
        // Without this check, two results that both lack the text would pass the comparison below.
        EXPECT_TRUE(PixelsDiffer(Got, Picture)) << "no text drawn";
        EXPECT_TRUE(SamePixels(Got, Want)) << (OverPicture ? "over a picture" : "on a blank bitmap");
        EXPECT_EQ(Got.ClipR(), Got.GetRect());
    }
}
