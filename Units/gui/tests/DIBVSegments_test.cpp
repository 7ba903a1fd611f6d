#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Units/gui/DIBVSegY.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/AATestHelpers.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

constexpr uint32_t SegWhite = 0xFFFFFFFF;

int32_t RowSum(const TDIB& B, int32_t y)
{
    int32_t Sum = 0;
    for (int32_t x = 0; x < B.Width(); ++x)
        Sum += OpacityAt(B, x, y);
    return Sum;
}

TEST(DIBVSegments, DrawVSegmentEdgeCases)
{
    const struct { float x, y1, y2; int32_t Cols[2]; int32_t Row0, Row1, Opacity; } Cases[] = {
        {4, 2, 6, {4, 4}, 2, 6, 256},     // integer x without skew: one column, full
        {4.5f, 3, 3, {4, 5}, 3, 3, 128},  // half a pixel over: two halves; y1 = y2: one row
        {7, 5, 1, {7, 7}, 1, 5, 256},     // drawn upward
    };
    for (const auto& C : Cases) {
        TBlackDIB B(10, 10);
        B.DrawVSegment(C.x, 0, C.y1, C.y2, SegWhite, 0, 256, 0);
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 10; ++x) {
                const bool In = (x == C.Cols[0] || x == C.Cols[1]) && y >= C.Row0 && y <= C.Row1;
                EXPECT_EQ(OpacityAt(B, x, y), In ? C.Opacity : 0) << C.x << ": " << x << "," << y;
            }
    }
}

// Each row of a segment holds its vertical coverage J, spread over the columns around the centre,
// whatever the slant (to either side), the weight row 0 and the connect mode.
TEST(DIBVSegments, RowsSumToTheirVerticalCoverage)
{
    TRandomPoints P(3);
    for (int n = 0; n < 200; ++n) {
        const float x = P.Next(10, 20), Skew = P.Next(-4, 4), y1 = P.Next(2, 28), y2 = P.Next(2, 28);
        const int32_t Connect = n % 2;
        TBlackDIB B(32, 32);
        B.DrawVSegment(x, Skew, y1, y2, SegWhite, 0, 256, Connect);
        double Top = std::min(y1, y2), Bottom = std::max(y1, y2) + 1.0;
        const double h = Bottom - Top, k = h > 2 ? 0.5 : (h - 1) * 0.5;
        if (Connect) {
            Top += k;
            Bottom -= k;
        }
        for (int32_t y = 0; y < 32; ++y) {
            const double J = 256 * std::clamp(std::min(Bottom, y + 1.0) - std::max(Top, double(y)), 0.0, 1.0);
            // Rows cut by both ends do not occur: every segment is at least a pixel tall.
            EXPECT_NEAR(RowSum(B, y), J, 3) << n << " row " << y << " of " << y1 << ".." << y2 << " skew " << Skew;
        }
    }
}

TEST(DIBVSegments, ChainedSegmentsShareTheirEnd)
{
    for (const int32_t Connect : {0, 1}) {
        TBlackDIB A(10, 20), B(10, 20);
        A.DrawVSegment(3, 1, 2, 9, SegWhite, 0, 256, Connect);
        B.DrawVSegment(4, 1, 9, 15, SegWhite, 0, 256, Connect);
        int32_t Shared = 0;
        for (int32_t x = 0; x < 10; ++x)
            Shared += std::min(OpacityAt(A, x, 9), OpacityAt(B, x, 9));
        if (Connect)
            EXPECT_LE(RowSum(A, 9) + RowSum(B, 9), 258); // the shared row is covered once in total
        else
            EXPECT_GT(Shared, 0); // drawn whole, both hold the shared row
    }
}

TEST(DIBVSegments, GradUpRamp)
{
    const struct { float y1, y2; int32_t y3; std::vector<int32_t> Expected; } Cases[] = {
        {2, 5, 7, {0, 0, 64, 128, 192, 256, 256, 256, 0}},  // step 256 / 4, full below y2
        {4, 4, 6, {0, 0, 0, 0, 256, 256, 256, 0, 0}},       // y1 = y2: the first row full
        {5, 2, 3, {0, 0, 64, 128, 0, 0, 0, 0, 0}},          // swapped, cut at y3
        {2, 5, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}},             // y3 above the first row
    };
    for (const auto& C : Cases) {
        TBlackDIB B(3, 9);
        B.FillVSegment_GradUp(1, C.y1, C.y2, C.y3, SegWhite, 0, 256);
        for (int32_t y = 0; y < 9; ++y)
            EXPECT_EQ(OpacityAt(B, 1, y), C.Expected[size_t(y)]) << C.y1 << ".." << C.y2 << " row " << y;
    }
}

TEST(DIBVSegments, GradUpDownFades)
{
    const struct { float yMax1, yMax2, yMin1, yMin2; std::vector<int32_t> Expected; } Cases[] = {
        {2.5f, 2.5f, 6.5f, 6.5f, {0, 0, 128, 256, 256, 256, 256, 128, 0}}, // one row of fade at each end
        {1, 4, 7, 7, {0, 64, 128, 192, 256, 256, 256, 256, 0}},            // fading in over four rows
        {4, 1, 5, 7, {0, 64, 128, 192, 256, 256, 171, 85, 0}},               // both pairs given swapped
    };
    for (const auto& C : Cases) {
        TBlackDIB B(3, 9);
        B.SetPixelMode(PM_Mul); // the blend path: opacities read back exactly
        B.FillVSegment_GradUpDown(1, C.yMax1, C.yMax2, C.yMin1, C.yMin2, SegWhite, 0, 256);
        for (int32_t y = 0; y < 9; ++y)
            EXPECT_NEAR(OpacityAt(B, 1, y), C.Expected[size_t(y)], 1) << C.yMax1 << " row " << y;
    }
}

TEST(DIBVSegments, FastPathMatchesBlendPath)
{
    TRandomPoints P(9);
    for (int n = 0; n < 100; ++n) {
        TDIB Fast(4, 40, 32, true);
        FillRandom(Fast, uint32_t(n));
        TDIB Blend(Fast, true);
        Blend.SetPixelMode(PM_Mul);
        const float a = P.Next(0, 40), b = P.Next(0, 40), c = P.Next(0, 40), d = P.Next(0, 40);
        const uint32_t Color = uint32_t(n + 1) * 2654435761u;
        const int32_t Weight = n % 4, Alpha = int32_t(P.Next(0, 256));
        Fast.FillVSegment_GradUpDown(2, a, b, c, d, Color, Weight, Alpha);
        Blend.FillVSegment_GradUpDown(2, a, b, c, d, Color, Weight, Alpha);
        for (int32_t y = 0; y < 40; ++y)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(Fast.GetPixelP(2, y)[k], Blend.GetPixelP(2, y)[k], 1) << n << " row " << y;
    }
}

TEST(DIBVSegments, VSegYAdvance)
{
    TVSegY S;
    S.Advance(5, 5, 0, VSegY_FirstColumn); // equal pair, step 0: unchanged
    EXPECT_EQ(S.yMax2, 5);
    EXPECT_EQ(S.yMin2, 5);
    EXPECT_EQ(S.yMax1, 5);
    S.Advance(10, 10.3f, -1, VSegY_FirstColumn); // 0.3 tall, step -1: narrowed by 0.15 a side
    EXPECT_FLOAT_EQ(S.yMax2, 10.15f);
    EXPECT_FLOAT_EQ(S.yMin2, 10.15f);
    S.Advance(20, 10, 3, VSegY_FirstColumn);
    EXPECT_FLOAT_EQ(S.yMax2, 9.75f);
    EXPECT_FLOAT_EQ(S.yMin2, 20.25f);
    const struct { int8_t Step; float Margin; } Steps[] = {{-9, -0.25f}, {-1, -0.25f}, {0, -0.125f}, {1, 0}, {2, 0.125f}, {3, 0.25f}, {100, 0.25f}};
    for (const auto& C : Steps) {
        S.Advance(20, 10, C.Step, VSegY_FirstColumn);
        EXPECT_FLOAT_EQ(S.yMax2, 10 - C.Margin) << int(C.Step);
        EXPECT_FLOAT_EQ(S.yMin2, 20 + C.Margin) << int(C.Step);
    }
    // Joined to the previous raw pair (10..20), unless told not to; the previous limits move on.
    S.Advance(30, 25, 1, 0);
    EXPECT_FLOAT_EQ(S.yMax1, 9.75f);
    EXPECT_FLOAT_EQ(S.yMax2, 10);
    EXPECT_FLOAT_EQ(S.yMin2, 30);
    S.Advance(40, 35, 1, VSegY_NoJoin);
    EXPECT_FLOAT_EQ(S.yMax1, 10);
    EXPECT_FLOAT_EQ(S.yMax2, 35);
    S.AdvanceThick(50, 45, 1.5f, 0);
    EXPECT_FLOAT_EQ(S.yMax2, 35 - 1.5f);
    EXPECT_FLOAT_EQ(S.yMin2, 50 + 1.5f);
    EXPECT_FLOAT_EQ(S.OldyMax, 45);
    EXPECT_FLOAT_EQ(S.OldyMin, 50);
    S.AdvanceThick(50, 45, 1.5f, VSegY_FirstColumn);
    EXPECT_FLOAT_EQ(S.yMax1, 43.5f);
    EXPECT_FLOAT_EQ(S.yMin1, 51.5f);
}

// A sine of a few columns' period: every column's drawn rows touch or overlap its neighbour's.
TEST(DIBVSegments, WaveformLoopLeavesNoGaps)
{
    const int32_t W = 300, H = 100;
    TBlackDIB B(W, H);
    TVSegY S;
    for (int32_t x = 0; x < W; ++x) {
        float Lo = 1e9f, Hi = -1e9f;
        for (int sub = 0; sub < 4; ++sub) {
            const float v = 50 + 40 * std::sin((x + sub / 4.0f) * 0.9f);
            Lo = std::min(Lo, v);
            Hi = std::max(Hi, v);
        }
        S.Advance(Lo, Hi, 1, x == 0 ? uint32_t(VSegY_FirstColumn) : 0u);
        B.FillVSegment_GradUpDown(x, S.yMax1, S.yMax2, S.yMin1, S.yMin2, SegWhite, 0, 256);
    }
    int32_t PrevTop = -1, PrevBottom = -1;
    for (int32_t x = 0; x < W; ++x) {
        int32_t Top = -1, Bottom = -1;
        for (int32_t y = 0; y < H; ++y)
            if (OpacityAt(B, x, y) > 0) {
                if (Top < 0)
                    Top = y;
                EXPECT_EQ(Bottom < 0 || Bottom == y - 1, true) << "column " << x << " broken at " << y;
                Bottom = y;
            }
        ASSERT_GE(Top, 0) << x;
        if (x > 0) {
            EXPECT_TRUE(Top <= PrevBottom + 1 && PrevTop <= Bottom + 1) << "gap before column " << x;
        }
        PrevTop = Top;
        PrevBottom = Bottom;
    }
}

} // namespace
