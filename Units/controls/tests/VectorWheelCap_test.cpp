// The vector knob's cap and pointer by their pixels: the cap colour at the
// effect step, the caps that cast no shadow, a cached cap against a live one,
// and the pointer's reach, its disabled look and the dimple growing with the
// effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorWheelProbe.h"

namespace {

constexpr int32_t CapMargin = 8;

// A 121-pixel knob pointing straight up with only the cap and the pointer
// given; colours written once, as a form does.
TVectorWheelProbe& CapOnly(TControlKit& Kit, TVectorWheelCapStyle Cap, TVectorWheelPointerStyle Pointer)
{
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 121, 121});
    W.RailsOnly();
    W.SetColor(TColor(0x4D483F));
    W.RailStyle = VWR_None;
    W.CapStyle = Cap;
    W.PointerStyle = Pointer;
    W.SetValue(50);
    return W;
}

uint32_t PeakAlpha(const TDIB& D)
{
    uint32_t Peak = 0;
    for (int32_t y = 0; y < D.Height(); ++y)
        for (int32_t x = 0; x < D.Width(); ++x)
            Peak = std::max(Peak, D.ReadPixel(x, y) >> 24);
    return Peak;
}

int32_t ChannelGap(uint32_t A, uint32_t B)
{
    int32_t Gap = 0;
    for (int32_t k = 0; k < 32; k += 8)
        Gap = std::max(Gap, std::abs(int32_t((A >> k) & 0xFF) - int32_t((B >> k) & 0xFF)));
    return Gap;
}

int32_t LargestChannelGap(const TDIB& A, const TDIB& B)
{
    int32_t Gap = 0;
    for (int32_t y = 0; y < A.Height(); ++y)
        for (int32_t x = 0; x < A.Width(); ++x)
            Gap = std::max(Gap, ChannelGap(A.ReadPixel(x, y), B.ReadPixel(x, y)));
    return Gap;
}

// How many pixels differ by more than Tolerance in some channel.
int32_t PixelsApart(const TDIB& A, const TDIB& B, int32_t Tolerance)
{
    int32_t n = 0;
    for (int32_t y = 0; y < A.Height(); ++y)
        for (int32_t x = 0; x < A.Width(); ++x)
            n += ChannelGap(A.ReadPixel(x, y), B.ReadPixel(x, y)) > Tolerance;
    return n;
}

// The first and last radius on the upward ray where the pointer shows: where the knob differs
// from itself painted without one.
void PointerSpan(TVectorWheelProbe& W, double& From, double& To)
{
    const auto With = W.RenderWhole(CapMargin);
    const TVectorWheelPointerStyle Style = W.PointerStyle;
    W.PointerStyle = VWP_None;
    const auto Without = W.RenderWhole(CapMargin);
    W.PointerStyle = Style;
    From = To = -1;
    for (double r = 0; r < 62; r += 0.1)
        if (ChannelGap(W.PixelAt(*With, CapMargin, Pi / 2, r), W.PixelAt(*Without, CapMargin, Pi / 2, r)) > 64) {
            if (From < 0)
                From = r;
            To = r;
        }
}

bool SameBitmap(const TDIB& A, const TDIB& B) { return LargestChannelGap(A, B) == 0; }

} // namespace

TEST(VectorWheelCap, ThePressedCapColourIsReachedAtTheFullEffect)
{
    TControlKit Kit;
    auto& W = CapOnly(Kit, VWC_SoftBump, VWP_None);
    W.SetColorByIndex(3, TColor(0x102030));
    W.SetColorByIndex(4, TColor(clNone));
    W.SetEffectStep(1);
    EXPECT_EQ(W.LiveCapColor(), 0xFF102030u) << "no pressed colour keeps the cap's";
    W.SetColorByIndex(4, TColor(0x3080F0));
    W.SetEffectStep(0);
    EXPECT_EQ(W.LiveCapColor(), 0xFF102030u);
    W.SetEffectStep(1);
    EXPECT_EQ(W.LiveCapColor(), 0xFF3080F0u);
    W.SetEffectStep(0.5f);
    EXPECT_EQ(W.LiveCapColor(), MixColors(0x3080F0, 0x102030, 128) | 0xFF000000u);
}

// A long shadow (as tall again as the cap) under a half-size cap: the five caps
// that sit in the gear cast none.
TEST(VectorWheelCap, OnlyCapsStandingOnTheGearCastAShadow)
{
    TControlKit Kit;
    auto& W = CapOnly(Kit, VWC_SoftBump, VWP_None);
    W.CapSize = 0.5f;
    W.CapShadowSize = 1;
    for (int32_t C = VWC_SoftBump; C <= VWC_LEDRing; ++C) {
        W.CapStyle = TVectorWheelCapStyle(C);
        W.UpdateMetrics();
        const auto D = W.RenderWhole(CapMargin);
        const bool InGear =
            C == VWC_GearBumpIn || C == VWC_GearBumpOut || C == VWC_GearHole || C == VWC_GearGlow || C == VWC_GearGlass;
        // Below the cap's rim, within the shadow's ellipse.
        const uint32_t Below = W.PixelAt(*D, CapMargin, -Pi / 2, 40);
        if (InGear)
            EXPECT_EQ(Below, 0u) << C;
        else
            EXPECT_GT(Below >> 24, 0x30u) << C;
    }
}

// Every cap drawn from its picture matches the live one, at rest and pressed,
// with a pointer on the gear and, without a gear, on the cap, where the cap
// style limits its reach. Light a cap adds onto what lies under it has nothing
// under it in the picture: the lit rings differ along the cap's anti-aliased
// rim, and the glow and glass caps, whose light falls on the gear, differ over
// their faces.
TEST(VectorWheelCap, ACachedCapLooksAsALiveOne)
{
    TControlKit Kit;
    auto& W = CapOnly(Kit, VWC_SoftBump, VWP_Dot);
    W.GearShadowSize = 0.1f;
    W.CapShadowSize = 0.2f;
    W.SetColorByIndex(4, TColor(0x3080F0));
    for (const auto Gear : {VWG_Cog, VWG_None})
        for (int32_t C = VWC_None; C <= VWC_LEDRing; ++C) {
            W.SetGearStyle(Gear);
            if (C == VWC_GearGlow || C == VWC_GearGlass)
                continue;
            const bool RimLit = C == VWC_GearChrome || C == VWC_Chrome || C == VWC_Chrome2 || C == VWC_Chrome4 ||
                                C == VWC_Chrome6 || C == VWC_LEDRing;
            for (const int32_t Flags : {icAtRest, icPressed}) {
                W.CapStyle = TVectorWheelCapStyle(C);
                W.CacheToImage(0);
                W.UpdateMetrics();
                W.SetEffectStep(Flags == icPressed ? 1.0f : 0.0f);
                const auto Live = W.RenderWhole(CapMargin, nullptr, 0xFFD0D4D8);
                W.CacheToImage(Flags);
                ASSERT_TRUE(W.ImageCache());
                const auto Cached = W.RenderWhole(CapMargin, nullptr, 0xFFD0D4D8);
                if (RimLit)
                    EXPECT_LT(PixelsApart(*Live, *Cached, 3), 2 * Pi * 46)
                        << "cap " << C << " flags " << Flags << " gear " << int(Gear);
                else
                    EXPECT_LE(LargestChannelGap(*Live, *Cached), 3)
                        << "cap " << C << " flags " << Flags << " gear " << int(Gear);
            }
        }
    W.CacheToImage(0);
}

TEST(VectorWheelCap, AShortLineTakesTheMiddleOfItsReach)
{
    TControlKit Kit;
    auto& W = CapOnly(Kit, VWC_None, VWP_ShortLine);
    double From, To;
    // On the cap: from a third of the way out to a 24th short of the cap's inner
    // rim.
    PointerSpan(W, From, To);
    EXPECT_NEAR(From, 17.4, 1.0);
    EXPECT_NEAR(To, 50.1, 1.0);
    // On the gear ring: between the cap's edge and the teeth's reach.
    W.SetGearStyle(VWG_Cog);
    W.GearShadowSize = 0;
    W.DentSize = 0.6f;
    W.CapStyle = VWC_Nothing;
    W.UpdateMetrics();
    PointerSpan(W, From, To);
    EXPECT_NEAR(From, 26.3, 1.0);
    EXPECT_NEAR(To, 32.9, 1.0);
}

// Shown disabled, the dots and lines fade to a third and the glow goes; the
// bevelled line and the dimple are shapes of the cap and stay as they are.
TEST(VectorWheelCap, ADisabledPointerFadesOrKeepsItsShape)
{
    TControlKit Kit;
    auto& W = CapOnly(Kit, VWC_Nothing, VWP_Dot);
    W.SetShowEnabled(false);
    EXPECT_NEAR(double(PeakAlpha(*W.RenderWhole(CapMargin))), 255 / 3.0, 3);
    const auto Dot = W.RenderWhole(CapMargin);
    W.PointerStyle = VWP_GlowDot;
    EXPECT_TRUE(SameBitmap(*W.RenderWhole(CapMargin), *Dot));
    W.PointerStyle = VWP_ShortLine;
    EXPECT_NEAR(double(PeakAlpha(*W.RenderWhole(CapMargin))), 255 / 3.0, 3);
    for (const auto P : {VWP_BevelledLine, VWP_Hole}) {
        W.PointerStyle = P;
        W.SetShowEnabled(false);
        const auto Disabled = W.RenderWhole(CapMargin);
        W.SetShowEnabled(true);
        EXPECT_TRUE(SameBitmap(*W.RenderWhole(CapMargin), *Disabled)) << int(P);
    }
    W.PointerStyle = VWP_Dot;
    EXPECT_GE(PeakAlpha(*W.RenderWhole(CapMargin)), 0xF8u);
}

TEST(VectorWheelCap, TheDimpleDoublesItsAreaWithTheEffect)
{
    TControlKit Kit;
    auto& W = CapOnly(Kit, VWC_Nothing, VWP_Hole);
    W.DentSize = 0; // the cap keeps its size when pressed
    const auto Area = [&] {
        const auto D = W.RenderWhole(CapMargin);
        int32_t n = 0;
        for (int32_t y = 0; y < D->Height(); ++y)
            for (int32_t x = 0; x < D->Width(); ++x)
                n += (D->ReadPixel(x, y) >> 24) > 0x80;
        return n;
    };
    const int32_t AtRest = Area();
    ASSERT_GT(AtRest, 20);
    W.SetEffectStep(1);
    EXPECT_NEAR(double(Area()) / AtRest, 2.0, 0.2);
}

// A cap without a gear shrinks as it is pressed, cog teeth grow: measured at either step, the
// room is the same and holds the knob and its shadows at both.
TEST(VectorWheelCap, RoomMeasuredWhilePressedHoldsTheRestingCap)
{
    TControlKit Kit;
    auto& W = CapOnly(Kit, VWC_SoftBump, VWP_Dot);
    W.CapShadowSize = 0.2f;
    W.GearShadowSize = 0.1f;
    for (const auto Gear : {VWG_None, VWG_Smooth, VWG_Cog, VWG_Dented}) {
        W.SetGearStyle(Gear);
        W.SetEffectStep(1);
        W.UpdateMetrics();
        const TRect Pressed = W.Rect_Outside();
        W.SetEffectStep(0);
        W.UpdateMetrics();
        EXPECT_EQ(W.Rect_Outside(), Pressed) << int(Gear);
        for (const float Step : {0.0f, 1.0f}) {
            W.SetEffectStep(Step);
            const auto D = W.RenderWhole(CapMargin);
            for (int32_t y = 0; y < D->Height(); ++y)
                for (int32_t x = 0; x < D->Width(); ++x)
                    if ((D->ReadPixel(x, y) >> 24) > 4) {
                        ASSERT_TRUE(x - CapMargin >= Pressed.Left && x - CapMargin < Pressed.Right &&
                                    y - CapMargin >= Pressed.Top && y - CapMargin < Pressed.Bottom)
                            << "gear " << int(Gear) << " step " << Step << " at " << x - CapMargin << ","
                            << y - CapMargin;
                    }
        }
    }
}

// One reviewed picture: a row per cap style, the eight pointers on the gear ring and then on the
// cap, at rest in the upper half of the rows and pressed in the lower.
TEST(VectorWheelCap, CapsAndPointersLookAsReviewed)
{
    TControlKit Kit;
    auto& W = CapOnly(Kit, VWC_SoftBump, VWP_None);
    W.SetBounds(0, 0, 40, 40);
    W.SetGearStyle(VWG_Cog);
    W.SetValue(30);
    const TVectorWheelOptions Options = W.VectorOptions() & ~TVectorWheelOptions(vwPointerOnCap);
    TDIB Picture(16 * 50 + 8, 42 * 50 + 8, 32, true);
    Picture.FillRect(Picture.GetRect(), 0xFFD0D4D8, 256);
    for (int32_t Step = 0; Step < 2; ++Step)
        for (int32_t C = VWC_None; C <= VWC_LEDRing; ++C)
            for (int32_t OnCap = 0; OnCap < 2; ++OnCap)
                for (int32_t P = VWP_None; P <= VWP_Hole; ++P) {
                    W.CapStyle = TVectorWheelCapStyle(C);
                    W.PointerStyle = TVectorWheelPointerStyle(P);
                    W.SetVectorOptions(OnCap ? Options | vwPointerOnCap : Options);
                    W.SetEffectStep(float(Step));
                    W.PaintAt(Picture, 9 + (OnCap * 8 + P) * 50, 9 + (Step * 21 + C) * 50);
                }
    ExpectDIBGolden(Picture, VN_TEST_DATA "/VectorWheelCaps.png", 1);
}

// With the pointer on the cap of a gear knob, the ring caps keep it off their rings: it stops
// short of where it reaches on a plain cap.
TEST(VectorWheelCap, APointerOnTheCapStaysInsideTheRings)
{
    TControlKit Kit;
    auto& W = CapOnly(Kit, VWC_SoftBump, VWP_LongLine);
    W.SetGearStyle(VWG_Cog);
    W.GearShadowSize = 0;
    W.CapShadowSize = 0;
    W.SetVectorOptions(W.VectorOptions() | vwPointerOnCap);
    double From, Plain;
    PointerSpan(W, From, Plain);
    ASSERT_GT(Plain, 20);
    for (const auto C : {VWC_Chrome2, VWC_Chrome5, VWC_ColorRing}) {
        W.CapStyle = C;
        double To;
        PointerSpan(W, From, To);
        EXPECT_LT(To, Plain - 0.5) << int(C);
        EXPECT_GT(To, 0.75 * Plain) << int(C);
    }
}

// Drawn from its picture, the knob makes no cap call on the canvas; the dimple pointer is still
// drawn live on it.
TEST(VectorWheelCap, AUsedPictureLeavesTheCanvasOnlyThePointer)
{
    TControlKit Kit;
    auto& W = CapOnly(Kit, VWC_SoftBump, VWP_Hole);
    const auto Shapes = [] {
        std::vector<std::string> Ops;
        for (const TAggCall& C : TRecordingAgg2D::Last->Calls)
            if (C.Op.find("Gradient") != std::string::npos || C.Op == "addEllipse" || C.Op == "ellipse" ||
                C.Op == "drawPath" || C.Op == "arcTo")
                Ops.push_back(C.Op);
        return Ops;
    };
    {
        TRecordingAggFactory Recording;
        const auto D = TControlKit::Render(W);
        ASSERT_TRUE(TRecordingAgg2D::Last);
        EXPECT_GT(Shapes().size(), 2u) << "the live cap draws on the canvas";
    }
    W.CacheToImage(icAtRest);
    TRecordingAggFactory Recording;
    const auto D = TControlKit::Render(W);
    ASSERT_TRUE(TRecordingAgg2D::Last);
    EXPECT_EQ(Shapes(), (std::vector<std::string>{"radialGradient", "ellipse"}));
}
