/*
 * Tests the vector canvas that a TDIB makes on first use, and the gradient ramps sent to it. The
 * earlier tests install a recording factory, then compare the logged calls and captured ramps with
 * lists and with formulas recomputed in double precision. The factory has to be in place before a
 * bitmap first asks for its canvas, because the bitmap keeps the one it gets. The last tests draw
 * through the real renderer and read back pixels.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/GradientRamp.h"
#include "Units/gui/MainContextPPI.h"
#include "Units/gui/tests/DIBTestHelpers.h"
#include "Units/gui/tests/RecordingAgg2D.h"
#include "platform/vcl/SysUtils.h"

namespace {

// The ramp's formulas again, in double precision.
double AggRampShape(int32_t i, int32_t Count, double Tension, TAgg2DGradientFlags Flags)
{
    // x runs from 0 at the first entry to 1 at the last: with Count 100, entry 99 gives 99 / 99.
    // Count must be at least 2, or the step divides by zero.
    const double s = Count == 256 ? 1.0 / 255 : 1.0 / (Count - 1), x = i * s;
    double f;
    // Tested first because the exponential curve below would be 0 / 0 at zero tension, where m is
    // 1.
    if (Tension == 0) {
        f = x;
    } else if (Flags & GradAltCurve) {
        // Equals (1 - e^(4Tx)) / (1 - e^(4T)) for tension T. With T = 1 the middle, x = 0.5, comes
        // to about 0.12, so a positive tension holds the ramp near its start.
        const double m = std::exp(4 * Tension * s);
        f = (1 - std::pow(m, i)) / (1 - std::pow(m, Count - 1));
    } else {
        const double t = std::fabs(Tension);
        // Blends the straight line with a cube. Tension 1 gives u cubed, so 0.5 becomes 0.125;
        // tension -1 mirrors the curve and gives 0.875.
        const auto g = [t](double u) { return u + t * (u * u * u - u); };
        f = Tension > 0 ? g(x) : 1 - g(1 - x);
    }
    // Applied after the tension curve. It keeps 0 and 1 in place and moves 0.5 to 0.75 squared,
    // 0.5625.
    if (Flags & GradSmooth)
        f = std::pow(1 - (1 - f) * (1 - f), 2);
    return f;
}

// Lane k of entry i of a ramp from Start (lanes) along Step.
double AggRampLane(const double* Start, const double* Step, int k, int32_t i, int32_t Count, double Tension,
                   TAgg2DGradientFlags Flags)
{
    // Rounds first, then saturates to the signed 16-bit range, so a lane beyond it stops at the
    // limit and does not wrap.
    return std::clamp(std::nearbyint(Start[k] + AggRampShape(i, Count, Tension, Flags) * Step[k]), -32768.0, 32767.0);
}

// Accepts a difference of 1 per lane, which is 1/128 of a colour step, since the reference is
// computed in double precision. Ramp must hold at least Count entries.
void ExpectAggRamp(const TAgg2DGradientEntry* Ramp, int32_t Count, const double* Start, const double* Step,
                   double Tension, TAgg2DGradientFlags Flags)
{
    for (int32_t i = 0; i < Count; ++i)
        for (int k = 0; k < 4; ++k)
            ASSERT_NEAR(Ramp[i].Lane[k], AggRampLane(Start, Step, k, i, Count, Tension, Flags), 1)
                << "entry " << i << " lane " << k << " tension " << Tension << " flags " << Flags;
}

// Lane k = byte k of the colour x 128.
void AggLanes128(uint32_t C, double* Lanes)
{
    // The shift binds tighter than the mask. A byte of 255 becomes 32640, which still fits a
    // signed 16-bit lane.
    for (int k = 0; k < 4; ++k)
        Lanes[k] = double(C >> (8 * k) & 255) * 128;
}

// Both signs, both extremes and zero, so that each branch of the shape formula is reached.
const float AggTensions[] = {-1, -0.2f, 0, 0.3f, 1};
const TAgg2DGradientFlags AggFlagSets[] = {0, GradSmooth, GradAltCurve, GradSmooth | GradAltCurve};

} // namespace

TEST(DIBAgg2D, CanvasIsMadeOnFirstUseAttachedClippedAndAtTheOrigin)
{
    TRecordingAggFactory Recording;
    TDIB B(40, 30, 32, true);
    // Origin and clip are changed while no canvas exists; the canvas has to pick them up when it
    // is made.
    B.MoveOrg(3, 4, 0);
    B.MergeClipR({0, 0, 10, 12}, 0);
    B.FillRect({0, 0, 5, 5}, 0xFF102030, 256);
    // DirectAgg2D reports the canvas without making one, and FillRect has not made one either.
    EXPECT_EQ(B.DirectAgg2D(), nullptr);

    TAgg2D& A = B.Agg2D();
    EXPECT_EQ(B.DirectAgg2D(), &A);
    EXPECT_EQ(&B.Agg2D(), &A);
    // The third attach value is the stride, 40 pixels of 4 bytes. The clip {0, 0, 10, 12} arrives
    // shifted by the origin (3, 4), as {3, 4, 13, 16}.
    const std::vector<TAggCall> Expected = {{"attach", {40, 30, 160}},
                                            {"clipBox_int", {3, 4, 13, 16}},
                                            {"resetTransformations", {}},
                                            {"translate", {3, 4}}};
    EXPECT_EQ(TRecordingAgg2D::Last->Calls, Expected);

    // A new store is attached again, a store the renderer cannot draw on is attached as nothing.
    TRecordingAgg2D::Last->Calls.clear();
    B.SetSize(8, 6, 32);
    B.SetSize(8, 6, 24);
    const std::vector<TAggCall> Attached = {{"attach", {8, 6, 32}}, {"attach", {0, 0, 0}}};
    EXPECT_EQ(TRecordingAgg2D::Last->Only("attach"), Attached);
}

TEST(DIBAgg2D, ClipAndOriginReachTheCanvasOnlyWithFlagOne)
{
    TRecordingAggFactory Recording;
    TDIB B(20, 20, 32, true);
    B.Agg2D();
    TRecordingAgg2D& A = *TRecordingAgg2D::Last;
    A.Calls.clear();
    B.MoveOrg(2, 2, 0);
    B.SetClipR({1, 1, 4, 4}, 2);
    EXPECT_TRUE(A.Calls.empty());
    // The origin moved to (2, 2) earlier without the canvas being told, yet it counts here: {1, 1,
    // 4, 4} arrives as {3, 3, 6, 6}.
    B.SetClipR({1, 1, 4, 4}, 1);
    // Moves add up, so the origin is now (5, 2). The canvas gets a reset and the full translation,
    // not the difference, and the clip box is not sent again.
    B.MoveOrg(3, 0, 1);
    const std::vector<TAggCall> Expected = {
        {"clipBox_int", {3, 3, 6, 6}}, {"resetTransformations", {}}, {"translate", {5, 2}}};
    EXPECT_EQ(A.Calls, Expected);
}

TEST(DIBAgg2D, CurvePrecisionFollowsTheMainContextsTruePPI)
{
    TRecordingAggFactory Recording;
    struct {
        int32_t PPI;
        double Scale; // 0: none set
    } const Cases[] = {{96, 0}, {144, 0}, {145, 192 / (145 * 2.0f / 3)}, {192, 1.5}};
    for (const auto& Case : Cases) {
        int32_t PPI = Case.PPI;
        // The source is a pointer to the loop's local variable, so it has to be cleared before the
        // iteration ends.
        SetMainContextTruePPISource(&PPI);
        TDIB B(4, 4, 32, true);
        B.Agg2D();
        const auto Set = TRecordingAgg2D::Last->Only("approximationScale");
        // Cleared ahead of the checks, because a failing ASSERT_EQ leaves the test at once and
        // would keep a dangling pointer installed.
        SetMainContextTruePPISource(nullptr);
        if (Case.Scale == 0) {
            EXPECT_TRUE(Set.empty()) << Case.PPI;
        } else {
            ASSERT_EQ(Set.size(), 1u) << Case.PPI;
            EXPECT_FLOAT_EQ(float(Set[0].Args[0]), float(Case.Scale)) << Case.PPI;
        }
    }
    // With no source set, the PPI falls back to 96.
    EXPECT_EQ(MainContextTruePPI(), 96);
}

TEST(DIBAgg2D, WithoutTheRendererNoCanvasCanBeMade)
{
    vntest::TScopedOverride<TAggCreateInstance> None(AggFactory, nullptr);
    TDIB B(4, 4, 32, true);
    EXPECT_THROW(B.Agg2D(), Exception);
    EXPECT_THROW(B.Agg2D_Gradient(0, 0, 0, 0, 1), Exception);
    // The failed attempts leave no half-made canvas behind.
    EXPECT_EQ(B.DirectAgg2D(), nullptr);
}

TEST(DIBAgg2D, TransformsAndOutlinedCircleMakeTheCanvasWhenNoneExists)
{
    TRecordingAggFactory Recording;
    TDIB B(20, 20, 32, true);
    B.MoveOrg(1, 2, 0);
    B.Agg2D_Scale(4, 5, 2, 3, 0.5f, 0.25f);
    TRecordingAgg2D& A = *TRecordingAgg2D::Last;
    // The pivot (4, 5) plus the origin (1, 2) gives (5, 7), which is moved to zero, scaled and
    // moved back with the offset (0.5, 0.25) added.
    const std::vector<TAggCall> Scaled = {
        {"translate", {-5, -7}}, {"scale", {2, 3}}, {"translate", {5.5, 7.25}}};
    // Compares the last three calls, since making the canvas logged its own calls first.
    EXPECT_EQ(std::vector<TAggCall>(A.Calls.end() - 3, A.Calls.end()), Scaled);

    TDIB R(20, 20, 32, true);
    R.Agg2D_Rotate(0, 0, 0.5f, 1, 0);
    const std::vector<TAggCall> Rotated = {{"rotate", {0.5}}};
    EXPECT_EQ(TRecordingAgg2D::Last->Only("rotate"), Rotated);

    TDIB C(20, 20, 32, true);
    C.Agg2D_OutlinedCircle(10, 10, 5, 2);
    const auto& Calls = TRecordingAgg2D::Last->Calls;
    // The ring is one path of two ellipses, with radii 5 + 2 = 7 and a little under 5, whose last
    // arguments differ. The disc of radius 5 follows as a path of its own and overlaps the ring's
    // inner edge, so no gap shows between them.
    const std::vector<TAggCall> Circle = {{"resetPath", {}},
                                          {"addEllipse", {10, 10, 7, 7, 1}},
                                          {"addEllipse", {10, 10, 5 - 0.70710678118, 5 - 0.70710678118, 0}},
                                          {"drawPath", {3}},
                                          {"resetPath", {}},
                                          {"addEllipse", {10, 10, 5, 5, 1}},
                                          {"drawPath", {0}}};
    EXPECT_EQ(std::vector<TAggCall>(Calls.end() - 7, Calls.end()), Circle);
}

TEST(DIBAgg2D, GradientRampsMatchTheFormulasForEveryTensionAndFlagSet)
{
    TRecordingAggFactory Recording;
    TDIB B(4, 4, 32, true);
    const uint32_t C1 = 0x20FF4010, C2 = 0xF0103080, C3 = 0x80FFFFFF;
    double L1[4], L2[4], L3[4], D12[4], D23[4];
    AggLanes128(C1, L1);
    AggLanes128(C2, L2);
    AggLanes128(C3, L3);
    for (int k = 0; k < 4; ++k) {
        // Steps are signed: a channel that falls from one colour to the next has a negative one.
        D12[k] = L2[k] - L1[k];
        D23[k] = L3[k] - L2[k];
    }
    for (TAgg2DGradientFlags Flags : AggFlagSets)
        for (float Tension : AggTensions) {
            B.Agg2D_Gradient(C1, C2, Tension, Flags, 1);
            // The call's last argument selects the slot, 1 here and 0 for Line below. Fill is read
            // again after later calls, so it relies on slot 1 being refilled in place.
            const TAgg2DGradientEntry* Fill = TRecordingAgg2D::Last->Gradients[1].data();
            ExpectAggRamp(Fill, 256, L1, D12, Tension, Flags);

            B.Agg2D_3xGradient(C1, C2, C3, 100, Tension, -Tension, Flags, 0);
            const TAgg2DGradientEntry* Line = TRecordingAgg2D::Last->Gradients[0].data();
            ExpectAggRamp(Line, 100, L1, D12, Tension, Flags);
            // The second part starts again at C2 with its own shape from 0 to 1 over 156 entries,
            // here with the opposite tension.
            ExpectAggRamp(Line + 100, 156, L2, D23, -Tension, Flags);

            // Lightening by 20 to -40 in the colour channels, alpha kept.
            B.Agg2D_LightenGradient(C2, 20, -40, Tension, Flags, 1);
            // From +20 to -40 is a step of -60 in each colour channel. Lanes may go below zero:
            // C2's byte 16 starts at 36 * 128 and ends at -24 * 128.
            double Lit[4], LitStep[4] = {-60 * 128, -60 * 128, -60 * 128, 0};
            AggLanes128(C2, Lit);
            for (int k = 0; k < 3; ++k)
                Lit[k] += 20 * 128;
            ExpectAggRamp(Fill, 256, Lit, LitStep, Tension, Flags);

            B.Agg2D_GlowGradient(C2, 20, -40, 64, Tension, 1);
            // The glow ramp proper takes the 192 entries from 64 on and uses the exponential
            // curve; the 64 before it repeat its first entry.
            ExpectAggRamp(Fill + 64, 192, Lit, LitStep, Tension, GradAltCurve);
            for (int32_t i = 0; i < 64; ++i)
                ASSERT_EQ(std::memcmp(&Fill[i], &Fill[64], sizeof(Fill[i])), 0) << i;
        }
}

TEST(DIBAgg2D, GradientEndsAndTheMidPointAreExact)
{
    TRecordingAggFactory Recording;
    TDIB B(4, 4, 32, true);
    const uint32_t C1 = 0xFF80FFFF, C2 = 0x006E6EE1, C3 = 0x7F000102;
    auto Lanes = [](const TAgg2DGradientEntry& E) {
        return std::vector<int>{E.Lane[0], E.Lane[1], E.Lane[2], E.Lane[3]};
    };
    auto Times128 = [](uint32_t C) {
        return std::vector<int>{int(C & 255) * 128, int(C >> 8 & 255) * 128, int(C >> 16 & 255) * 128,
                                int(C >> 24) * 128};
    };
    B.Agg2D_Gradient(C1, C2, 0, 0, 1);
    // A reference to the slot, so the checks in the loop below see the ramp that the latest call
    // wrote.
    const auto& Fill = TRecordingAgg2D::Last->Gradients[1];
    EXPECT_EQ(Lanes(Fill[0]), Times128(C1));
    EXPECT_EQ(Lanes(Fill[255]), Times128(C2));

    for (TAgg2DGradientFlags Flags : AggFlagSets)
        for (float Tension : AggTensions) {
            B.Agg2D_3xGradient(C1, C2, C3, 128, Tension, Tension, Flags, 1);
            EXPECT_EQ(Lanes(Fill[0]), Times128(C1));
            // With the split at 128, entry 127 ends the first part and entry 128 begins the
            // second. Both must be exactly C2, without the tolerance of 1 used above.
            EXPECT_EQ(Lanes(Fill[127]), Times128(C2)) << Tension << " " << Flags;
            EXPECT_EQ(Lanes(Fill[128]), Times128(C2)) << Tension << " " << Flags;
            EXPECT_EQ(Lanes(Fill[255]), Times128(C3)) << Tension << " " << Flags;
        }
}

TEST(DIBAgg2D, RampsOfOneOrNoEntryAndLanesBeyondSixteenBits)
{
    TAgg2DGradientEntry Ramp[2] = {{{1, 2, 3, 4}}, {{5, 6, 7, 8}}};
    // A count of zero writes nothing.
    BuildGradientRamp(Ramp, 0, {1, 1, 1, 1}, {}, 0, 0);
    EXPECT_EQ(Ramp[0].Lane[0], 1);
    // A single entry takes the start colour and ignores the step. 40000 saturates to 32767, and
    // the entry after it stays untouched.
    BuildGradientRamp(Ramp, 1, {100, 200, -300, 40000}, {1000, 1000, 1000, 1000}, 1, GradAltCurve);
    EXPECT_EQ(Ramp[0].Lane[0], 100);
    EXPECT_EQ(Ramp[0].Lane[2], -300);
    EXPECT_EQ(Ramp[0].Lane[3], 32767);
    EXPECT_EQ(Ramp[1].Lane[0], 5);
}

// Guards against a builder that reuses an earlier ramp after comparing too few of the inputs.
TEST(DIBAgg2D, RampsAskedForAgainAreTheSameWhateverCameBetween)
{
    struct TRampAsk {
        int32_t Count;
        TFColor C, D;
        float Tension;
        TAgg2DGradientFlags Flags;
    };
    const TFColor C{1000, 2000, 3000, 32640}, D{5000, -2000, 700, -16000};
    // Each differs from the first in one stop only.
    const TRampAsk Asks[] = {{256, C, D, 0.3f, 0},           {200, C, D, 0.3f, 0},
                             {256, {1000, 2000, 3001, 32640}, D, 0.3f, 0},
                             {256, C, {5000, -2000, 700, -15000}, 0.3f, 0},
                             {256, C, D, -0.3f, 0},          {256, C, D, 0.3f, GradSmooth},
                             {256, C, D, 0.3f, GradAltCurve}};
    using TRamp = std::array<TAgg2DGradientEntry, Agg2DGradientSize>;
    auto Build = [](const TRampAsk& A) {
        // Zeroed first, so that the entries past a Count of 200 are defined when whole arrays are
        // compared.
        TRamp R{};
        BuildGradientRamp(R.data(), A.Count, A.C, A.D, A.Tension, A.Flags);
        return R;
    };
    auto Same = [](const TRamp& a, const TRamp& b) { return std::memcmp(a.data(), b.data(), sizeof(a)) == 0; };
    std::vector<TRamp> First;
    for (const TRampAsk& A : Asks)
        First.push_back(Build(A));
    // The ramps must differ, or the second round could not tell a wrongly reused ramp from the
    // right one.
    for (size_t i = 1; i < First.size(); ++i)
        EXPECT_FALSE(Same(First[i], First[0])) << i;
    // Asks again in reverse, so that most requests now follow a different neighbour. Testing
    // before the decrement ends the unsigned loop at zero without wrapping.
    for (size_t i = std::size(Asks); i-- > 0;)
        EXPECT_TRUE(Same(Build(Asks[i]), First[i])) << i;
}

// The real renderer of the DSP library from here on.

TEST(DIBAgg2D, PathsLandAtTheOriginAndInsideTheClip)
{
    ASSERT_NE(AggFactory, nullptr);
    TDIB B(16, 16, 32, true);
    B.FillRect(B.GetRect(), 0, 256);
    B.MoveOrg(5, 5, 1);
    TAgg2D& A = B.Agg2D();
    A.noLine();
    A.fillColor(0xFF204060);
    // A unit square at the origin (5, 5) fills exactly that one pixel.
    A.rectangle(0, 0, 1, 1);
    EXPECT_EQ(StorePixel(B, 5, 5), 0xFF204060u);
    EXPECT_EQ(StorePixel(B, 4, 4), 0u);
    EXPECT_EQ(StorePixel(B, 6, 6), 0u);

    // Relative to the origin, so the clip covers pixels 7 and 8 in both directions. The next
    // rectangle would cover the whole bitmap without it.
    B.MergeClipR({2, 2, 4, 4}, 1);
    A.rectangle(-5, -5, 11, 11);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            // Pixel (5, 5) lies outside the clip and still holds the first rectangle.
            const bool Inside = (x >= 7 && x < 9 && y >= 7 && y < 9) || (x == 5 && y == 5);
            ASSERT_EQ(StorePixel(B, x, y), Inside ? 0xFF204060u : 0u) << x << "," << y;
        }
}

TEST(DIBAgg2D, OutlinedCircleRingsTheDiscInTheLineColour)
{
    TDIB B(40, 40, 32, true);
    B.FillRect(B.GetRect(), 0, 256);
    TAgg2D& A = B.Agg2D();
    A.fillColor(0xFF0000FF);
    A.lineColor(0xFFFF0000);
    // The ring reaches out to 10 + 4 = 14. The pixel in row 2 is more than 17 from the centre and
    // stays empty.
    B.Agg2D_OutlinedCircle(20, 20, 10, 4);
    EXPECT_EQ(StorePixel(B, 20, 20), 0xFF0000FFu); // the disc
    EXPECT_EQ(StorePixel(B, 20, 7), 0xFFFF0000u);  // the ring, 12 to 14 from the centre
    EXPECT_EQ(StorePixel(B, 20, 2), 0u);           // outside
}

TEST(DIBAgg2D, FadeToTransparentNeverBrightens)
{
    TDIB B(256, 1, 32, true);
    B.FillRect(B.GetRect(), 0, 256);
    TAgg2D& A = B.Agg2D();
    A.noLine();
    A.linearGradient(0, 0, 256, 0, 1);
    // The end colour keeps its channels and drops just its alpha, so the fade changes opacity and
    // not hue.
    B.Agg2D_Gradient(0xFF3080C0, 0x003080C0, 0, 0, 1);
    A.rectangle(0, 0, 256, 1);
    // Above any alpha byte, so the first pixel passes the check.
    int32_t LastAlpha = 256;
    for (int32_t x = 0; x < 256; ++x) {
        const uint32_t P = StorePixel(B, x, 0);
        const int32_t a = int32_t(P >> 24);
        EXPECT_LE(a, LastAlpha) << x;
        // The store holds premultiplied colours, so no channel may exceed alpha. At alpha 128 the
        // byte 0xC0 is stored as about 96.
        for (int k = 0; k < 3; ++k)
            ASSERT_LE(int32_t(P >> (8 * k) & 255), a) << x;
        // Each channel stays the colour's own at that opacity.
        EXPECT_NEAR(int32_t(P & 255), 0xC0 * a / 255.0, 1) << x;
        LastAlpha = a;
    }
    EXPECT_EQ(StorePixel(B, 0, 0), 0xFF3080C0u);
    EXPECT_LE(StorePixel(B, 255, 0) >> 24, 1u);
}
