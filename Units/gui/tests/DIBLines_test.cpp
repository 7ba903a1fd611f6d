#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/AATestHelpers.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

constexpr uint32_t LineWhite = 0xFFFFFFFF;

// Distance from (px, py) to the segment, beyond its ends to the nearer end point.
double SegmentDistance(double px, double py, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1, dd = dx * dx + dy * dy;
    const double t = dd > 0 ? std::clamp(((px - x1) * dx + (py - y1) * dy) / dd, 0.0, 1.0) : 0;
    return std::hypot(px - x1 - t * dx, py - y1 - t * dy);
}

// Every pixel against the distance field: round(256 Alpha min(d - dist, 1)).
void ExpectDistanceField(const TDIB& B, double x1, double y1, double x2, double y2, double d, double Alpha)
{
    for (int32_t j = 0; j < B.Height(); ++j)
        for (int32_t i = 0; i < B.Width(); ++i) {
            const double v = 256 * Alpha * std::min(d - SegmentDistance(i, j, x1, y1, x2, y2), 1.0);
            const int32_t e = std::max<int32_t>(std::lround(v), 0);
            ASSERT_NEAR(OpacityAt(B, i, j), e > 1 ? e : 0, 1) << i << "," << j << " of " << x1 << "," << y1 << " "
                                                              << x2 << "," << y2 << " d " << d;
        }
}

TEST(DIBLines, FollowTheDistanceField)
{
    TRandomPoints P(21);
    for (int n = 0; n < 60; ++n) {
        const float x1 = P.Next(8, 40), y1 = P.Next(8, 40), d = P.Next(0.5f, 6);
        // Every fifth a dot, every seventh flat, the rest at any angle.
        const float x2 = n % 5 == 0 ? x1 : P.Next(8, 40), y2 = n % 5 == 0 ? y1 : n % 7 == 0 ? y1 : P.Next(8, 40);
        const float Alpha = n % 3 ? 1 : P.Next(0.2f, 1);
        TBlackDIB B(48, 48);
        B.DrawLineEx_A(x1, y1, x2, y2, d, LineWhite, 0, Alpha);
        ExpectDistanceField(B, x1, y1, x2, y2, d, Alpha);
    }
}

// The opacities add up to the integral of the coverage, 256 (2 L (d - 1/2) + pi (d^2 - d + 1/3)).
TEST(DIBLines, OpacitySumsMatchTheCoverageIntegral)
{
    TRandomPoints P(8);
    for (const double Degrees : {0.0, 30.0, 45.0, 90.0})
        for (int n = 0; n < 8; ++n) {
            const double a = Degrees * M_PI / 180, L = P.Next(6, 40), d = P.Next(1.5f, 6);
            const float x1 = P.Next(20, 22), y1 = P.Next(20, 22);
            const float x2 = float(x1 + L * std::cos(a)), y2 = float(y1 + L * std::sin(a));
            // Both ends pulled in by 0.6 d on odd runs: the length shrinks by 1.2 d.
            const bool Pulled = n % 2 == 1;
            TBlackDIB B(80, 80);
            B.DrawLineEx_A(x1, y1, x2, y2, float(d), LineWhite, Pulled ? 0x99009900u : 0u, 1);
            const double Len = Pulled ? L - 2 * d * 153 / 255 : L;
            const double Expected = 256 * (2 * Len * (d - 0.5) + M_PI * (d * d - d + 1.0 / 3));
            EXPECT_NEAR(double(OpacitySum(B)), Expected, 0.02 * Expected) << Degrees << " deg, L " << L << " d " << d;
        }
}

TEST(DIBLines, EdgeCases)
{
    {
        // Alpha 1 writes the core with the colour itself; below 1 every pixel is blended.
        TDIB B(20, 20, 32, true);
        B.FillRect(B.GetRect(), 0xFFFFFFFF, 256);
        B.DrawLineEx_A(3, 10, 16, 10, 3, 0x40102030, 0, 1);
        EXPECT_EQ(B.ReadPixel(10, 10), 0x40102030u);
        B.FillRect(B.GetRect(), 0xFFFFFFFF, 256);
        B.DrawLineEx_A(3, 10, 16, 10, 3, 0x40102030, 0, 0.99f);
        EXPECT_NE(B.ReadPixel(10, 10), 0x40102030u);
        EXPECT_NE(B.ReadPixel(10, 10), 0xFFFFFFFFu);
    }
    const struct { uint32_t Caps; float sx1, sx2; } Caps[] = {
        {0x0000FF00, 15, 20},  // c1 = 255 with d beyond half the length: half the length
        {0xFF000000, 10, 15},  // c2 alike at the end
        {0xFF00FF00, 15, 15},  // both: the ends meet in the middle
        {0x00FF00FF, 10, 20},  // the unused bytes change nothing
    };
    for (const auto& C : Caps) {
        TBlackDIB A(32, 20), B(32, 20);
        A.DrawLineEx_A(10, 10, 20, 10, 8, LineWhite, C.Caps, 0.8f);
        B.DrawLineEx_A(C.sx1, 10, C.sx2, 10, 8, LineWhite, 0, 0.8f);
        EXPECT_TRUE(SamePixels(A, B)) << std::hex << C.Caps;
    }
    {
        TBlackDIB B(20, 20);
        B.SetClipR({0, 0, 5, 5}, 3);
        B.DrawLineEx_A(10, 10, 15, 15, 2, LineWhite, 0, 1); // the box misses the clip rectangle
        B.DrawLineEx_A(10, 10, 15, 15, NAN, LineWhite, 0, 1);
        B.NoClipR();
        B.DrawLineEx_A(10, 10, NAN, 15, 2, LineWhite, 0, 1);
        EXPECT_EQ(OpacitySum(B), 0);
    }
}

} // namespace
