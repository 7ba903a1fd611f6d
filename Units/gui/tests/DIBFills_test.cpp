/*
 * Checks solid, framed, anti-aliased, gradient and patterned fills on small bitmaps by comparing
 * pixels with values worked out here. The first test recomputes the blend byte by byte against a
 * copy taken before the fill; later tests use small hand-made pictures, area sums, block averages
 * or a second bitmap. Clip rectangle, pixel mode and dither origin are state kept in the bitmap
 * between calls, so the order of the setting and drawing calls is part of what is tested.
 * Rectangles are left, top, right, bottom, with right and bottom excluded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBTestHelpers.h"

TEST(DIBFills, FillRectByBitCountAndMode)
{
    // The four bytes differ (0x20, 0x40, 0xC0, 0x80 from the lowest up), so a result written to
    // the wrong byte shows up.
    const uint32_t Color = 0x80C04020;
    // Alpha 256 is full opacity. 512 goes beyond it to reach the cap in Add mode, while 0 and -5
    // must leave the bitmap unchanged.
    const struct { int32_t Bits; TPixelMode Mode; int32_t Alpha; } Cases[] = {
        {32, PM_Normal, 256}, {32, PM_Normal, 128}, {32, PM_Normal, 1}, {32, PM_Add, 128}, {32, PM_Add, 512},
        {32, PM_Sub, 200}, {32, PM_ColPlane, 256}, {32, PM_ColPlane, 100}, {32, PM_Mul, 128},
        {24, PM_Normal, 256}, {24, PM_Normal, 77}, {24, PM_Add, 256}, {24, PM_Sub, 64}, {24, PM_ColPlane, 128},
        {32, PM_Normal, 0}, {32, PM_Normal, -5}};
    for (const auto& C : Cases) {
        TDIB B(5, 3, C.Bits, true);
        FillRandom(B, uint32_t(C.Alpha + C.Bits));
        const TDIB Before(B, true);
        B.SetPixelMode(C.Mode);
        // Only byte 1 may change in PM_ColPlane mode; the other modes are expected to ignore this
        // setting.
        B.PixelMode_ColPlane = 1;
        B.FillRect({1, 0, 4, 2}, Color, C.Alpha);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                for (int k = 0; k < B.ByteCount(); ++k) {
                    const int32_t d = Before.GetPixelP(x, y)[k], c = (Color >> (8 * k)) & 255, A = C.Alpha;
                    int32_t e = d;
                    if (x >= 1 && x < 4 && y < 2 && A > 0) {
                        // A plain fill in PM_Mul mode is expected to give the same result as
                        // PM_Normal.
                        const TPixelMode M = C.Mode == PM_Mul ? PM_Normal : C.Mode;
                        const bool Normal = M == PM_Normal || (M == PM_ColPlane && k == 1);
                        // Partial blends round differently by depth: 32 bits divides the sum once,
                        // 24 bits floors each product. With c = 64, d = 100 and A = 77, the first
                        // gives 22828 / 256 = 89, the second 19 + 69 = 88. Add and Sub cap the
                        // scaled colour at 255 before applying it: 192 at A = 512 would be 384.
                        if (Normal && A >= 256)
                            e = c;
                        else if (Normal && C.Bits == 32)
                            e = (c * A + d * (256 - A)) / 256;
                        else if (Normal)
                            e = Clamp8(FloorDiv256(c * A) + FloorDiv256(d * (256 - A)));
                        else if (M == PM_Add)
                            e = Clamp8(d + std::min(255, FloorDiv256(c * A)));
                        else if (M == PM_Sub)
                            e = Clamp8(d - std::min(255, FloorDiv256(c * A)));
                    }
                    ASSERT_EQ(B.GetPixelP(x, y)[k], e)
                        << C.Bits << " bits, mode " << int(C.Mode) << ", A " << C.Alpha << " at " << x << "," << y
                        << " byte " << k;
                }
    }
}

TEST(DIBFills, FramesAndOutlines)
{
    TDIB B(6, 6, 32, true);
    B.FillRect(B.GetRect(), 0, 256);
    B.DrawRect({1, 1, 5, 5}, 7, 256, 10); // wider than half: the whole rectangle, nothing outside
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            EXPECT_EQ(B.ReadPixel(x, y), (x >= 1 && x < 5 && y >= 1 && y < 5) ? 7u : 0u);

    B.FillRect(B.GetRect(), 0, 256);
    // The first colour takes the left and top edges, the second the right and bottom. The top
    // right and bottom left corners go to the second colour, and the inside is not filled.
    B.Frame3D({0, 0, 4, 4}, 1, 2, 256);
    const uint32_t Bevel[4][4] = {{1, 1, 1, 2}, {1, 0, 0, 2}, {1, 0, 0, 2}, {2, 2, 2, 2}};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(B.ReadPixel(x, y), Bevel[y][x]) << x << "," << y;

    B.FillRect(B.GetRect(), 0, 256);
    B.SetClipR({1, 1, 5, 5}, 3);
    // Only the ring between the clip rectangle and the given one is painted; pixels beyond the
    // clip keep 0.
    B.FillOutsideRect({2, 2, 4, 4}, 9, 256);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            const bool InClip = x >= 1 && x < 5 && y >= 1 && y < 5, InRect = x >= 2 && x < 4 && y >= 2 && y < 4;
            EXPECT_EQ(B.ReadPixel(x, y), InClip && !InRect ? 9u : 0u) << x << "," << y;
        }
    // (0, 0) lies outside the clip, so nothing is written; (1, 1) is its first inner pixel and
    // changes from 9 to 5.
    B.DrawPixel_Safe(0, 0, 5);
    EXPECT_EQ(B.ReadPixel(0, 0), 0u);
    B.DrawPixel_Safe(1, 1, 5);
    EXPECT_EQ(B.ReadPixel(1, 1), 5u);
    // The clip has to go first, as the pixels for ForceAlpha lie outside it. Their top byte
    // becomes 0xFF and the colour bytes stay 0.
    B.NoClipR();
    B.ForceAlpha({0, 0, 2, 1});
    EXPECT_EQ(B.ReadPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(B.ReadPixel(2, 0), 0u);
}

TEST(DIBFills, AntiAliasedRectangles)
{
    // (10.5, 10.5)-(11.5, 11.5): four pixels at a quarter each.
    TDIB B(20, 20, 32, true);
    B.FillRect(B.GetRect(), 0, 256);
    B.FillRect_A({10.5f, 10.5f, 11.5f, 11.5f}, 0xFFFFFFFF, 256, 0);
    for (const auto& [x, y] : {std::pair{10, 10}, {11, 10}, {10, 11}, {11, 11}})
        EXPECT_NEAR(int32_t(B.ReadPixel(x, y) & 255), 64, 2) << x << "," << y;
    EXPECT_EQ(B.ReadPixel(9, 10), 0u);
    EXPECT_EQ(B.ReadPixel(12, 11), 0u);

    // Coverage adds up to the area: edges reach at most 255/256 and each blend floors, so
    // within two units per edge pixel.
    const TRectA<float> Rects[] = {{2.25f, 3.75f, 9.5f, 6.125f}, {4.3f, 4.3f, 4.7f, 9.9f}, {1.0f, 1.0f, 5.0f, 2.0f}};
    // The three rectangles cover fractional edges on four sides, a strip 0.4 wide inside the
    // single column 4, and whole-pixel edges.
    for (const auto& R : Rects) {
        B.FillRect(B.GetRect(), 0, 256);
        B.FillRect_A(R, 0xFFFFFFFF, 256, 0);
        double Sum = 0;
        int32_t Edge = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                const int32_t v = int32_t(B.ReadPixel(x, y) & 255);
                Sum += v;
                // Only partly covered pixels widen the tolerance; those at 0 or 255 add none.
                Edge += v > 0 && v < 255;
            }
        // For the first rectangle this is 7.25 x 2.375 x 255, about 4390.8.
        const double Area = double(R.Right - R.Left) * (R.Bottom - R.Top) * 255;
        EXPECT_NEAR(Sum, Area, 2 * Edge) << R.Left;
    }
}

TEST(DIBFills, DitheredGradients)
{
    TDIB B(16, 16, 32, true);
    const uint32_t C1 = 0xFF102030, C2 = 0xFF304050;
    B.FillRectVGrad({0, 0, 16, 16}, C1, C2, 256, 0);
    // Each 4 x 4 block averages to the exact colour of its rows within 1/16.
    for (int32_t by = 0; by < 16; by += 4)
        for (int32_t bx = 0; bx < 16; bx += 4)
            for (int k = 0; k < 3; ++k) {
                double Sum = 0, Exact = 0;
                for (int32_t y = by; y < by + 4; ++y) {
                    // Row 0 is exactly C1 and row 15 exactly C2, hence 15 and not 16. Byte 0 runs
                    // from 48 to 80, so row 1 should be about 50.13, which only an average over
                    // dithered pixels can show.
                    const double t = y / 15.0;
                    Exact += ((C1 >> (8 * k)) & 255) * (1 - t) + ((C2 >> (8 * k)) & 255) * t;
                    for (int32_t x = bx; x < bx + 4; ++x)
                        Sum += B.GetPixelP(x, y)[k];
                }
                // Sum holds 16 pixels but Exact only one value per row, hence the different
                // divisors. The tiny extra term absorbs rounding in the doubles.
                EXPECT_NEAR(Sum / 16, Exact / 4, 1.0 / 16 + 1e-9) << bx << "," << by << " byte " << k;
            }
    EXPECT_EQ(B.DitherX, 0); // the dither origin is reset afterwards

    // One row: the first colour, or halfway with the alternative steps.
    TDIB Row(4, 1, 32, true);
    // With a single row there is no distance between first and last row to divide by, so this case
    // needs its own rule.
    Row.FillRectVGrad({0, 0, 4, 1}, 0xFF000000, 0xFFFFFFFF, 256, 0);
    EXPECT_NEAR(double(Row.GetPixelP(0, 0)[1]), 0, 1);
    Row.FillRectVGrad({0, 0, 4, 1}, 0xFF000000, 0xFF808080, 256, FRVG_Alt);
    EXPECT_NEAR(double(Row.GetPixelP(1, 0)[1]), 64, 1);

    // Touching fills with a fixed origin continue one pattern across the seam.
    TDIB Whole(8, 4, 32, true), Halves(8, 4, 32, true);
    // The fills blend at 200: both start from the same pixels.
    Whole.FillRect({0, 0, 8, 4}, 0, 256);
    Halves.FillRect({0, 0, 8, 4}, 0, 256);
    // Both ends of the gradient are the same colour, so only the dither can make pixels differ.
    // Over black, byte 1 gives 80 x 200 / 256 = 62.5, a fraction that the pattern has to settle.
    // The seam at x = 3 is no multiple of 4, so a pattern restarted there would not line up.
    Whole.FillRectVGrad({0, 0, 8, 4}, 0xFF405060, 0xFF405060, 200, FRVG_NoDitherOrigin);
    Halves.FillRectVGrad({0, 0, 3, 4}, 0xFF405060, 0xFF405060, 200, FRVG_NoDitherOrigin);
    Halves.FillRectVGrad({3, 0, 8, 4}, 0xFF405060, 0xFF405060, 200, FRVG_NoDitherOrigin);
    EXPECT_TRUE(SamePixels(Whole, Halves));
}

TEST(DIBFills, Patterns)
{
    TDIB B(8, 8, 32, true), Shifted(8, 8, 32, true);
    B.FillRect_Pattern({0, 0, 8, 8}, 1, 2, 3, 0);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(B.ReadPixel(x, y), (x + y) % 2 ? 2u : 1u);
    B.FillRect_Pattern({0, 0, 8, 8}, 1, 2, 3, 1);
    const uint32_t Stripes[4] = {1, 3, 2, 3};
    // Adding 4 keeps the index from going negative: x = 0, y = 1 gives -1, then 3.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(B.ReadPixel(x, y), Stripes[((x - y) % 4 + 4) % 4]);
    // The phase follows the dither origin: a shifted origin shifts the pattern.
    for (int32_t Pattern = 0; Pattern <= 4; ++Pattern) {
        B.ResetDitherOrigin();
        B.FillRect_Pattern({0, 0, 8, 8}, 1, 2, 3, Pattern);
        // Moving the origin by (1, 2) must move the picture by the same amount, so only the 7 x 6
        // pixels present in both are compared.
        Shifted.SetDitherOrigin(1, 2);
        Shifted.FillRect_Pattern({0, 0, 8, 8}, 1, 2, 3, Pattern);
        for (int32_t y = 0; y < 6; ++y)
            for (int32_t x = 0; x < 7; ++x)
                EXPECT_EQ(Shifted.ReadPixel(x + 1, y + 2), B.ReadPixel(x, y)) << Pattern;
    }
    B.SetPixelMode(PM_Add);
    // Add mode works on what the loop left behind. A byte at 0 goes to 254 and then to 255, while
    // one already above 0 reaches 255 here and must stay there instead of wrapping.
    B.FillRect(B.GetRect(), 0xFEFEFEFE, 256);
    B.FillRect_Pattern({0, 0, 8, 8}, 0x01010101, 0x02020202, 3, 0);
    EXPECT_EQ(B.ReadPixel(0, 0), 0xFFFFFFFFu);
}
