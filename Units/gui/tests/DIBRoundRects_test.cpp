/*
 * Tests rounded fills and outlines, mainly by measuring how much alpha they leave behind. A shape
 * is drawn on a store reset to zero, its alpha is summed into a count of covered pixels, and that
 * count is held against the area given by plain geometry. Where a simpler drawing should give the
 * same picture, as with square corners or an oversized radius, two bitmaps are compared pixel by
 * pixel instead. The reset has to come before each drawing, since leftovers would count as
 * coverage.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

// Returns the bitmap it was given, so a test can clear and draw in one chained statement.
TDIB& RoundRectsCleared(TDIB& B)
{
    B.FillRect(B.GetRect(), 0, 256);
    return B;
}

// Antialiased edge pixels count by their share: alpha 51 adds 0.2 of a pixel. The sum is an area
// only if the store was zero and the colour opaque.
double RoundRectsCoverage(const TDIB& B)
{
    double Sum = 0;
    for (int32_t y = 0; y < B.Height(); ++y)
        for (int32_t x = 0; x < B.Width(); ++x)
            Sum += (StorePixel(B, x, y) >> 24) / 255.0;
    return Sum;
}

// A W x H rectangle whose Rounded corners have radius r: corners are sampled at pixel centres,
// so the discs' edges lie half a pixel beyond their radius.
double RoundedArea(double W, double H, double r, int Rounded) { return W * H - Rounded * (1 - M_PI / 4) * r * r; }

} // namespace

TEST(DIBRoundRects, FilledAreaMatchesTheShape)
{
    TDIB B(80, 60, 32, true);
    const TRect R{5, 6, 65, 46};
    struct {
        bool TL, TR, BL, BR;
        int Rounded;
        int32_t Alpha;
    } const Cases[] = {{true, true, true, true, 4, 256},
                       {true, false, false, false, 1, 256},
                       {false, true, true, false, 2, 128},
                       {false, false, false, false, 0, 256}};
    for (const auto& Case : Cases) {
        RoundRectsCleared(B).FillRoundedRect_A(R, 12, 0xFFFFFFFF, Case.Alpha, Case.TL, Case.TR, Case.BL, Case.BR);
        // Four corners give 60 x 40 - 4 x 0.2146 x 12.5² = about 2266 pixels; two corners at alpha
        // 128 give half of 2333, about 1166.
        const double Area = RoundedArea(60, 40, 12.5, Case.Rounded) * Case.Alpha / 256;
        EXPECT_NEAR(RoundRectsCoverage(B), Area, 0.005 * Area) << Case.Rounded;
    }
    // All corners square is the plain fill.
    TDIB Plain(80, 60, 32, true);
    // B still holds the last case, so the case with four square corners at alpha 256 must stay
    // last in the table.
    RoundRectsCleared(Plain).FillRect(R, 0xFFFFFFFF, 256);
    EXPECT_TRUE(SamePixels(B, Plain));
}

TEST(DIBRoundRects, RadiusBeyondHalfTheSideGivesAPillOrADisc)
{
    TDIB Big(50, 30, 32, true), Half(50, 30, 32, true);
    for (const TRect& R : {TRect{2, 3, 42, 23}, TRect{5, 5, 25, 25}}) {
        RoundRectsCleared(Big).FillRoundedRect_A(R, 100, 0xFF80C0E0, 256, true, true, true, true);
        // Both rectangles are 20 high, so d is 10 and the radius of 100 has to act as 10.
        const int32_t d = std::min(R.Right - R.Left, R.Bottom - R.Top) / 2;
        RoundRectsCleared(Half).FillRoundedRect_A(R, d, 0xFF80C0E0, 256, true, true, true, true);
        EXPECT_TRUE(SamePixels(Big, Half));
        // The ends are round: the middle of the left end (nearly) full, its top corner empty.
        EXPECT_GT(StorePixel(Big, R.Left, (R.Top + R.Bottom) / 2) >> 24, 200u);
        EXPECT_EQ(StorePixel(Big, R.Left, R.Top) >> 24, 0u);
    }
}

TEST(DIBRoundRects, OutlineAreaIsTheRingBetweenTheTwoShapes)
{
    TDIB B(80, 60, 32, true);
    const TRect R{5, 6, 65, 46};
    for (int32_t w : {1, 3, 5}) {
        RoundRectsCleared(B).DrawRoundedRect_A(R, 10, w, 0xFFFFFFFF, 256, true, true, true, true);
        // For w = 3 the inner shape is 54 x 34 with radius 7.5, so the ring covers about 2305 -
        // 1788 = 518 pixels.
        const double Area = RoundedArea(60, 40, 10.5, 4) - RoundedArea(60 - 2 * w, 40 - 2 * w, 10.5 - w, 4);
        EXPECT_NEAR(RoundRectsCoverage(B), Area, 0.01 * Area) << w;
        EXPECT_EQ(StorePixel(B, 35, 26), 0u) << w;
    }
    // Square corners: the plain frame.
    TDIB Frame(80, 60, 32, true);
    RoundRectsCleared(B).DrawRoundedRect_A(R, 10, 4, 0xFFFFFFFF, 256, false, false, false, false);
    RoundRectsCleared(Frame).DrawRect(R, 0xFFFFFFFF, 256, 4);
    EXPECT_TRUE(SamePixels(B, Frame));
}

TEST(DIBRoundRects, LineAtLeastAsWideAsTheRadiusClosesTheInnerCorners)
{
    TDIB B(40, 40, 32, true);
    const TRect R{4, 4, 34, 30};
    // The line is wider than the radius, so the hole is a plain 18 x 14 rectangle from (10, 10).
    // The 3 x 3 outer corner squares are left out of the comparison because their pixels may be
    // partly covered.
    const int32_t d = 3, w = 6;
    RoundRectsCleared(B).DrawRoundedRect_A(R, d, w, 0xFFFFFFFF, 256, true, true, true, true);
    for (int32_t y = R.Top; y < R.Bottom; ++y)
        for (int32_t x = R.Left; x < R.Right; ++x) {
            const bool InBand = x < R.Left + w || x >= R.Right - w || y < R.Top + w || y >= R.Bottom - w;
            const bool InCornerSquare = (x < R.Left + d || x >= R.Right - d) && (y < R.Top + d || y >= R.Bottom - d);
            if (!InCornerSquare) {
                ASSERT_EQ(StorePixel(B, x, y) >> 24, InBand ? 255u : 0u) << x << "," << y;
            }
        }
}

TEST(DIBRoundRects, ThinAndEmptyRectanglesOfTheOutline)
{
    TDIB B(20, 20, 32, true), Expected(20, 20, 32, true);
    // One row is thinner than the line and leaves no room for a hole or a curve, so a plain fill
    // is expected.
    RoundRectsCleared(B).DrawRoundedRect_A({2, 2, 18, 3}, 5, 2, 0xFFFFFFFF, 256, true, true, true, true);
    RoundRectsCleared(Expected).FillRect({2, 2, 18, 3}, 0xFFFFFFFF, 256);
    EXPECT_TRUE(SamePixels(B, Expected));
    RoundRectsCleared(B).DrawRoundedRect_A({2, 2, 18, 2}, 5, 2, 0xFFFFFFFF, 256, true, true, true, true);
    RoundRectsCleared(B).DrawRoundedRectVGrad_A({2, 2, 2, 18}, 5, 2, 0xFFFFFFFF, 0xFFFFFFFF, 256);
    EXPECT_EQ(RoundRectsCoverage(B), 0);
}

TEST(DIBRoundRects, GradientOutlineRunsFromTopColourToBottomColour)
{
    TDIB B(60, 60, 32, true);
    const TRect R{5, 5, 55, 45};
    RoundRectsCleared(B).DrawRoundedRectVGrad_A(R, 8, 3, 0xFFFF0000, 0xFF0000FF, 256);
    // Rows 6 and 43 are the middles of the 3-pixel top and bottom bands. A ramp over all 40 rows
    // would change by about 6 a row, so exact colours here mean the bands are not part of it.
    EXPECT_EQ(StorePixel(B, 30, 6), 0xFFFF0000u);
    EXPECT_EQ(StorePixel(B, 30, 43), 0xFF0000FFu);
    // Row 25 is halfway between 5 and 45, where red and blue should each be near 128.
    const uint32_t Side = StorePixel(B, 6, 25);
    EXPECT_EQ(Side >> 24, 255u);
    EXPECT_NEAR(int32_t(Side >> 16 & 255), 128, 16);
    EXPECT_NEAR(int32_t(Side & 255), 128, 16);
    // Top corners in the top colour, bottom ones in the bottom colour.
    EXPECT_TRUE((StorePixel(B, 7, 7) & 0xFF) == 0 && (StorePixel(B, 7, 7) >> 16 & 0xFF) > 0);
    EXPECT_TRUE((StorePixel(B, 7, 42) >> 16 & 0xFF) == 0 && (StorePixel(B, 7, 42) & 0xFF) > 0);
    EXPECT_EQ(StorePixel(B, 30, 25), 0u);
    const double Area = RoundedArea(50, 40, 8.5, 4) - RoundedArea(44, 34, 5.5, 4);
    EXPECT_NEAR(RoundRectsCoverage(B), Area, 0.01 * Area);
}
