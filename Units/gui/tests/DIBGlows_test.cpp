/*
 * Checks the radial glow drawing calls by evaluating their opacity formulas in doubles and
 * comparing the result with the pixels drawn. Most checks draw white on black, where a pixel's
 * brightness gives its opacity on a scale of 0 to 256. Random circles test the general formulas,
 * fixed ones test degenerate arguments, and the aspect glow is also tested in the Add and Multiply
 * modes and with noise dithering. Mode, clip, dither origin and dither kind are set on the bitmap
 * before the draw call that uses them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/AATestHelpers.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

// Colour bytes of 255 leave the opacity as the only thing that shapes the result on a black
// bitmap.
constexpr uint32_t GlowWhite = 0xFFFFFFFF;

// Falls from 1 at u = 0 to 0 at u = 1 along an exponential curve; T = 3 gives (2 - 1) / 3 at u =
// 0.5. It is capped at 1 for negative u and goes negative beyond u = 1, so callers clamp. T must
// not be 0, since it is the divisor.
double Tension(double u, double T) { return std::min((std::pow(T + 1, 1 - u) - 1) / T, 1.0); }

// Every pixel's opacity against Model(dx, dy) (before rounding), within 2.
void ExpectField(const TDIB& B, float x, float y, const std::function<double(double, double)>& Model, const char* Name)
{
    for (int32_t j = 0; j < B.Height(); ++j)
        for (int32_t i = 0; i < B.Width(); ++i) {
            // The clamp turns negative model values outside a glow into 0 and limits those above
            // full opacity to 256. An expected opacity of 1 is then treated as 0.
            const int32_t e = int32_t(std::lround(std::clamp(Model(i - double(x), j - double(y)), 0.0, 256.0)));
            ASSERT_NEAR(OpacityAt(B, i, j), e > 1 ? e : 0, 2) << Name << " at " << i << "," << j;
        }
}

TEST(DIBGlows, FieldsFollowTheirFormulas)
{
    TRandomPoints P(13);
    for (int n = 0; n < 24; ++n) {
        // d2 is drawn before d1 because it limits d1, keeping the ring about a pixel wide or more.
        // With a radius up to 18 around a centre from 15 to 25, some circles run over the bitmap's
        // edge.
        const float x = P.Next(15, 25), y = P.Next(15, 25), d2 = P.Next(3, 18), d1 = P.Next(0, d2 - 1);
        const float Alpha = n % 3 ? 1 : P.Next(0.2f, 1), T = P.Next(0.05f, 12), a = P.Next(0.3f, 2);
        const double A = 256.0 * Alpha;
        {
            TBlackDIB B(40, 40);
            B.DrawGlowCircle_A(x, y, d1, d2, GlowWhite, Alpha, T);
            ExpectField(B, x, y, [&](double dx, double dy) {
                // Inside d1 the tension is capped at 1 and the second factor fades the inner edge
                // over one pixel: with d1 = 5 and r = 4.5 half the opacity is left, and at r = 4
                // none.
                const double r = std::hypot(dx, dy);
                return Tension((r - d1) / (d2 - d1), T) * std::min(r - d1 + 1, 1.0) * A;
            }, "glow");
        }
        {
            const bool Squared = n % 2;
            TBlackDIB B(40, 40);
            B.DrawInvGlowCircle_A(x, y, d1, d2, GlowWhite, Alpha, Squared);
            ExpectField(B, x, y, [&](double dx, double dy) {
                // The field rises outwards and fades over the last pixel before d2. Inside d1, u
                // is negative: the linear form clamps to 0, but the fourth power turns positive
                // and grows again towards the centre.
                const double r = std::hypot(dx, dy), u = (r - d1) / (d2 - d1);
                return (Squared ? std::pow(u, 4) : u) * std::min(d2 - r, 1.0) * A;
            }, "inverse glow");
        }
        {
            // Tension 0 selects the straight cone 1 - u, which must bypass Tension() and its
            // division by T.
            const float Ta = n % 4 == 0 ? 0 : T;
            TBlackDIB B(40, 40);
            B.DrawAspectGlowCircle_A(x, y, d2, a, GlowWhite, Alpha, Ta);
            ExpectField(B, x, y, [&](double dx, double dy) {
                const double u = std::hypot(dx, dy / a) / d2;
                return (Ta != 0 ? Tension(u, Ta) : std::min(1 - u, 1.0)) * A;
            }, "aspect glow");
        }
    }
}

TEST(DIBGlows, EdgeCases)
{
    using TDraw = std::function<void(TDIB&)>;
    // Degenerate radii, tensions, aspects or opacity must draw nothing at all, rather than divide
    // by zero or leave stray pixels.
    const struct { const char* Name; TDraw Draw; } Nothing[] = {
        {"glow d1 = d2", [](TDIB& B) { B.DrawGlowCircle_A(10, 10, 5, 5, GlowWhite, 1, 1); }},
        {"glow tension 0", [](TDIB& B) { B.DrawGlowCircle_A(10, 10, 0, 5, GlowWhite, 1, 0); }},
        {"glow tension < 0", [](TDIB& B) { B.DrawGlowCircle_A(10, 10, 0, 5, GlowWhite, 1, -2); }},
        {"inverse d1 > d2", [](TDIB& B) { B.DrawInvGlowCircle_A(10, 10, 6, 5, GlowWhite, 1, true); }},
        {"aspect a = 0", [](TDIB& B) { B.DrawAspectGlowCircle_A(10, 10, 5, 0, GlowWhite, 1, 1); }},
        {"aspect a < 0", [](TDIB& B) { B.DrawAspectGlowCircle_A(10, 10, 5, -1, GlowWhite, 1, 0); }},
        {"aspect d2 = 0", [](TDIB& B) { B.DrawAspectGlowCircle_A(10, 10, 0, 1, GlowWhite, 1, 0); }},
        {"alpha 0", [](TDIB& B) { B.DrawGlowCircle_A(10, 10, 0, 5, GlowWhite, 0, 1); }},
    };
    for (const auto& C : Nothing) {
        TBlackDIB B(20, 20);
        C.Draw(B);
        EXPECT_EQ(OpacitySum(B), 0) << C.Name;
    }
    {
        TBlackDIB B(20, 20);
        // At the centre both factors are 1, so the opacity is 256 x 0.5 = 128.
        B.DrawGlowCircle_A(10, 10, 0, 6, GlowWhite, 0.5f, 3); // a full soft disc, centre at round(A')
        EXPECT_EQ(OpacityAt(B, 10, 10), 128);
    }
    {
        // Opacities of 256 and more write the colour instead of blending it: the grown centre of a
        // squared field at Alpha 1, the rim at Alpha 2.
        TDIB B(20, 20, 32, true);
        B.FillRect(B.GetRect(), GlowWhite, 256);
        // At the centre u = -3, and its fourth power 81 is far above full opacity. At (17, 10) u =
        // 0.5 gives only 256 / 16 = 16, a blend.
        B.DrawInvGlowCircle_A(10, 10, 6, 8, 0x40102030, 1, true);
        EXPECT_EQ(B.ReadPixel(10, 10), 0x40102030u);
        EXPECT_NE(B.ReadPixel(17, 10), 0x40102030u);
        B.FillRect(B.GetRect(), GlowWhite, 256);
        // At r = 7, u is 5/6 and the opacity about 426, so the colour is written. At the centre u
        // is negative and the white stays.
        B.DrawInvGlowCircle_A(10, 10, 2, 8, 0x40102030, 2, false);
        EXPECT_EQ(B.ReadPixel(17, 10), 0x40102030u);
        EXPECT_EQ(B.ReadPixel(10, 10), GlowWhite);
    }
    {
        // A half-height cone: a = 0.5 reaches 4 rows up and 8 columns across.
        TBlackDIB B(30, 30);
        B.DrawAspectGlowCircle_A(15, 15, 8, 0.5f, GlowWhite, 1, 0);
        // Three rows up count as 3 / 0.5 = 6 of 8, leaving a quarter of the opacity; four rows up
        // reach the rim at exactly 0.
        EXPECT_GT(OpacityAt(B, 15, 12), 0);
        EXPECT_EQ(OpacityAt(B, 15, 11), 0);
        EXPECT_GT(OpacityAt(B, 22, 15), 0);
        EXPECT_EQ(OpacityAt(B, 15, 15), 256);
    }
}

TEST(DIBGlows, AspectGlowModes)
{
    const float x = 12.4f, y = 9.7f, d2 = 7, a = 0.8f, T = 2, Alpha = 0.75f;
    // The profile leaves Alpha out; the checks below multiply by 192, which is 256 x 0.75.
    const auto P = [&](int32_t i, int32_t j) {
        return std::max(Tension(std::hypot(i - x, (j - y) / a) / d2, T), 0.0);
    };
    {
        // Grey add: p A' g / 256 on all four bytes, saturating.
        TDIB B(24, 20, 32, true);
        FillRandom(B, 1);
        const TDIB Before(B, true);
        B.SetPixelMode(PM_Add);
        B.DrawAspectGlowCircle_A(x, y, d2, a, 0x80808080, Alpha, T);
        for (int32_t j = 0; j < 20; ++j)
            for (int32_t i = 0; i < 24; ++i) {
                // The largest addition, at full profile, is 192 x 128 / 256 = 96 per byte.
                const int32_t v = std::clamp<int32_t>(std::lround(P(i, j) * 192 * 128 / 256), 0, 255);
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(B.GetPixelP(i, j)[k], std::min(255, Before.GetPixelP(i, j)[k] + v), 1) << i << "," << j;
            }
    }
    {
        // Add with a colour whose bytes differ: the blend routine of the mode, d + c x A / 256.
        TBlackDIB B(24, 20);
        B.SetPixelMode(PM_Add);
        B.DrawAspectGlowCircle_A(x, y, d2, a, 0xFF00FF00, Alpha, T);
        for (int32_t j = 0; j < 20; ++j)
            for (int32_t i = 0; i < 24; ++i) {
                // The opacity is rounded to a whole number before it scales the colour. Byte 0 of
                // the colour is 0, so that byte must stay exactly 0.
                const int32_t A = std::lround(P(i, j) * 192);
                ASSERT_NEAR(B.GetPixelP(i, j)[1], A > 0 ? 255 * A / 256 : 0, 1) << i << "," << j;
                ASSERT_EQ(B.GetPixelP(i, j)[0], 0);
            }
    }
    {
        // Multiply over the whole clip rectangle: (g + p A') / 256 with the ordered dither; outside
        // the glow, g = 128 halves every byte.
        const int32_t Dither[16] = {32, 36, 40, 44, 0, 4, 8, 12, 48, 52, 56, 60, 16, 20, 24, 28};
        TDIB B(40, 30, 32, true);
        FillRandom(B, 2);
        const TDIB Before(B, true);
        B.SetClipR({3, 2, 37, 28}, 3);
        B.SetDitherOrigin(5, 1);
        B.SetPixelMode(PM_Mul);
        B.DrawAspectGlowCircle_A(x + 8, y + 5, d2, a, 0x80FFFFFF, Alpha, T);
        for (int32_t j = 0; j < 30; ++j)
            for (int32_t i = 0; i < 40; ++i)
                for (int k = 0; k < 4; ++k) {
                    const int32_t d = Before.GetPixelP(i, j)[k];
                    int32_t e = d;
                    if (i >= 3 && i < 37 && j >= 2 && j < 28) {
                        // Index of the row's first dither entry, counted from the clip's left edge
                        // at 3 relative to the origin (5, 1). For j = 2 it is -8 + 7 = -1, wrapped
                        // to 15. Each pixel then moves on by 4 entries and each byte by 1.
                        const int32_t s = ((4 * (3 - 5) + 7 * (j - 1)) % 16 + 16) % 16;
                        const double t = Dither[(s + 4 * ((i - 3) % 4) + k) % 16] / 64.0;
                        // The model is shifted back by (8, 5) to match the moved centre. At full
                        // profile the factor is (128 + 192) / 256 = 1.25, so the middle brightens
                        // while the surroundings are halved.
                        e = std::min(255, int(d * (128 + P(i - 8, j - 5) * 192) / 256 + t));
                    }
                    ASSERT_NEAR(B.GetPixelP(i, j)[k], e, 1) << i << "," << j << " byte " << k;
                }
        // Far outside: exactly half, plus the dither.
        EXPECT_EQ(B.GetPixelP(36, 27)[0], int(Before.GetPixelP(36, 27)[0] * 0.5 + Dither[(((4 * -2 + 7 * 26) % 16 + 16) % 16 + 4 * 1) % 16] / 64.0));
    }
}

// Noise dithering hashes the single-precision squared distance: floor((trunc(p A' 256) + n) / 256).
TEST(DIBGlows, NoiseDither)
{
    const float x = 10.3f, y = 11.8f, d2 = 9, a = 1.3f, Alpha = 0.9f;
    TBlackDIB B(22, 26);
    B.DitherMode = 1;
    B.DrawAspectGlowCircle_A(x, y, d2, a, GlowWhite, Alpha, 0);
    int32_t Exact = 0, Total = 0, Dithered = 0;
    for (int32_t j = 0; j < 26; ++j)
        for (int32_t i = 0; i < 22; ++i) {
            // The rounding to float has to stay as it is: the hash takes the bits of r2, so a
            // difference in the last place gives unrelated noise.
            const float dx = float(double(i) - x), q = float((double(j) - y) / a);
            const float r2 = dx * dx + q * q;
            // The shift comes last and keeps the top 8 bits of the wrapped product, so n runs from
            // 0 to 255.
            const uint32_t n = ((std::bit_cast<uint32_t>(r2) * 1428303377u) ^ 1345603073u) * 1659403457u >> 24;
            const double p = std::min(1 - std::sqrt(double(r2)) / d2, 1.0);
            // The fraction of the opacity becomes its chance of rounding up: 100.5 is held as
            // 25728, which gives 101 when n is 128 or more and 100 otherwise.
            const int32_t e = int32_t(std::floor((std::trunc(p * 256 * Alpha * 256) + n) / 256));
            // Empty pixels are left out, as they would match trivially and inflate the counts.
            if (e < 1)
                continue;
            ++Total;
            Exact += OpacityAt(B, i, j) == (e > 1 ? e : 0);
            Dithered += e != int32_t(std::floor(p * 256 * Alpha));
            ASSERT_NEAR(OpacityAt(B, i, j), e > 1 ? e : 0, 1) << i << "," << j;
        }
    // A few pixels may miss by one step, but noise from a different hash would fail this share.
    EXPECT_GT(Exact, Total * 95 / 100);
    EXPECT_GT(Dithered, Total / 4); // the noise moves many pixels up a step
}

} // namespace
