// The vector slider's paint checked by its pixels against the geometry it is drawn from: the
// value fill of each rail style, the fill colour and what an adjusting handler leaves, which
// sides the ruler and markers take, the ruler's mark lengths and inter-fill, the markers'
// shapes and light, the handle picture's place, a sweep of random looks that must stay inside
// the outside rectangle, and a reviewed gallery; in both orientations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/base/mt19937.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorSliderProbe.h"

namespace {

constexpr int32_t Margin = 8;
constexpr TColor RailGrey = 0x808080, FillGreen = 0x20C060;
const uint32_t FillPixel = OpaqueFromTColor(FillGreen);
const uint32_t DarkRailPixel = OpaqueFromTColor(ShadeColor(0xFF808080u, -80));

// A slider 30 across and 230 along (a rail of 200), value 30 of 100, drawing only what a test
// turns on.
TVectorSliderProbe& PlaceBare(TControlKit& Kit, bool Horizontal)
{
    auto& S = Kit.Place<TVectorSliderProbe>(Horizontal ? TRect{0, 0, 230, 30} : TRect{0, 0, 30, 230});
    S.SetOptions(0);
    S.SetOrientation(Horizontal ? trHorizontal : trVertical);
    S.RailStyle = VSR_None;
    S.RulerStyle = VSRU_None;
    S.PauseStepStyle = VSPS_None;
    S.SetHandleStyle(VSH_None);
    S.SetRailColor(RailGrey);
    S.SetColorByIndex(0, FillGreen);
    S.Put(30);
    return S;
}

// The pixel of slider-space pixel (x, y) in a render with Margin.
uint32_t SliderPixel(const TDIB& D, const TVectorSlider& S, int32_t x, int32_t y)
{
    if (S.Orientation() == trHorizontal)
        return D.ReadPixel(Margin + S.Width() - 1 - y, Margin + x);
    return D.ReadPixel(Margin + x, Margin + y);
}

// The drawn area in slider space: the screen bounds turned back.
TRect SliderBounds(const TDIB& D, const TVectorSlider& S)
{
    const TRect R = DrawnBounds(D);
    if (R.Right == 0)
        return R;
    if (S.Orientation() == trHorizontal)
        return {R.Top - Margin, S.Width() - (R.Right - Margin), R.Bottom - Margin, S.Width() - (R.Left - Margin)};
    return {R.Left - Margin, R.Top - Margin, R.Right - Margin, R.Bottom - Margin};
}

} // namespace

TEST(VectorSliderPaint, EachRailsFillSpansTheFillRange)
{
    for (bool Horizontal : {false, true})
        for (TVectorSliderRailStyle Rail : {VSR_Line, VSR_Gauge, VSR_AltGauge, VSR_Carved})
            for (TWheelOptions Where : {TWheelOptions(0), TWheelOptions(wwCentered), TWheelOptions(wwRight)}) {
                TControlKit Kit;
                auto& S = PlaceBare(Kit, Horizontal);
                S.RailStyle = Rail;
                S.SetOptions(Where);
                S.UpdateMetrics();
                float Y1, Y2;
                S.GetFillRange(0.3, Y1, Y2);
                auto D = S.RenderWhole(Margin);
                const int32_t x = int32_t(S.RailR.Left);
                for (int32_t y = int32_t(Y1); y < int32_t(Y2); ++y)
                    ASSERT_EQ(SliderPixel(*D, S, x, y), FillPixel)
                        << "rail " << int(Rail) << " options " << Where << " horizontal " << Horizontal << " at " << y;
                EXPECT_NE(SliderPixel(*D, S, x, int32_t(Y1) - 1), FillPixel) << int(Rail) << " " << Where;
                EXPECT_NE(SliderPixel(*D, S, x, int32_t(Y2)), FillPixel) << int(Rail) << " " << Where;
                // Outside the fill the dark rail, but for the gauges' lighter inside.
                if (Rail == VSR_Line && Where == 0) {
                    EXPECT_EQ(SliderPixel(*D, S, x, int32_t(Y1) - 3), DarkRailPixel);
                }
            }
}

TEST(VectorSliderPaint, TheFillIsOpaqueWhiteByDefault)
{
    TControlKit Kit;
    auto& S = PlaceBare(Kit, false);
    S.RailStyle = VSR_Line;
    S.SetColorByIndex(0, -1);
    auto D = S.RenderWhole(Margin);
    EXPECT_EQ(SliderPixel(*D, S, int32_t(S.RailR.Left), int32_t(S.RailBase) - 5), 0xFFFFFFFFu);
}

TEST(VectorSliderPaint, AnAdjustingHandlerCanLeaveOnlyTheFillsEnds)
{
    for (bool Horizontal : {false, true}) {
        TControlKit Kit;
        auto& S = PlaceBare(Kit, Horizontal);
        S.RailStyle = VSR_Line;
        S.OnAdjustParams = [](TObject&, TParams_VectorSlider& P) { P.RailY2 = P.RailY1; };
        float Y1, Y2;
        S.GetFillRange(0.3, Y1, Y2);
        auto D = S.RenderWhole(Margin);
        const int32_t x = int32_t(S.RailR.Left);
        for (int32_t y = 0; y < 230; ++y)
            ASSERT_NE(SliderPixel(*D, S, x, y), FillPixel) << y;
        // The two bulges meet around the fill's top.
        EXPECT_TRUE(SliderPixel(*D, S, x, int32_t(Y1) - 1) != DarkRailPixel ||
                    SliderPixel(*D, S, x, int32_t(Y1)) != DarkRailPixel);
        EXPECT_EQ(SliderPixel(*D, S, x, int32_t(Y1) + 3), DarkRailPixel);
    }
}

// Markers keep to the side the pan leaves them; the ruler loses the other side's room with the
// pan and all of it at a full pan.
TEST(VectorSliderPaint, ThePanLeavesRulerAndMarkersOneSide)
{
    for (bool Horizontal : {false, true})
        for (bool Ruler : {false, true})
            for (float Pan : {0.5f, 1.0f, -0.5f, -1.0f}) {
                if (Ruler && std::abs(Pan) < 1)
                    continue;
                TControlKit Kit;
                auto& S = PlaceBare(Kit, Horizontal);
                S.RulerStyle = Ruler ? VSRU_RulerOut : VSRU_None;
                S.PauseStepStyle = Ruler ? VSPS_None : VSPS_Dot;
                S.SetRulerSteps(4, 2, 0);
                S.SetPauseSteps({50});
                S.RulerPan = Pan;
                S.UpdateMetrics();
                const float cx = (S.RailR.Left + S.RailR.Right) / 2;
                const TRect R = SliderBounds(*S.RenderWhole(Margin), S);
                ASSERT_GT(R.Right, R.Left) << Pan;
                if (Pan > 0)
                    EXPECT_LE(R.Right, cx) << Pan << " horizontal " << Horizontal << " ruler " << Ruler;
                else
                    EXPECT_GE(R.Left, cx) << Pan << " horizontal " << Horizontal << " ruler " << Ruler;
            }
    // Half a pan: the rail moves by half the free room, the ruler keeps what is left beside it.
    TControlKit Kit;
    auto& S = PlaceBare(Kit, false);
    S.RulerStyle = VSRU_RulerOut;
    S.SetRulerSteps(4, 2, 0);
    S.RulerPan = 0.5f;
    S.SetHandleStyle(VSH_Classic); // 18 across: room to move (the bare slider's is 30 wide)
    EXPECT_FLOAT_EQ(S.RailR.Left, 19); // 14 + (30 - 2 - 2 - 6) / 4
    EXPECT_FLOAT_EQ(S.RulerRight, 25);
    S.SetMax(S.Min()); // no handle in the picture
    const TRect R = SliderBounds(*S.RenderWhole(Margin), S);
    EXPECT_EQ(R.Left, 0);
    EXPECT_EQ(R.Right, 25);
}

TEST(VectorSliderPaint, SmallMarksReachTwoThirdsAndInterFillIsTranslucent)
{
    for (bool Horizontal : {false, true}) {
        TControlKit Kit;
        auto& S = PlaceBare(Kit, Horizontal);
        S.SetBounds(0, 0, Horizontal ? 230 : 40, Horizontal ? 40 : 230);
        S.RulerStyle = VSRU_RulerOut;
        S.RulerPan = 1;
        S.SetRulerSteps(2, 2, 0); // big at 0, 1/2 and 1
        S.UpdateMetrics();
        const float s0 = S.RailR.Left - S.RulerGap;
        const auto Covered = [&](const TDIB& D, float NormVal) {
            const int32_t y = int32_t(Round(S.RailBase + NormVal * S.RailMul));
            float Sum = 0;
            for (int32_t x = -Margin; x < int32_t(S.RailR.Left); ++x)
                Sum += float(SliderPixel(D, S, x, y) >> 24) / 255;
            return Sum;
        };
        auto D = S.RenderWhole(Margin);
        // Within the coverage weights' rounding.
        EXPECT_NEAR(Covered(*D, 0.5f), s0, 0.15) << Horizontal;
        EXPECT_NEAR(Covered(*D, 0.25f), s0 * 2 / 3, 0.15) << Horizontal;

        S.RulerStyle = VSRU_InterFill;
        D = S.RenderWhole(Margin);
        // Inside the band between the marks at 1/4 and 1/2, near the base.
        const int32_t y = int32_t(Round(S.RailBase + 0.375f * S.RailMul));
        const uint32_t P = SliderPixel(*D, S, int32_t(s0) - 2, y);
        EXPECT_EQ(P >> 24, 0x38u) << Horizontal;
        const uint32_t K = OpaqueFromTColor(ShadeColor(0xFF808080u, -80));
        EXPECT_NEAR(double(P & 0xFF), (K & 0xFF) * 0x38 / 255.0, 1.0);
    }
}

TEST(VectorSliderPaint, HorseShoesOpenTowardTheRail)
{
    for (bool Horizontal : {false, true})
        for (float Pan : {0.5f, -0.5f}) {
            TControlKit Kit;
            auto& S = PlaceBare(Kit, Horizontal);
            S.PauseStepStyle = VSPS_HorseShoe;
            S.SetPauseSteps({50});
            S.RulerPan = Pan;
            S.UpdateMetrics();
            const TRect R = SliderBounds(*S.RenderWhole(Margin), S);
            ASSERT_GT(R.Right, R.Left);
            // x0 = RulerLeft + U with U = 1/2 + 2 - 3 on the left, mirrored on the right; the
            // shoe reaches 2.5 away from the rail and none toward it.
            if (Pan > 0) {
                EXPECT_EQ(R.Right, int32_t(std::ceil(S.RulerLeft - 0.5f))) << Horizontal;
                EXPECT_EQ(R.Left, int32_t(std::floor(S.RulerLeft - 0.5f - 2.5f))) << Horizontal;
            } else {
                EXPECT_EQ(R.Left, int32_t(std::floor(S.RulerRight + 0.5f))) << Horizontal;
                EXPECT_EQ(R.Right, int32_t(std::ceil(S.RulerRight + 0.5f + 2.5f))) << Horizontal;
            }
        }
}

TEST(VectorSliderPaint, MarkersLightOnlyAtTheirValueAndHideWhileShiftDrags)
{
    for (bool Horizontal : {false, true}) {
        TControlKit Kit;
        auto& S = PlaceBare(Kit, Horizontal);
        S.PauseStepStyle = VSPS_Dot;
        S.SetPauseSteps({50});
        S.UpdateMetrics();
        // The dot's centre: 3 pixels outside the left ruler limit.
        const int32_t y = int32_t(Round(S.RailBase + 0.5f * S.RailMul));
        const auto Dot = [&] { return SliderPixel(*S.RenderWhole(Margin), S, -3, y); };
        EXPECT_EQ(Dot(), DarkRailPixel) << Horizontal;
        S.Put(50);
        EXPECT_EQ(Dot(), FillPixel) << Horizontal;
        S.Put(51);
        EXPECT_EQ(Dot(), DarkRailPixel);
        S.SetShowEnabled(false);
        S.Put(50);
        EXPECT_EQ(Dot(), DarkRailPixel) << "shown disabled";
        S.SetShowEnabled(true);

        const TPoint Handle = Horizontal ? TPoint{S.Width() - y - 1, 15} : TPoint{15, y};
        Kit.Key(VK_SHIFT, true);
        Kit.MouseDown(S, Handle);
        EXPECT_EQ(S.PauseStepsShown(), 1);
        EXPECT_EQ(Dot(), 0u) << "hidden while Shift drags";
        Kit.MouseUp(S, Handle);
        Kit.Key(VK_SHIFT, false);
        EXPECT_EQ(S.PauseStepsShown(), 2);
        EXPECT_NE(Dot(), 0u);
    }
}

TEST(VectorSliderPaint, TheHandlePictureSitsOnTheHandleUnlessTheRangeIsEmpty)
{
    for (bool Horizontal : {false, true}) {
        TControlKit Kit;
        auto& S = PlaceBare(Kit, Horizontal);
        S.RailStyle = VSR_Line;
        S.RulerStyle = VSRU_RulerOut;
        S.PauseStepStyle = VSPS_Dot;
        S.SetRulerSteps(4, 2, 0);
        S.SetPauseSteps({50});
        auto* Red = new TDIBmp(3, 3, 32, true);
        Red->FillRect(Red->GetRect(), 0xFFFF0000, 256);
        Red->DrawOfs = {1, 2};
        S.SetImageCache(Red, icOwned);
        const TRectA<float> H = S.SliderToScreen(S.GetHandleRectAt(0.3, true));
        auto D = S.RenderWhole(Margin);
        const int32_t X = Margin + int32_t(Round(H.Left)) + 1, Y = Margin + int32_t(Round(H.Top)) + 2;
        EXPECT_EQ(D->ReadPixel(X, Y), 0xFFFF0000u);
        EXPECT_EQ(D->ReadPixel(X + 2, Y + 2), 0xFFFF0000u);
        EXPECT_NE(D->ReadPixel(X + 3, Y + 3), 0xFFFF0000u);
        // While the press animation runs the handle is drawn instead.
        S.SetEffectStep(0.5f);
        EXPECT_NE(S.RenderWhole(Margin)->ReadPixel(X, Y), 0xFFFF0000u);
        S.SetEffectStep(0);
        // An empty range: rail, markers and ruler, no handle.
        S.SetMax(0);
        D = S.RenderWhole(Margin);
        EXPECT_EQ(D->ReadPixel(X, Y) == 0xFFFF0000u, false);
        EXPECT_EQ(SliderPixel(*D, S, int32_t(S.RailR.Left), int32_t(S.RailR.Top) + 5), DarkRailPixel);
        EXPECT_NE(SliderPixel(*D, S, -3, int32_t(S.RailBase)), 0u) << "the marker at the minimum";
        EXPECT_NE(SliderPixel(*D, S, 1, int32_t(S.RailR.Top)), 0u) << "the ruler's last mark";
    }
}

TEST(VectorSliderPaint, RandomLooksPaintOnlyInsideTheOutsideRectangle)
{
    TControlKit Kit;
    auto& S = Kit.Place<TVectorSliderProbe>({0, 0, 30, 100});
    GlobalRandom().init_genrand(104);
    constexpr int32_t Wide = 40;
    for (int32_t i = 0; i < 1000; ++i) {
        const bool Horizontal = i % 2 == 1;
        S.SetOrientation(Horizontal ? trHorizontal : trVertical);
        S.SetOptions((i % 3 == 0 ? wwRulerPauses : 0u) | (i % 5 == 1 ? uint32_t(wwCentered) : 0u) |
                     (i % 7 == 2 ? uint32_t(wwRight) : 0u) | (i % 4 == 0 ? uint32_t(wwAutoSize) : 0u));
        const int32_t Along = 3 + GlobalRandom().Random(298), Across = 3 + GlobalRandom().Random(40);
        S.SetBounds(0, 0, Horizontal ? Along : Across, Horizontal ? Across : Along);
        S.RandomizeStyle();
        S.SetPauseSteps(i % 3 == 0 ? S.PauseStepList() : std::vector<int32_t>{GlobalRandom().Random(101)});
        S.Put(GlobalRandom().Random(101));
        S.UpdateMetrics();
        const TRect Room = S.Rect_Outside();
        for (float Step : {0.0f, 0.5f, 1.0f}) {
            S.SetEffectStep(Step);
            // As the paint list paints it: clipped to the outside rectangle.
            auto D = std::make_unique<TDIB>(S.Width() + 2 * Wide, S.Height() + 2 * Wide, 32, true);
            D->FillRect(D->GetRect(), 0, 256);
            D->SetClipR({Room.Left + Wide, Room.Top + Wide, Room.Right + Wide, Room.Bottom + Wide}, 1);
            S.PaintAt(*D, Wide, Wide);
            const TRect Clipped = DrawnBounds(*D);
            ASSERT_TRUE(Clipped.Right == 0 || (Clipped.Left >= Room.Left + Wide && Clipped.Top >= Room.Top + Wide &&
                                               Clipped.Right <= Room.Right + Wide && Clipped.Bottom <= Room.Bottom + Wide))
                << "slider " << i << " step " << Step;
        }
        S.SetEffectStep(0);
        // The markers beside the ruler: the room the geometry made for them across the rail.
        if (S.PauseStepsShown() != 2 || S.RailMul >= 0)
            continue;
        S.RailStyle = VSR_None;
        S.RulerStyle = VSRU_None;
        S.SetHandleStyle(VSH_None);
        auto D = std::make_unique<TDIB>(S.Width() + 2 * Wide, S.Height() + 2 * Wide, 32, true);
        D->FillRect(D->GetRect(), 0, 256);
        S.PaintAt(*D, Wide, Wide);
        const TRect Marks = CoveredBounds(*D);
        EXPECT_TRUE(Horizontal ? Marks.Top >= Room.Top + Wide && Marks.Bottom <= Room.Bottom + Wide
                               : Marks.Left >= Room.Left + Wide && Marks.Right <= Room.Right + Wide)
            << "slider " << i << " marks " << int(S.PauseStepStyle) << " drawn " << Marks.Left - Wide << ","
            << Marks.Top - Wide << "," << Marks.Right - Wide << "," << Marks.Bottom - Wide << " room " << Room.Left
            << "," << Room.Top << "," << Room.Right << "," << Room.Bottom;
    }
}

// One reviewed picture of rails, rulers and markers, the handle left out: a row per rail style
// of vertical sliders, each ruler style under each marker style, then the same in horizontal
// sliders, two lines a rail style. The value sits on the middle pause step of three.
TEST(VectorSliderPaint, RailsRulersAndMarkersLookAsReviewed)
{
    TControlKit Kit;
    auto& S = PlaceBare(Kit, false);
    S.SetColorByIndex(0, 0x30A8FF);
    S.SetRailColor(0x4D483F);
    S.SetRulerSteps(4, 2, 0);
    S.SetPauseSteps({25, 50, 75});
    S.Put(50);
    TDIB Picture(36 * 30 + 8, 5 * 64 + 5 * 60 + 8, 32, true);
    Picture.FillRect(Picture.GetRect(), 0xFFD0D4D8, 256);
    for (bool Horizontal : {false, true}) {
        S.SetOrientation(Horizontal ? trHorizontal : trVertical);
        S.SetBounds(0, 0, Horizontal ? 44 : 20, Horizontal ? 20 : 56);
        S.SetHandleSize(12);
        for (int32_t Rail = VSR_None; Rail <= VSR_Carved; ++Rail)
            for (int32_t Ruler = VSRU_None; Ruler <= VSRU_InterFill; ++Ruler)
                for (int32_t Marks = VSPS_InRuler; Marks <= VSPS_HorseShoe; ++Marks) {
                    S.RailStyle = TVectorSliderRailStyle(Rail);
                    S.RulerStyle = TVectorSliderRulerStyle(Ruler);
                    S.PauseStepStyle = TVectorSliderPauseStepStyle(Marks);
                    S.UpdateMetrics();
                    const int32_t i = Ruler * 6 + Marks;
                    if (Horizontal)
                        S.PaintAt(Picture, 8 + (i % 18) * 60, 5 * 64 + 8 + Rail * 60 + (i / 18) * 30);
                    else
                        S.PaintAt(Picture, 8 + i * 30, 4 + Rail * 64);
                }
    }
    ExpectDIBGolden(Picture, VN_TEST_DATA "/VectorSliderRails.png", 1);
}
