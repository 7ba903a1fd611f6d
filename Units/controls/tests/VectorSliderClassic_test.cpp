// The classic handles checked by their drawn bounds, by the canvas calls where the order is the
// behaviour, and by their pixels: pressed shapes, pass order, the opening glow's blend modes,
// the engraved grid, flat ramps on a dark handle, and the cached picture equal to the drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorSliderProbe.h"

namespace {

constexpr int32_t HandleMargin = 8;

// A vertical slider 40 x 160 showing only its handle, value 40 of 100.
TVectorSliderProbe& PlaceHandleOnly(TControlKit& Kit, TVectorSliderHandleStyle Style, TVectorSliderPointerStyle Pointer)
{
    auto& S = Kit.Place<TVectorSliderProbe>({0, 0, 40, 160});
    S.SetOptions(0);
    S.RailStyle = VSR_None;
    S.RulerStyle = VSRU_None;
    S.PauseStepStyle = VSPS_None;
    S.SetHandleStyle(Style);
    S.SetPointerStyle(Pointer);
    S.SetColorByIndex(0, 0x30A8FF);
    S.Put(40);
    return S;
}

std::vector<TAggCall> HandleCalls(TVectorSliderProbe& S, std::vector<std::string> Ops)
{
    TRecordingAggFactory Recording;
    TDIB D(S.Width(), S.Height(), 32, true);
    S.PaintAt(D, 0, 0);
    std::vector<TAggCall> Calls;
    for (const TAggCall& C : TRecordingAgg2D::Last->Calls)
        if (std::find(Ops.begin(), Ops.end(), C.Op) != Ops.end())
            Calls.push_back(C);
    return Calls;
}

} // namespace

// Pressed, a handle is 5 % of its length shorter at each end (30: 2 pixels), an opening pointer
// gives back a hairline at each end; the shadow (none here) left out.
TEST(VectorSliderClassic, PressedHandlesShorten)
{
    for (TVectorSliderPointerStyle Pointer : {VSP_CarvedLine, VSP_Opening, VSP_Opening2}) {
        TControlKit Kit;
        auto& S = PlaceHandleOnly(Kit, VSH_Classic, Pointer);
        S.ShadowSize = 0;
        S.UpdateMetrics();
        const TRect Rest = DrawnBounds(*S.RenderWhole(HandleMargin));
        S.SetEffectStep(1);
        const TRect Pressed = DrawnBounds(*S.RenderWhole(HandleMargin));
        const int32_t Back = Pointer == VSP_CarvedLine ? 0 : 1;
        EXPECT_EQ(Pressed.Top - Rest.Top, 2 - Back) << int(Pointer);
        EXPECT_EQ(Rest.Bottom - Pressed.Bottom, 2 - Back) << int(Pointer);
        EXPECT_EQ(Pressed.Left, Rest.Left);
        EXPECT_EQ(Pressed.Right, Rest.Right);
    }
}

// The middle band (the first rectangle): pressed it narrows by a pixel at each end but on the
// chromed cap.
TEST(VectorSliderClassic, PressedBandsNarrowButTheChromedOnes)
{
    for (TVectorSliderHandleStyle Style : {VSH_Classic, VSH_ClassicAlt, VSH_ClassicChromed}) {
        TControlKit Kit;
        auto& S = PlaceHandleOnly(Kit, Style, VSP_None);
        const std::vector<double> Rest = HandleCalls(S, {"rectangle"}).at(0).Args;
        S.SetEffectStep(1);
        const std::vector<double> Pressed = HandleCalls(S, {"rectangle"}).at(0).Args;
        const double Narrower = Style == VSH_ClassicChromed ? 0 : 1;
        EXPECT_DOUBLE_EQ(Pressed[1] - Rest[1], Narrower) << int(Style);
        EXPECT_DOUBLE_EQ(Rest[3] - Pressed[3], Narrower) << int(Style);
        // The border thickens by 5 % of the width: 1 of 18.
        EXPECT_DOUBLE_EQ(Pressed[0] - Rest[0], Style == VSH_ClassicChromed ? 0 : 1) << int(Style);
    }
}

// Shadow, body, band, the top cap's passes, the bottom cap's passes, the pointer: in that order.
TEST(VectorSliderClassic, PassesDrawInOrder)
{
    TControlKit Kit;
    auto& S = PlaceHandleOnly(Kit, VSH_Classic, VSP_CarvedLine);
    std::vector<std::string> Ops;
    for (const TAggCall& C : HandleCalls(S, {"fillColor", "linearGradient", "rectangle", "drawPath"}))
        Ops.push_back(C.Op == "fillColor" ? "fillColor " + std::to_string(uint32_t(C.Args[0])) : C.Op);
    const std::vector<std::string> Expected{
        "fillColor " + std::to_string(0x48000000u), "drawPath",  // shadow
        "linearGradient", "drawPath",                              // body
        "linearGradient", "rectangle",                             // band
        "linearGradient", "drawPath", "linearGradient", "drawPath", // top cap
        "linearGradient", "drawPath", "linearGradient", "drawPath", // bottom cap
        "linearGradient", "rectangle"};                            // pointer
    EXPECT_EQ(Ops, Expected);
    // The second top pass lies inside the first: its gradient starts lower.
    const auto Gradients = HandleCalls(S, {"linearGradient"});
    EXPECT_GT(Gradients[4].Args[1], Gradients[3].Args[1]);
}

TEST(VectorSliderClassic, APressedOpeningGlowsThroughItsBlendModes)
{
    TControlKit Kit;
    auto& S = PlaceHandleOnly(Kit, VSH_ClassicChromed, VSP_Opening2);
    EXPECT_TRUE(HandleCalls(S, {"blendMode"}).empty()) << "at rest no glow";
    S.SetEffectStep(1);
    std::vector<double> Modes;
    for (const TAggCall& C : HandleCalls(S, {"blendMode"}))
        Modes.push_back(C.Args[0]);
    EXPECT_EQ(Modes, (std::vector<double>{21, 15, 28}));
    S.SetPointerStyle(VSP_Opening);
    Modes.clear();
    for (const TAggCall& C : HandleCalls(S, {"blendMode"}))
        Modes.push_back(C.Args[0]);
    EXPECT_EQ(Modes, (std::vector<double>{15, 28}));
}

// The alternative cap's inner top pass hands the canvas a negative radius, which it takes as a
// length; the picture is the same as with the radius's size.
TEST(VectorSliderClassic, TheAlternativeCapsRadialGradientsReachTheCanvas)
{
    TControlKit Kit;
    auto& S = PlaceHandleOnly(Kit, VSH_ClassicAlt, VSP_None);
    const auto Radial = HandleCalls(S, {"radialGradientEx"});
    ASSERT_EQ(Radial.size(), 2u);
    EXPECT_LT(Radial[0].Args[2], 0) << "top";
    EXPECT_GT(Radial[1].Args[2], 0) << "bottom";
    auto D = S.RenderWhole(HandleMargin);
    const TRect R = DrawnBounds(*D);
    EXPECT_GT(R.Bottom - R.Top, 25);
}

TEST(VectorSliderClassic, TheGridIsEngravedIntoTheBand)
{
    TControlKit Kit;
    auto& S = PlaceHandleOnly(Kit, VSH_Classic, VSP_None);
    S.SetColorByIndex(2, 0xC8C8C8);
    const auto Plain = S.RenderWhole(HandleMargin);
    S.SetPointerStyle(VSP_Grid);
    const auto Grid = S.RenderWhole(HandleMargin);
    int32_t Darker = 0, Lighter = 0;
    for (int32_t y = 0; y < Plain->Height(); ++y)
        for (int32_t x = 0; x < Plain->Width(); ++x) {
            const int32_t a = int32_t(Plain->ReadPixel(x, y) & 0xFF), b = int32_t(Grid->ReadPixel(x, y) & 0xFF);
            Darker += b < a - 8;
            Lighter += b > a + 8;
        }
    EXPECT_GT(Darker, 20);
    EXPECT_GT(Lighter, 5);
}

// A black handle: every ramp nearly flat, so the handle's middle column shows one colour.
TEST(VectorSliderClassic, ADarkHandleHasFlatRamps)
{
    for (TVectorSliderHandleStyle Style : {VSH_Classic, VSH_ClassicAlt, VSH_ClassicChromed}) {
        TControlKit Kit;
        auto& S = PlaceHandleOnly(Kit, Style, VSP_None);
        S.SetColorByIndex(2, 0x000000);
        auto D = S.RenderWhole(HandleMargin);
        for (int32_t y = 0; y < D->Height(); ++y) {
            const uint32_t P = D->ReadPixel(HandleMargin + 20, y);
            // The alternative cap's inner top pass lights by 16 whatever the brightness.
            if ((P >> 24) == 0xFF) {
                ASSERT_LE(P & 0xFFFFFF, Style == VSH_ClassicAlt ? 0x111111u : 0x030303u) << int(Style) << " at " << y;
            }
        }
    }
}

// A cached picture blitted shows what the drawing shows, for each handle and pointer.
TEST(VectorSliderClassic, CachedHandlesLookAsDrawn)
{
    for (int32_t Style = VSH_Classic; Style <= VSH_ChromeKnob2; ++Style)
        for (int32_t Pointer = VSP_None; Pointer <= VSP_ColorDots; ++Pointer) {
            TControlKit Kit;
            auto& S = PlaceHandleOnly(Kit, TVectorSliderHandleStyle(Style), TVectorSliderPointerStyle(Pointer));
            const auto Drawn = S.RenderWhole(HandleMargin, 0xFF405060);
            S.CacheToImage(1);
            ASSERT_NE(S.ImageCache(), nullptr);
            const auto Blitted = S.RenderWhole(HandleMargin, 0xFF405060);
            int32_t Worst = 0;
            for (int32_t y = 0; y < Drawn->Height(); ++y)
                for (int32_t x = 0; x < Drawn->Width(); ++x)
                    for (int32_t k = 0; k < 32; k += 8)
                        Worst = std::max(Worst, std::abs(int32_t((Drawn->ReadPixel(x, y) >> k) & 0xFF) -
                                                         int32_t((Blitted->ReadPixel(x, y) >> k) & 0xFF)));
            // The overlay and hard-light pointers blend with what lies below them, which at the
            // body's soft edge is the background when drawn and nothing in the picture.
            const bool Blending = Pointer == VSP_CarvedLine2 || Pointer == VSP_ColorLine;
            EXPECT_LE(Worst, Blending ? 8 : 1) << "handle " << Style << " pointer " << Pointer;
        }
}
