/*
 * Checks the drawing of knob faces, gapped bands and pie masks against double-precision models of
 * their opacity. A test picks shapes from a seeded random source, draws them in white on a black
 * bitmap and passes a lambda to ExpectOpacities, which compares pixel by pixel on a scale of 0 to
 * 256. TFace feeds the same arguments to the drawing call and to its model, while bands and pies
 * share Phi for the angle and Gap for the cut. Hand-picked cases with known opacities and one
 * golden image cover the ends that random shapes may miss.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Units/gui/DIBmp.h"
#include "Units/gui/tests/AATestHelpers.h"
#include "Units/gui/tests/DIBGolden.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

constexpr uint32_t FaceWhite = 0xFFFFFFFF;

// A wave of period 1 that is 1 at whole t and 0 halfway between. It needs t >= 0: trunc rounds
// toward zero, so -0.25 would give 1.5.
double TriWave(double t) { return std::fabs(2 * (t - std::trunc(t)) - 1); }

// The angle runs counterclockwise from the right, with y pointing down: up is pi / 2, left pi,
// down 3 pi / 2.
double Phi(double dx, double dy)
{
    // Avoids a division by zero and puts the centre row in the lower half, so straight right comes
    // out just below 2 pi and not as 0.
    if (dy == 0)
        dy = std::ldexp(1.0, -16);
    return std::atan(dx / dy) + (dy < 0 ? M_PI / 2 : 3 * M_PI / 2);
}

struct TFace {
    float x, y, d1, d2, Alpha;
    int32_t NumSteps;
    uint32_t Flags;
    float Angle, GrooveSize, GrooveDepth, AlphaOfs;

    void Draw(TDIB& B, uint32_t Color) const
    {
        B.DrawGlowGradientCircle_A(x, y, d1, d2, Color, Alpha, NumSteps, Flags, Angle, GrooveSize, GrooveDepth,
                                   AlphaOfs);
    }
    // The face's opacity at pixel (i, j) in double precision, before rounding.
    double Model(int32_t i, int32_t j) const
    {
        const double dx = i - double(x), dy = j - double(y), r = std::hypot(dx, dy);
        double s;
        if (Flags & GGC_Alt) {
            // Here s depends on the direction alone, 0 straight up or down and 1 to the sides,
            // with 0.5 on the diagonals; Angle and NumSteps play no part. The reciprocal is capped
            // for rows at or next to the centre.
            const double Inv = std::fabs(dy) < std::ldexp(1.0, -16) ? 65536 : 1 / dy;
            s = std::atan(dx * dx * Inv * Inv) * 2 / M_PI;
        } else {
            // The added 3 pi / 2 makes straight up a whole number of turns, so it is brightest at
            // Angle 0 for any step count. With four steps, up and to the right at pi / 4 gives 3.5
            // and is dark.
            s = TriWave((Phi(dx, dy) + Angle + 3 * M_PI / 2) * NumSteps / (2 * M_PI));
            if (!(Flags & GGC_LargeSteps))
                s *= s;
        }
        // The order of these steps matters, as each works on the result of the one before. A
        // negative offset cuts off the dark part and stretches the rest back to 1: with -0.3, s =
        // 0.65 becomes 0.35 / 0.7 = 0.5.
        if (AlphaOfs < 0)
            s = std::max(s + AlphaOfs, 0.0) / (AlphaOfs + 1);
        if (Flags & GGC_HardSteps)
            s *= s;
        if (Flags & GGC_SmoothSteps)
            s = s * s * (2 - s) * (2 - s);
        // May lift s above 1; the excess stays through the centre and groove factors and is cut
        // off only in the caller.
        if (AlphaOfs > 0)
            s += AlphaOfs;
        if (Flags & GGC_SmoothCenter)
            s *= 1 - std::pow(1 - r / d2, 2);
        if (Flags & GGC_Groove)
            s *= 1 - GrooveDepth * TriWave(r * GrooveSize / 2);
        const double A = 256.0 * Alpha;
        // With an inner radius both edges are ramps one pixel wide: d1 = 4 gives half opacity at r
        // = 3.5 and full at 4. Negative values beyond the edges become 0 in the next line.
        const double e = d1 > 0 ? std::min(r - d1 + 1, 1.0) * std::min(d2 - r, 1.0) * A : std::min(A * (d2 - r), A);
        return std::max(e, 0.0) * s;
    }
};

void ExpectOpacities(const TDIB& B, const std::function<double(int32_t, int32_t)>& Model, const char* Name)
{
    for (int32_t j = 0; j < B.Height(); ++j)
        for (int32_t i = 0; i < B.Width(); ++i) {
            // An expected opacity of 1 counts as 0, and models may return values outside 0..256,
            // which are limited first.
            const int32_t e = int32_t(std::lround(std::clamp(Model(i, j), 0.0, 256.0)));
            ASSERT_NEAR(OpacityAt(B, i, j), e > 1 ? e : 0, 2) << Name << " at " << i << "," << j;
        }
}

TEST(DIBKnobFaces, FacesFollowTheirShading)
{
    TRandomPoints P(17);
    const uint32_t FlagSets[] = {0, GGC_LargeSteps, GGC_HardSteps | GGC_SmoothCenter, GGC_SmoothSteps | GGC_Groove,
                                 GGC_Alt, GGC_Alt | GGC_Groove | GGC_SmoothCenter};
    for (int n = 0; n < 36; ++n) {
        const float d2 = P.Next(3, 19);
        // Initialisers in braces run left to right, so the random sequence is fixed; reordering
        // them changes every face. Rings occur when n is a multiple of 3, which pairs them with
        // flag sets 0 and 3 only.
        const TFace F{P.Next(18, 22), P.Next(18, 22), n % 3 ? 0 : P.Next(1, d2 - 1), d2, n % 2 ? 1 : P.Next(0.2f, 1),
                      1 + n % 8, FlagSets[n % 6], P.Next(0, 6), P.Next(0.2f, 3), P.Next(0, 1),
                      n % 4 == 0 ? -0.3f : n % 4 == 1 ? 0.4f : 0};
        TBlackDIB B(40, 40);
        F.Draw(B, FaceWhite);
        ExpectOpacities(B, [&](int32_t i, int32_t j) { return F.Model(i, j); }, "face");
    }
}

TEST(DIBKnobFaces, FaceEdgeCases)
{
    {
        // Four steps: bright straight up, right, down and left; dark halfway between.
        TBlackDIB B(81, 81);
        B.DrawGlowGradientCircle_A(40, 40, 0, 36, FaceWhite, 1, 4, 0, 0, 0, 0, 0);
        for (int q = 0; q < 4; ++q) {
            const double a = q * M_PI / 2;
            EXPECT_EQ(OpacityAt(B, 40 + int(std::lround(30 * std::sin(a))), 40 - int(std::lround(30 * std::cos(a)))), 256) << q;
            // At radius 21 both offsets round from 14.85 to 15, so the pixel lies exactly on the
            // diagonal.
            const double m = a + M_PI / 4;
            EXPECT_LT(OpacityAt(B, 40 + int(std::lround(21 * std::sin(m))), 40 - int(std::lround(21 * std::cos(m)))), 10) << q;
        }
    }
    {
        // Grooves of size 1 and depth 1: dark at every even radius.
        TBlackDIB B(41, 41);
        // At (23, 24) the wave gives about 0.7, the offset lifts it to 1.2, and the groove factor
        // is 1 because TriWave(2.5) is 0. At r = 10, TriWave(5) is 1 and the groove removes
        // everything, offset included.
        B.DrawGlowGradientCircle_A(20, 20, 0, 18, FaceWhite, 1, 1, GGC_LargeSteps | GGC_Groove, float(M_PI / 2), 1, 1,
                                   0.5f);
        EXPECT_EQ(OpacityAt(B, 26, 28), 0);   // r = 10
        EXPECT_EQ(OpacityAt(B, 20, 32), 0);   // r = 12
        EXPECT_EQ(OpacityAt(B, 23, 24), 256); // r = 5: lifted by 0.5 and limited to 256
    }
    {
        // The grey add puts the opacity itself onto all four bytes.
        TDIB B(30, 30, 32, true);
        FillRandom(B, 3);
        const TDIB Before(B, true);
        const TFace F{14.6f, 15.2f, 4, 12, 0.8f, 3, GGC_SmoothSteps, 0.3f, 0, 0, 0.1f};
        B.SetPixelMode(PM_Add);
        F.Draw(B, 0x40404040);
        for (int32_t j = 0; j < 30; ++j)
            for (int32_t i = 0; i < 30; ++i) {
                // The colour does not enter the expected value. An opacity of 256 counts as 255,
                // and the sum stops there too: 100 before and 200 added give 255.
                const int32_t v = int32_t(std::lround(std::clamp(F.Model(i, j), 0.0, 256.0)));
                for (int k = 0; k < 4; ++k)
                    ASSERT_NEAR(B.GetPixelP(i, j)[k], std::min(255, Before.GetPixelP(i, j)[k] + std::min(v, 255)), 2)
                        << i << "," << j;
            }
    }
}

// The gap's edge: min((h + |delta|) r + 0.5, 1), with delta brought into -pi..pi on both sides for
// the band and only from above for the pie mask.
double Gap(double Mid, double h, double Phi, double r)
{
    // Takes the short way round: Mid = 0.1 and Phi = 6.2 differ by -6.1, which becomes 0.18.
    double Delta = Mid - Phi;
    if (Delta > M_PI)
        Delta -= 2 * M_PI;
    else if (Delta < -M_PI)
        Delta += 2 * M_PI;
    // h is minus half the gap's width, so inside the gap the value soon falls below 0; at its edge
    // it is 0.5, and r turns the angle into pixels. If sa exceeds ea, h is positive and nothing
    // falls below half.
    return std::min((h + std::fabs(Delta)) * r + 0.5, 1.0);
}

TEST(DIBKnobFaces, BandsWithAGap)
{
    TRandomPoints P(23);
    for (int n = 0; n < 30; ++n) {
        const float x2 = P.Next(18, 22), y2 = P.Next(18, 22), d2 = P.Next(6, 17), a2 = P.Next(0.6f, 1.2f);
        // Even runs share one centre and one aspect for both ellipses; odd runs shift and stretch
        // the inner one separately.
        const bool Concentric = n % 2 == 0;
        const float x1 = Concentric ? x2 : x2 + P.Next(-2, 2), y1 = Concentric ? y2 : y2 + P.Next(-2, 2);
        const float a1 = Concentric ? a2 : P.Next(0.6f, 1.2f), d1 = P.Next(1, d2 - 2);
        const float sa = P.Next(0, 6.2f), ea = P.Next(0, 6.2f), Alpha = n % 3 ? 1 : 0.6f;
        const float cx = x2 + P.Next(-1, 1), cy = y2 + P.Next(-1, 1);
        TBlackDIB B(40, 40);
        B.DrawCircleEx_A(x1, y1, d1, a1, x2, y2, d2, a2, sa, ea, cx, cy, FaceWhite, Alpha);
        ExpectOpacities(B, [&](int32_t i, int32_t j) {
            // Dividing the height by a2 makes the outline an ellipse that is d2 wide and d2 * a2
            // high from its centre. The gap's angle is taken from (cx, cy) without this stretch.
            const double r2 = std::hypot(i - double(x2), (j - double(y2)) / a2);
            const double r1 = std::hypot(i - double(x1), (j - double(y1)) / a1);
            const double Out = std::min(d2 - r2, 1.0), Band = Out * std::min(r1 - d1 + 1, 1.0);
            // Must come before the product: a negative Band times a negative Gap would look like a
            // covered pixel.
            if (Out <= 0 || Band <= 0)
                return 0.0;
            return Band * Gap((sa + ea) / 2.0, (sa - ea) / 2.0, Phi(i - double(cx), j - double(cy)), r2) * 256 *
                   Alpha;
        }, "band");
    }
    {
        // A quarter gap centred on pi / 4 (up and to the right).
        TBlackDIB B(41, 41);
        B.DrawCircleEx_A(20, 20, 8, 1, 20, 20, 16, 1, 0, float(M_PI / 2), 20, 20, FaceWhite, 1);
        EXPECT_EQ(OpacityAt(B, 28, 12), 0);
        EXPECT_EQ(OpacityAt(B, 12, 12), 256);
        EXPECT_EQ(OpacityAt(B, 28, 28), 256);
        EXPECT_EQ(OpacityAt(B, 20, 20), 0); // the hole
        // An aspect of zero or below, for either ellipse, must draw nothing at all.
        for (const float a : {0.0f, -1.0f}) {
            TBlackDIB C(20, 20);
            C.DrawCircleEx_A(10, 10, 2, a, 10, 10, 8, 1, 0, 1, 10, 10, FaceWhite, 1);
            C.DrawCircleEx_A(10, 10, 2, 1, 10, 10, 8, a, 0, 1, 10, 10, FaceWhite, 1);
            EXPECT_EQ(OpacitySum(C), 0) << a;
        }
    }
}

TEST(DIBKnobFaces, PieMasks)
{
    TRandomPoints P(29);
    for (int n = 0; n < 12; ++n) {
        const float x = P.Next(5, 25), y = P.Next(5, 25), sa = P.Next(0, 6.2f), ea = P.Next(0, 6.2f);
        TBlackDIB B(30, 30);
        B.SetClipR({2, 3, 27, 26}, 3);
        B.DrawRectCircle_A(x, y, sa, ea, FaceWhite, 0.9f);
        ExpectOpacities(B, [&](int32_t i, int32_t j) {
            // The right and bottom bounds of the clip rectangle are exclusive.
            if (i < 2 || i >= 27 || j < 3 || j >= 26)
                return 0.0;
            double dy = j - double(y);
            if (dy == 0)
                dy = std::ldexp(1.0, -16);
            return Gap((sa + ea) / 2.0, (sa - ea) / 2.0, Phi(i - double(x), dy), std::hypot(i - double(x), dy)) *
                   256 * 0.9;
        }, "pie");
    }
    {
        // sa = ea: everything but the ray at mid, where the opacity falls to half.
        TBlackDIB B(21, 21);
        // Here h is 0, so on the ray itself the gap value is 0.5, or 128; seven pixels to the left
        // it is far above 1 and limited.
        B.DrawRectCircle_A(10, 10, float(M_PI / 2), float(M_PI / 2), FaceWhite, 1);
        EXPECT_EQ(OpacityAt(B, 10, 3), 128);
        EXPECT_EQ(OpacityAt(B, 3, 10), 256);
        EXPECT_EQ(OpacityAt(B, 10, 17), 256);
    }
    {
        // A gap from -0.5 to 0.5 rad lies across angle 0 (to the right), open on both sides of it.
        TBlackDIB B(41, 41);
        // Both probes lie about 0.2 rad from angle 0, one on each side, where the angle jumps
        // between 0 and 2 pi. The loop below then demands that the upper half mirrors the lower
        // one about row 20.
        B.DrawRectCircle_A(20, 20, -0.5f, 0.5f, FaceWhite, 1);
        EXPECT_EQ(OpacityAt(B, 35, 17), 0);
        EXPECT_EQ(OpacityAt(B, 35, 23), 0);
        EXPECT_EQ(OpacityAt(B, 5, 20), 256);
        for (int32_t j = 0; j < 20; ++j)
            for (int32_t i = 0; i < 41; ++i)
                ASSERT_NEAR(OpacityAt(B, i, j), OpacityAt(B, i, 40 - j), 2) << i << ", " << j;
        ExpectDIBGolden(B, std::string(VN_TEST_DATA) + "/pie_gap_across_zero.png", 1);
    }
}

} // namespace
