// The vector knob's paint checked by its pixels against the geometry it is drawn from: the
// value pie of the gauge, the dark disc of a narrow gap, ruler ticks and which of them light,
// the line rail's width, the pause marks' room, what a cached picture holds, and a sweep of
// random looks that must stay inside the measured outside rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Units/base/AllTools_Color.h"
#include "Units/base/mt19937.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorWheelProbe.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

constexpr int32_t WheelMargin = 12;
const uint32_t WheelFillPixel = OpaqueFromTColor(0x30A8FF);
const uint32_t WheelDarkRailPixel = OpaqueFromTColor(ShadeColor(0x4D483F, -80));

uint32_t At(const TDIB& D, const TVectorWheelProbe& W, double Angle, double Radius)
{
    return W.PixelAt(D, WheelMargin, Angle, Radius);
}

// Whether Angle lies on the fill arc from sa clockwise to ea (counter-clockwise when sa < ea).
bool OnArc(double Angle, double sa, double ea)
{
    const double TwoPi = 2 * Pi;
    if (sa >= ea)
        return std::fmod(std::fmod(sa - Angle, TwoPi) + TwoPi, TwoPi) <= sa - ea;
    return std::fmod(std::fmod(Angle - sa, TwoPi) + TwoPi, TwoPi) <= ea - sa;
}

// Lit: the most covered pixel near the point is clearly the fill's orange, not the rail's grey.
bool LitAt(const TDIB& D, const TVectorWheel& W, double Angle, double Radius)
{
    const double X = WheelMargin + W.Width() / 2.0 + Radius * std::cos(Angle), Y = WheelMargin + W.Height() / 2.0 - Radius * std::sin(Angle);
    uint32_t Best = 0;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const uint32_t C = D.ReadPixel(int64_t(std::floor(X)) + dx, int64_t(std::floor(Y)) + dy);
            if ((C >> 24) > (Best >> 24))
                Best = C;
        }
    EXPECT_GT(Best >> 24, 0x40u) << "no tick at " << Angle;
    return int32_t((Best >> 16) & 0xFF) > int32_t(Best & 0xFF) + 40;
}

} // namespace

TEST(VectorWheelPaint, NoBitmapNoPaintNoMeasure)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    W.SetPauseSteps({50});
    const TRect Measured = W.Rect_Outside();
    EXPECT_LT(Measured.Left, 0) << "the dots reach outside";
    W.SetBounds(0, 0, 20, 20); // without measuring: the paint alone has nothing to draw on
    W.IsMeasuring = true;
    W.Paint();
    W.IsMeasuring = false;
    EXPECT_EQ(W.Rect_Outside().Right, Measured.Right - 20);
}

TEST(VectorWheelPaint, TheGaugesValuePieCoversTheFillArc)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 80, 80});
    W.RailsOnly();
    const struct {
        const char* Name;
        TWheelOptions Options;
        float AngleRange;
        int32_t Value;
    } Cases[] = {{"plain", 0, 1.0f / 7, 30},   {"plain full", 0, 1.0f / 7, 100}, {"centred low", wwCentered, 1.0f / 7, 20},
                 {"centred high", wwCentered, 1.0f / 7, 85}, {"right", wwRight, 1.0f / 7, 30},
                 {"gapless full", 0, 0, 100}, {"gapless half", 0, 0, 50}};
    for (const auto& C : Cases) {
        W.SetOptions(C.Options);
        W.SetAngleRange(C.AngleRange);
        W.SetValue(C.Value);
        float sa, ea;
        W.ValueToAngles(sa, ea, float(C.Value) / 100, 0);
        auto D = W.RenderWhole(WheelMargin);
        const double Rg = 39;
        for (int32_t Deg = 0; Deg < 360; Deg += 5) {
            const double a = Deg * Pi / 180;
            const bool Whole = sa >= ea + float(2 * Pi);
            if (!Whole && (ArcDistance(a, sa) < 0.1 || ArcDistance(a, ea) < 0.1))
                continue;
            const bool In = Whole || OnArc(a, sa, ea);
            EXPECT_EQ(At(*D, W, a, Rg / 2) == WheelFillPixel, In) << C.Name << " at " << Deg;
        }
    }
}

TEST(VectorWheelPaint, ANarrowGapShowsTheDarkDisc)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 80, 80});
    W.RailsOnly();
    const double Bottom = 1.5 * Pi;
    W.SetAngleRange(0.05f); // a gap of pi / 10
    auto D = W.RenderWhole(WheelMargin);
    EXPECT_EQ(At(*D, W, Bottom, 19.5), WheelDarkRailPixel);
    W.SetAngleRange(1.0f / 7);
    D = W.RenderWhole(WheelMargin);
    EXPECT_EQ(At(*D, W, Bottom, 19.5), 0u) << "a wide gap stays open";
    W.SetAngleRange(0);
    D = W.RenderWhole(WheelMargin);
    EXPECT_NE(At(*D, W, Bottom, 19.5), WheelDarkRailPixel) << "no gap: a disc";
    EXPECT_NE(At(*D, W, Bottom, 19.5), 0u);
    EXPECT_TRUE(NearColor(At(*D, W, 0, 39.5), WheelDarkRailPixel, 6)) << "in a dark ring";
}

TEST(VectorWheelPaint, TickRulersDrawEveryMarkButARepeatedLastOne)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 121, 121}, 0, 32);
    W.RailsOnly();
    W.RailStyle = VWR_RulerOut;
    W.SetRulerSteps(8, 4, 0);
    auto D = W.RenderWhole(WheelMargin);
    // Around the circle between the rail's base and the small ticks' ends, one run per tick.
    int32_t Runs = 0;
    bool Prev = false;
    for (int32_t k = 0; k < 3600; ++k) {
        const bool On = (At(*D, W, k * Pi / 1800, 55) >> 24) > 0x80;
        Runs += On && !Prev;
        Prev = On;
    }
    EXPECT_EQ(Runs, 33);

    // A full circle: the last tick would repeat the first, unlit over lit.
    W.SetAngleRange(0);
    W.SetVectorOptions(vwFillRuler);
    W.SetValue(16);
    D = W.RenderWhole(WheelMargin);
    EXPECT_TRUE(LitAt(*D, W, 1.5 * Pi, 55));
    EXPECT_FALSE(LitAt(*D, W, 1.5 * Pi + 0.2, 55)); // mark 31
}

TEST(VectorWheelPaint, RulerTicksLightUnderARestingValueOrInsideTheFill)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 121, 121}, 0, 32);
    W.RailsOnly();
    W.RailStyle = VWR_RulerOut;
    W.PauseStepStyle = VWPS_InRuler;
    W.SetRulerSteps(8, 4, 0);
    W.SetPauseSteps({16});
    const float Span = float(2 * Pi) - W.EndAngle + W.StartAngle;
    const auto Lit = [&](const TDIB& D) {
        std::vector<int32_t> R;
        for (int32_t i = 0; i <= 32; ++i)
            if (LitAt(D, W, W.StartAngle - i / 32.0f * Span, 55))
                R.push_back(i);
        return R;
    };
    W.SetValue(16);
    EXPECT_EQ(Lit(*W.RenderWhole(WheelMargin)), std::vector<int32_t>{16});
    W.HoldShift(true);
    EXPECT_TRUE(Lit(*W.RenderWhole(WheelMargin)).empty()) << "a modifier held";
    W.HoldShift(false);
    W.SetValue(15);
    EXPECT_TRUE(Lit(*W.RenderWhole(WheelMargin)).empty()) << "not resting on a step";
    W.SetVectorOptions(vwFillRuler);
    std::vector<int32_t> Filled;
    for (int32_t i = 0; i <= 15; ++i)
        Filled.push_back(i);
    EXPECT_EQ(Lit(*W.RenderWhole(WheelMargin)), Filled);
}

TEST(VectorWheelPaint, TheLineRailIsThinOnSmallKnobs)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 20, 20});
    W.RailStyle = VWR_Line;
    for (const auto& [Size, Width] : {std::pair{20, 1.0}, std::pair{120, 2.0}}) {
        W.SetBounds(0, 0, Size, Size);
        TRecordingAggFactory Recording;
        auto D = TControlKit::Render(W);
        ASSERT_TRUE(TRecordingAgg2D::Last);
        const auto Widths = TRecordingAgg2D::Last->Only("lineWidth");
        ASSERT_EQ(Widths.size(), 1u);
        EXPECT_EQ(Widths[0].Args[0], Width) << Size;
    }
}

TEST(VectorWheelPaint, AHeldModifierHidesTheMarksButKeepsTheirRoom)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    W.RailsOnly();
    for (TVectorWheelPauseStepStyle S : {VWPS_Dot, VWPS_Arc, VWPS_Arrow, VWPS_Ruler}) {
        W.PauseStepStyle = S;
        W.SetPauseSteps({0, 50});
        const TRect Room = W.Rect_Outside();
        const TRect Drawn = DrawnBounds(*W.RenderWhole(WheelMargin));
        EXPECT_LT(Drawn.Top, WheelMargin) << int(S) << ": marks outside the bounds";
        W.HoldShift(true);
        W.UpdateMetrics();
        EXPECT_EQ(W.Rect_Outside(), Room) << int(S);
        EXPECT_GE(DrawnBounds(*W.RenderWhole(WheelMargin)).Top, WheelMargin) << int(S);
        W.HoldShift(false);
    }
}

TEST(VectorWheelPaint, OnlyTheLineRailReachesACachedPicture)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 60, 60});
    W.RailsOnly();
    W.SetValue(60);
    for (int32_t R = VWR_None; R <= VWR_Line; ++R) {
        W.RailStyle = TVectorWheelRailStyle(R);
        W.CacheToImage(icAtRest);
        const TDIBmp* P = W.ImageCache();
        ASSERT_TRUE(P);
        bool Any = false;
        for (int32_t y = 0; y < P->Height(); ++y)
            for (int32_t x = 0; x < P->Width(); ++x)
                Any |= P->ReadPixel(x, y) != 0;
        EXPECT_EQ(Any, R == VWR_Line) << R;
        if (R == VWR_Line) {
            // Used at rest: the picture is blended where it was taken.
            W.RailStyle = VWR_None;
            auto D = W.RenderWhole(WheelMargin);
            EXPECT_GE(At(*D, W, Pi / 2, 29.5) >> 24, 0xF0u);
            W.SetEffectStep(1);
            D = W.RenderWhole(WheelMargin);
            EXPECT_EQ(At(*D, W, Pi / 2, 29.5), 0u) << "at rest only";
            W.SetEffectStep(0);
        }
    }
}

// Random looks at many sizes and effect steps, enabled and disabled, painted as the window paints them (clipped to
// their outside rectangle): nothing lands outside it, and nothing is touched beyond the
// bitmap (AddressSanitizer). Marks that the knob shows all lie inside it.
TEST(VectorWheelPaint, RandomLooksPaintOnlyInsideTheOutsideRectangle)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    GlobalRandom().init_genrand(102);
    const int32_t Wide = 40;
    for (int32_t i = 0; i < 1000; ++i) {
        W.SetOptions(wwRulerPauses | (i % 3 == 0 ? uint32_t(wwEndless) : 0u) | (i % 5 == 1 ? uint32_t(wwCentered) : 0u));
        W.SetShowEnabled(i % 2 == 0);
        W.RandomizeStyle();
        W.SetAngleRange(i % 7 == 0 ? 0.0f : GlobalRandom().Random(100) / 100.0f);
        const int32_t Size = 9 + GlobalRandom().Random(112);
        W.SetBounds(0, 0, Size, Size + (i % 4 == 0 ? GlobalRandom().Random(9) : 0));
        W.SetValue(GlobalRandom().Random(101));
        W.UpdateMetrics();
        const TRect Room = W.Rect_Outside();
        const TRect Inside{Room.Left + Wide, Room.Top + Wide, Room.Right + Wide, Room.Bottom + Wide};
        for (float Step : {0.0f, 0.5f, 1.0f}) {
            W.SetEffectStep(Step);
            auto D = W.RenderWhole(Wide, &Room);
            const TRect Drawn = DrawnBounds(*D);
            ASSERT_TRUE(Drawn.Right == 0 || (Drawn.Left >= Inside.Left && Drawn.Top >= Inside.Top &&
                                             Drawn.Right <= Inside.Right && Drawn.Bottom <= Inside.Bottom))
                << "knob " << i << " step " << Step;
        }
        W.SetEffectStep(0);
        if (W.PauseStepsShown() == 0)
            continue;
        // The marks the measurement made room for.
        W.RailStyle = VWR_None;
        const TRect Marks = CoveredBounds(*W.RenderWhole(Wide));
        EXPECT_TRUE(Marks.Left >= Inside.Left && Marks.Top >= Inside.Top && Marks.Right <= Inside.Right &&
                    Marks.Bottom <= Inside.Bottom)
            << "knob " << i << " marks " << int(W.PauseStepStyle);
    }
}

// One reviewed picture: a row per rail style, for each pause-mark style the values 0, 0.3 and 1;
// the gear, cap and pointer left out.
TEST(VectorWheelPaint, RailsAndMarksLookAsReviewed)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    W.RailsOnly();
    W.SetOptions(W.Options() | wwRulerPauses);
    W.SetRulerSteps(8, 4, 0);
    W.GearSize = 0.6f; // room for the rulers
    TDIB Picture(18 * 50 + 8, 10 * 50 + 8, 32, true);
    Picture.FillRect(Picture.GetRect(), 0xFFD0D4D8, 256);
    for (int32_t Rail = VWR_None; Rail <= VWR_Line; ++Rail)
        for (int32_t Marks = VWPS_InRuler; Marks <= VWPS_Ruler; ++Marks)
            for (int32_t k = 0; k < 3; ++k) {
                W.RailStyle = TVectorWheelRailStyle(Rail);
                W.PauseStepStyle = TVectorWheelPauseStepStyle(Marks);
                W.SetValue(k == 0 ? 0 : k == 1 ? 30 : 100);
                W.PaintAt(Picture, 9 + (Marks * 3 + k) * 50, 9 + Rail * 50);
            }
    ExpectDIBGolden(Picture, VN_TEST_DATA "/VectorWheelRails.png", 1);
}
