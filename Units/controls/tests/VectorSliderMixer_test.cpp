// The mixer, flat and knob handles by their pixels and canvas calls: the fill reflected in a
// vertical mixer cap's faces where it continues, the pointers each orientation draws, the knob's
// pressed size and its pointers' inset, the chrome sheen turning or dimming pressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/base/Rounding.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorSliderProbe.h"
#include "Units/gui/tests/DIBTestHelpers.h"

namespace {

constexpr int32_t MixerCapMargin = 8;

// A slider 40 across and 160 along with a line rail, value 40 of 100, no ruler or markers.
TVectorSliderProbe& PlaceCap(TControlKit& Kit, bool Horizontal, TVectorSliderHandleStyle Style,
                             TVectorSliderPointerStyle Pointer)
{
    auto& S = Kit.Place<TVectorSliderProbe>(Horizontal ? TRect{0, 0, 160, 40} : TRect{0, 0, 40, 160});
    S.SetOptions(0);
    S.SetOrientation(Horizontal ? trHorizontal : trVertical);
    S.RulerStyle = VSRU_None;
    S.PauseStepStyle = VSPS_None;
    S.SetHandleStyle(Style);
    S.SetPointerStyle(Pointer);
    S.SetColorByIndex(0, 0x30A8FF);
    S.SetRailColor(0x4D483F);
    S.Put(40);
    return S;
}

// Whether the two renders differ inside R (render coordinates).
bool DiffersIn(const TDIB& A, const TDIB& B, const TRect& R)
{
    for (int32_t y = std::max(R.Top, 0); y < std::min(R.Bottom, A.Height()); ++y)
        for (int32_t x = std::max(R.Left, 0); x < std::min(R.Right, A.Width()); ++x)
            if (A.ReadPixel(x, y) != B.ReadPixel(x, y))
                return true;
    return false;
}

} // namespace

// Plain, the fill runs on below the handle; from the right, above it: the face on that side
// shows it, the other not. A horizontal cap and a rail without fill show none.
TEST(VectorSliderMixer, TheFillShowsThroughTheFacesWhereItContinues)
{
    const struct {
        bool Horizontal;
        TWheelOptions Where;
        bool FillRail;
        bool Top, Bottom;
    } Cases[] = {{false, 0, true, false, true},
                 {false, wwRight, true, true, false},
                 {true, 0, true, false, false},
                 {false, 0, false, false, false}};
    for (const auto& C : Cases) {
        TControlKit Kit;
        auto& S = PlaceCap(Kit, C.Horizontal, VSH_Mixer, VSP_None);
        S.SetOptions(C.Where);
        S.SetVectorOptions(C.FillRail ? S.VectorOptions() : S.VectorOptions() & ~vwFillRail);
        const auto Plain = S.RenderWhole(MixerCapMargin);
        S.SetVectorOptions(S.VectorOptions() | vwReflection);
        const auto Reflected = S.RenderWhole(MixerCapMargin);
        const TRectA<float> H = S.SliderToScreen(S.GetHandleRectAt(0.4, true));
        const float mid = float(Round((H.Bottom - H.Top) * S.HandleMiddle * 0.5f));
        const TRect Top{MixerCapMargin + int32_t(H.Left), MixerCapMargin + int32_t(H.Top), MixerCapMargin + int32_t(H.Right),
                        MixerCapMargin + int32_t(H.Top + mid)};
        const TRect Bottom{Top.Left, MixerCapMargin + int32_t(H.Bottom - mid), Top.Right, MixerCapMargin + int32_t(H.Bottom)};
        EXPECT_EQ(DiffersIn(*Plain, *Reflected, Top), C.Top) << C.Horizontal << " " << C.Where << " " << C.FillRail;
        EXPECT_EQ(DiffersIn(*Plain, *Reflected, Bottom), C.Bottom) << C.Horizontal << " " << C.Where << " " << C.FillRail;
        EXPECT_FALSE(DiffersIn(*Plain, *Reflected, {0, 0, Plain->Width(), Top.Top})) << "outside the cap";
    }
}

// Of the pointers, a horizontal mixer or flat cap draws only the full carved line, a horizontal
// knob only the colour line; a vertical one draws its own set.
TEST(VectorSliderMixer, EachOrientationDrawsItsPointers)
{
    const struct {
        TVectorSliderHandleStyle Style;
        bool Horizontal;
        std::vector<TVectorSliderPointerStyle> Drawn;
    } Cases[] = {
        {VSH_Mixer, true, {VSP_FullCarvedLine}},
        {VSH_Flat, true, {VSP_FullCarvedLine}},
        {VSH_ChromeKnob, true, {VSP_ColorLine}},
        {VSH_Mixer, false, {VSP_CarvedLine, VSP_FullCarvedLine, VSP_CarvedLine2, VSP_SideDots, VSP_ColorLine}},
        {VSH_SoftBumpKnob,
         false,
         {VSP_CarvedLine, VSP_FullCarvedLine, VSP_CarvedLine2, VSP_Band, VSP_FullBand, VSP_SideDots, VSP_ColorLine,
          VSP_ColorDots}},
    };
    for (const auto& C : Cases) {
        TControlKit Kit;
        auto& S = PlaceCap(Kit, C.Horizontal, C.Style, VSP_None);
        const auto None = S.RenderWhole(MixerCapMargin);
        for (int32_t Pointer = VSP_CarvedLine; Pointer <= VSP_ColorDots; ++Pointer) {
            S.SetPointerStyle(TVectorSliderPointerStyle(Pointer));
            const bool Expected = std::count(C.Drawn.begin(), C.Drawn.end(), Pointer) > 0;
            EXPECT_EQ(!SamePixels(*None, *S.RenderWhole(MixerCapMargin)), Expected)
                << "handle " << int(C.Style) << " horizontal " << C.Horizontal << " pointer " << Pointer;
        }
    }
}

// Pressed, a knob shrinks by 5 % of its width at each side (30: 2 pixels); its carved line keeps
// a fifth of the inner radius from the knob's edge.
TEST(VectorSliderMixer, KnobsShrinkPressedAndInsetTheirPointers)
{
    for (TVectorSliderHandleStyle Style : {VSH_SoftBumpKnob, VSH_ChromeKnob, VSH_ChromeKnob2}) {
        TControlKit Kit;
        auto& S = PlaceCap(Kit, false, Style, VSP_CarvedLine);
        S.RailStyle = VSR_None;
        S.ShadowSize = 0;
        S.UpdateMetrics();
        const TRect Rest = DrawnBounds(*S.RenderWhole(MixerCapMargin));
        S.SetEffectStep(1);
        const TRect Pressed = DrawnBounds(*S.RenderWhole(MixerCapMargin));
        EXPECT_NEAR((Rest.Right - Rest.Left) - (Pressed.Right - Pressed.Left), 4, 1) << int(Style);
        S.SetEffectStep(0);
        TRecordingAggFactory Recording;
        TDIB D(S.Width(), S.Height(), 32, true);
        S.PaintAt(D, 0, 0);
        const auto Rects = TRecordingAgg2D::Last->Only("rectangle");
        ASSERT_FALSE(Rects.empty());
        const double q = 15 - 1.4; // the knob's radius less the outline
        EXPECT_NEAR(Rects.back().Args[0], 20 - 0.8 * q, 1e-4) << int(Style);
        EXPECT_NEAR(Rects.back().Args[2], 20 + 0.8 * q, 1e-4) << int(Style);
    }
}

// One reviewed picture of every handle under every pointer, at rest and pressed: vertical
// sliders a row per handle and press, then horizontal ones, two rows per handle and press.
TEST(VectorSliderMixer, HandlesAndPointersLookAsReviewed)
{
    TControlKit Kit;
    auto& S = PlaceCap(Kit, false, VSH_Classic, VSP_None);
    S.SetVectorOptions(S.VectorOptions() | vwReflection);
    S.HandlePinch = 0.1f;
    S.HandleCornerSize = 0.2f;
    S.HandleBorder = 0.3f;
    S.SetRulerSteps(4, 2, 0);
    S.RulerStyle = VSRU_RulerOut;
    TDIB Picture(7 * 66 + 38, 9 * 2 * 96 + 9 * 2 * 2 * 34 + 8, 32, true);
    Picture.FillRect(Picture.GetRect(), 0xFFD0D4D8, 256);
    for (bool Horizontal : {false, true}) {
        S.SetOrientation(Horizontal ? trHorizontal : trVertical);
        S.SetBounds(0, 0, Horizontal ? 84 : 30, Horizontal ? 30 : 84);
        S.SetHandleSize(24);
        for (int32_t Style = VSH_None; Style <= VSH_ChromeKnob2; ++Style)
            for (int32_t Press = 0; Press < 2; ++Press)
                for (int32_t Pointer = VSP_None; Pointer <= VSP_ColorDots; ++Pointer) {
                    S.SetHandleStyle(TVectorSliderHandleStyle(Style));
                    S.SetPointerStyle(TVectorSliderPointerStyle(Pointer));
                    S.SetEffectStep(float(Press));
                    const int32_t Row = Style * 2 + Press;
                    if (Horizontal)
                        S.PaintAt(Picture, 6 + (Pointer % 7) * 66, 4 + 18 * 96 + Row * 68 + (Pointer / 7) * 34);
                    else
                        S.PaintAt(Picture, 6 + Pointer * 36, 4 + Row * 96);
                }
    }
    ExpectDIBGolden(Picture, VN_TEST_DATA "/VectorSliderHandles.png", 1);
}

// The chrome sheen lights two opposite quarters of the face. Pressed, the turning chrome knob
// turns it by a quarter, so the lit and the dark quarters swap; the plain one dims it instead:
// its lit quarters narrow, darkening the face on average.
TEST(VectorSliderMixer, TheChromeSheenTurnsOrDimsWhenPressed)
{
    // How much brighter the face is left and right of its centre than above and below it.
    const auto Sheen = [](TVectorSliderProbe& S) {
        const auto D = S.RenderWhole(MixerCapMargin);
        const TRect B = DrawnBounds(*D);
        const int32_t cx = (B.Left + B.Right) / 2, cy = (B.Top + B.Bottom) / 2, d = (B.Right - B.Left) / 4;
        const auto Luma = [&](int32_t x, int32_t y) {
            const uint32_t P = D->ReadPixel(x, y);
            return int32_t(P & 0xFF) + int32_t((P >> 8) & 0xFF) + int32_t((P >> 16) & 0xFF);
        };
        return Luma(cx - d, cy) + Luma(cx + d, cy) - Luma(cx, cy - d) - Luma(cx, cy + d);
    };
    const auto MeanLuma = [](TVectorSliderProbe& S) {
        const auto D = S.RenderWhole(MixerCapMargin);
        int64_t Sum = 0, n = 0;
        for (int32_t y = 0; y < D->Height(); ++y)
            for (int32_t x = 0; x < D->Width(); ++x) {
                const uint32_t P = D->ReadPixel(x, y);
                if ((P >> 24) == 0xFF) {
                    Sum += int32_t(P & 0xFF) + int32_t((P >> 8) & 0xFF) + int32_t((P >> 16) & 0xFF);
                    ++n;
                }
            }
        return n ? double(Sum) / double(n) : 0.0;
    };
    for (TVectorSliderHandleStyle Style : {VSH_ChromeKnob, VSH_ChromeKnob2}) {
        TControlKit Kit;
        auto& S = PlaceCap(Kit, false, Style, VSP_None);
        S.RailStyle = VSR_None;
        S.ShadowSize = 0;
        S.UpdateMetrics();
        const int32_t Rest = Sheen(S);
        const double RestMean = MeanLuma(S);
        S.SetEffectStep(1);
        const int32_t Pressed = Sheen(S);
        const double PressedMean = MeanLuma(S);
        if (Style == VSH_ChromeKnob2) {
            EXPECT_LT(Rest, -100);
            EXPECT_GT(Pressed, 100);
            EXPECT_GT(PressedMean, RestMean) << "brighter pressed: the sheen's alpha grows";
        } else {
            EXPECT_LT(Pressed, -100) << "the lit quarters stay";
            EXPECT_LT(PressedMean, RestMean - 3) << "darker pressed although the sheen's alpha grows";
        }
    }
}

// A near-black handle: the caps' ramps, all multiples of the handle's brightness, are nearly
// flat, and so is a knob's carved line; a knob's face keeps its shading, which the brightness
// does not scale. The grey handle beside it shows the ramps do light up.
TEST(VectorSliderMixer, ADarkHandleHasNearlyFlatRamps)
{
    // The widest a ramp spans in one colour channel, in levels.
    const auto Span = [](const std::array<TAgg2DGradientEntry, Agg2DGradientSize>& Ramp) {
        int32_t Widest = 0;
        for (int32_t k = 0; k < 3; ++k) {
            const auto [Lo, Hi] = std::minmax_element(Ramp.begin(), Ramp.end(), [k](const auto& a, const auto& b) {
                return a.Lane[k] < b.Lane[k];
            });
            Widest = std::max(Widest, (Hi->Lane[k] - Lo->Lane[k]) / 128);
        }
        return Widest;
    };
    for (TVectorSliderHandleStyle Style : {VSH_Mixer, VSH_Flat, VSH_SoftBumpKnob, VSH_ChromeKnob, VSH_ChromeKnob2}) {
        const bool Knob = Style >= VSH_SoftBumpKnob;
        for (const uint32_t Colour : {0x040404u, 0x978E8Bu}) {
            TControlKit Kit;
            auto& S = PlaceCap(Kit, false, Style, VSP_CarvedLine2);
            S.SetColorByIndex(2, Colour);
            TRecordingAggFactory Recording;
            TDIB D(S.Width(), S.Height(), 32, true);
            S.PaintAt(D, 0, 0);
            const auto& Ramps = TRecordingAgg2D::Last->FillRamps;
            // The faces and the pointer; the flat cap's middle face is solid, a knob has one face.
            ASSERT_EQ(Ramps.size(), Knob ? 2u : Style == VSH_Flat ? 5u : 6u) << int(Style);
            const bool Dark = Colour == 0x040404u;
            for (size_t i = 0; i < Ramps.size(); ++i) {
                const bool Scaled = !Knob || i + 1 == Ramps.size();
                if (Dark && Scaled)
                    EXPECT_LE(Span(Ramps[i]), 8) << int(Style) << " ramp " << i;
                else
                    EXPECT_GE(Span(Ramps[i]), 20) << int(Style) << " ramp " << i << " colour " << std::hex << Colour;
            }
        }
    }
}

// The sheen as the canvas records it, after the face and before the pointer: the turning chrome
// knob's turns by up to a quarter turn with the press, the plain one's stays and dims by a fifth
// of the press; both brighten by a twentieth of it. The soft knob has none.
TEST(VectorSliderMixer, TheRecordedSheenTurnsWithThePress)
{
    for (TVectorSliderHandleStyle Style : {VSH_SoftBumpKnob, VSH_ChromeKnob, VSH_ChromeKnob2})
        for (const float s : {0.0f, 0.5f, 1.0f}) {
            TControlKit Kit;
            auto& S = PlaceCap(Kit, false, Style, VSP_CarvedLine);
            S.SetEffectStep(s);
            TRecordingAggFactory Recording;
            TDIB D(S.Width(), S.Height(), 32, true);
            S.PaintAt(D, 0, 0);
            const std::vector<TAggCall>& Calls = TRecordingAgg2D::Last->Calls;
            const auto Sheen = std::find_if(Calls.begin(), Calls.end(), [](const TAggCall& C) { return C.Op == "KnobSheen"; });
            if (Style == VSH_SoftBumpKnob) {
                EXPECT_EQ(Sheen, Calls.end()) << s;
                continue;
            }
            ASSERT_NE(Sheen, Calls.end()) << int(Style) << " " << s;
            const bool Turning = Style == VSH_ChromeKnob2;
            EXPECT_NEAR(Sheen->Args[5], Turning ? s * M_PI / 2 : 0, 1e-6) << int(Style) << " " << s;
            EXPECT_NEAR(Sheen->Args[6], Turning ? 0 : -0.2 * s, 1e-6) << int(Style) << " " << s;
            EXPECT_NEAR(Sheen->Args[3], 0.25 + 0.05 * s, 1e-6) << int(Style) << " " << s;
            EXPECT_EQ(uint32_t(Sheen->Args[4]), (Turning ? GGC_SmoothSteps : GGC_HardSteps) | GGC_SmoothCenter);
            const auto Face = std::find_if(Calls.begin(), Calls.end(), [](const TAggCall& C) { return C.Op == "addEllipse"; });
            const auto Pointer = std::find_if(Sheen, Calls.end(), [](const TAggCall& C) { return C.Op == "rectangle"; });
            EXPECT_LT(Face, Sheen);
            EXPECT_NE(Pointer, Calls.end()) << "the pointer after the sheen";
        }
}
