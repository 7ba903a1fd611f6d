#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Units/gui/DIBCircles.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/AATestHelpers.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

constexpr uint32_t White = 0xFFFFFFFF;

// The coverage model in double precision, before conversion to an integer.
double CircleModel(double r2, double d1, double d2)
{
    const double Out = std::min((d2 * d2 - r2) / (2 * d2), 1.0);
    if (d1 <= 1)
        return Out;
    const double m = std::max(d1 - 1, std::ldexp(1.0, -10));
    return Out * std::min((r2 - m * m) / (2 * m), 1.0);
}

TEST(DIBCircles, EdgeCases)
{
    {
        TBlackDIB B(9, 9);
        B.DrawCircle_A(4, 4, 0, 0.5f, White, 1);
        EXPECT_EQ(OpacitySum(B), 64); // the centre alone, at 256 x 0.25
        EXPECT_EQ(OpacityAt(B, 4, 4), 64);
    }
    {
        // d1 = d2: a band about one pixel wide between d2 - 1 and d2.
        TBlackDIB B(30, 30);
        B.DrawCircle_A(15, 15, 10, 10, White, 1);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                const double r = std::hypot(x - 15.0, y - 15.0);
                if (r < 8.9 || r > 10.1) {
                    EXPECT_EQ(OpacityAt(B, x, y), 0) << x << "," << y;
                }
            }
        EXPECT_GT(OpacitySum(B), 0);
    }
    {
        TBlackDIB A(20, 20), B(20, 20);
        A.DrawCircle_A(9.3f, 10.6f, 0.5f, 6, White, 0.7f); // d1 <= 1 is a disc
        B.DrawCircle_A(9.3f, 10.6f, 0, 6, White, 0.7f);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
                EXPECT_NEAR(OpacityAt(A, x, y), OpacityAt(B, x, y), 1) << x << "," << y;
    }
    const struct { float d1, d2, Alpha; } Nothing[] = {{0, 5, 0}, {0, 0, 1}, {0, -3, 1}, {6, 5, 1}, {NAN, 5, 1}};
    for (const auto& C : Nothing) {
        TBlackDIB B(20, 20);
        B.DrawCircle_A(10, 10, C.d1, C.d2, White, C.Alpha);
        EXPECT_EQ(OpacitySum(B), 0) << C.d1 << " " << C.d2 << " " << C.Alpha;
    }
    {
        // Alpha 1: opacity 256 only where the coverage is 1.
        TBlackDIB B(30, 30);
        B.DrawCircle_A(14.5f, 15.25f, 0, 9, White, 1);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 30; ++x) {
                const double c = CircleModel(std::pow(x - 14.5, 2) + std::pow(y - 15.25, 2), 0, 9);
                EXPECT_EQ(OpacityAt(B, x, y) == 256, c >= 1 - 1e-6) << x << "," << y;
            }
    }
}

// Every pixel of both routes against the model in double precision: the span route rounds, the
// box route truncates, and the span route's flat inside blends by FillRect's formula.
TEST(DIBCircles, RoutesFollowTheModel)
{
    TRandomPoints P(11);
    for (int n = 0; n < 40; ++n) {
        const float x = P.Next(15, 25), y = P.Next(15, 25), d2 = P.Next(0.3f, 14);
        const float d1 = n % 3 == 0 ? 0 : P.Next(0, d2), Alpha = n % 4 == 0 ? 1 : P.Next(0.1f, 1);
        TBlackDIB Box(40, 40), Span(40, 40);
        TRect R;
        ASSERT_TRUE(CircleBox(Box, x, y, d2, R));
        DrawCircleBox_A(Box, R, x, y, d1, d2, White, Alpha);
        DrawCircleSpans_A(Span, R, x, y, d1, d2, White, Alpha);
        for (int32_t j = 0; j < 40; ++j)
            for (int32_t i = 0; i < 40; ++i) {
                const double v = 256 * Alpha * CircleModel(std::pow(i - x, 2) + std::pow(j - y, 2), d1, d2);
                const int32_t Rounded = std::max<int32_t>(std::lround(v), 0), Truncated = std::max<int32_t>(int(v), 0);
                // Opacity 1 reads back as 0.
                EXPECT_NEAR(OpacityAt(Box, i, j), Truncated > 1 ? Truncated : 0, 1) << n << ": " << i << "," << j;
                EXPECT_NEAR(OpacityAt(Span, i, j), Rounded > 1 ? Rounded : 0, 1) << n << ": " << i << "," << j;
                EXPECT_NEAR(Box.GetPixelP(i, j)[0], Span.GetPixelP(i, j)[0], 1) << n << ": " << i << "," << j;
            }
    }
}

// The sum of a disc's opacities is the integral of the coverage model, 256 pi d2 (d2 - 1), a
// ring's the difference of two such; on the pixel grid the model itself strays up to 1.7 % from
// the integral below d2 = 8, so small shapes get 2 %.
TEST(DIBCircles, OpacitySumsMatchTheCoverageIntegral)
{
    TRandomPoints P(5);
    for (int n = 0; n < 40; ++n) {
        const float x = P.Next(40, 60), y = P.Next(40, 60), d2 = P.Next(4, 35);
        const bool Ring = n % 2 == 1;
        const float d1 = Ring ? P.Next(1.5f, d2 - 2) : 0;
        TBlackDIB B(100, 100);
        B.DrawCircle_A(x, y, d1, d2, White, 1);
        const double Expected = 256 * M_PI * (d2 * (d2 - 1.0) - (Ring ? d1 * (d1 - 1.0) : 0));
        const double Tolerance = (d2 >= 8 && (!Ring || d1 >= 8) ? 0.01 : 0.02) * Expected;
        EXPECT_NEAR(double(OpacitySum(B)), Expected, Tolerance) << "d1 " << d1 << " d2 " << d2;
    }
}

} // namespace
