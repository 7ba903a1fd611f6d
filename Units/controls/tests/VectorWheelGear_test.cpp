// The vector knob's gear by its pixels: teeth, notches and bumps sampled around a circle between
// rim and tip, the hole of the glass and outline caps, and the room its shadow takes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorWheelProbe.h"

namespace {

constexpr int32_t GearMargin = 8;

// A 121-pixel knob with only its gear: no rail, cap, shadows or pointer; pointing straight up.
// Its colours written once, as a form does (the constructor's gear colour is transparent).
TVectorWheelProbe& GearOnly(TControlKit& Kit, TVectorWheelGearStyle Style)
{
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 121, 121});
    W.RailsOnly();
    W.SetColor(TColor(0x4D483F));
    W.RailStyle = VWR_None;
    W.GearShadowSize = 0;
    W.SetGearStyle(Style);
    W.SetValue(50);
    return W;
}

bool Solid(uint32_t P) { return (P >> 24) > 0xC0; }

// The solid runs met going once around the circle of radius R, and the middle angle of each;
// gaps under a degree are the pixels' staircase where an edge runs along the circle.
std::vector<double> RunsAround(const TVectorWheelProbe& W, const TDIB& D, double R)
{
    const int32_t Steps = 3600;
    std::vector<bool> Hit(Steps), On(Steps);
    for (int32_t k = 0; k < Steps; ++k)
        Hit[size_t(k)] = Solid(W.PixelAt(D, GearMargin, 2 * Pi * k / Steps, R));
    for (int32_t k = 0; k < Steps; ++k)
        for (int32_t d = -5; d <= 5 && !On[size_t(k)]; ++d)
            On[size_t(k)] = Hit[size_t((k + d + Steps) % Steps)];
    int32_t Start = 0;
    while (Start < Steps && On[size_t(Start)])
        ++Start;
    std::vector<double> Middles;
    if (Start == Steps)
        return Middles; // a whole disc: no run ends
    for (int32_t k = 1; k <= Steps; ++k) {
        const int32_t i = (Start + k) % Steps;
        if (On[size_t(i)] && !On[size_t((i + Steps - 1) % Steps)]) {
            int32_t n = 0;
            while (On[size_t((i + n) % Steps)])
                ++n;
            Middles.push_back(2 * Pi * (i + n / 2.0) / Steps);
        }
    }
    return Middles;
}

// How far out along the ray at Angle the gear stays solid.
double ReachAt(const TVectorWheelProbe& W, const TDIB& D, double Angle)
{
    for (double r = 62; r > 0; r -= 0.25)
        if (Solid(W.PixelAt(D, GearMargin, Angle, r)))
            return r;
    return 0;
}

} // namespace

TEST(VectorWheelGear, CogTeethGrowWithTheEffectTheFirstUnderThePointer)
{
    TControlKit Kit;
    auto& W = GearOnly(Kit, VWG_Cog);
    W.DentSize = 0.2f; // teeth 10 high at step 1: root 43, tip 53
    W.DentCount = 9;
    auto D = W.RenderWhole(GearMargin);
    EXPECT_TRUE(RunsAround(W, *D, 46).empty()) << "a disc at rest";
    EXPECT_FALSE(Solid(W.PixelAt(*D, GearMargin, 0.3, 50)));
    W.SetEffectStep(1);
    D = W.RenderWhole(GearMargin);
    const std::vector<double> Teeth = RunsAround(W, *D, 48);
    ASSERT_EQ(Teeth.size(), 9u);
    double Nearest = 10;
    for (double a : Teeth)
        Nearest = std::min(Nearest, ArcDistance(a, Pi / 2));
    EXPECT_LT(Nearest, 0.03) << "a tooth centred on the pointer";

    // A deeper pointer tooth, the others alike.
    W.PointerDentSize = 0.5f;
    D = W.RenderWhole(GearMargin);
    EXPECT_NEAR(ReachAt(W, *D, Pi / 2), 58.5, 1.5);
    EXPECT_NEAR(ReachAt(W, *D, Pi / 2 + 2 * Pi / 9), 53.5, 1.5);
    EXPECT_NEAR(ReachAt(W, *D, Pi / 2 - 4 * Pi / 9), 53.5, 1.5);
}

TEST(VectorWheelGear, DentedGearsNotchAtTheEffectUnlessTheGapCloses)
{
    TControlKit Kit;
    auto& W = GearOnly(Kit, VWG_Dented);
    W.DentSize = 0.2f;
    W.DentCount = 6;
    auto D = W.RenderWhole(GearMargin);
    EXPECT_TRUE(RunsAround(W, *D, 50).empty()) << "a disc at rest";
    W.SetEffectStep(1);
    D = W.RenderWhole(GearMargin);
    EXPECT_EQ(RunsAround(W, *D, 50).size(), 6u);
    W.DentGap = -1;
    D = W.RenderWhole(GearMargin);
    EXPECT_TRUE(RunsAround(W, *D, 50).empty()) << "no notch width at all";
}

TEST(VectorWheelGear, SmoothBumpsDeepenTwofoldAtTheEffect)
{
    TControlKit Kit;
    auto& W = GearOnly(Kit, VWG_Smooth);
    W.DentSize = 0.2f;
    W.DentCount = 8;
    const double Dip = Pi / 2 + 2 * Pi / 16; // half a bump away from the pointer
    auto D = W.RenderWhole(GearMargin);
    std::printf("\n");
    EXPECT_EQ(RunsAround(W, *D, 49).size(), 8u);
    const double Rest = ReachAt(W, *D, Pi / 2) - ReachAt(W, *D, Dip);
    W.SetEffectStep(1);
    D = W.RenderWhole(GearMargin);
    const double Full = ReachAt(W, *D, Pi / 2) - ReachAt(W, *D, Dip);
    EXPECT_GT(Rest, 4);
    EXPECT_NEAR(Full / Rest, 2, 0.3);
}

TEST(VectorWheelGear, GlassAndOutlineCapsCutAHoleDarkenedOnlyWithAnOutline)
{
    TControlKit Kit;
    auto& W = GearOnly(Kit, VWG_Cog);
    W.DentSize = 0.2f;
    W.CapStyle = VWC_GearOutline;
    auto D = W.RenderWhole(GearMargin);
    EXPECT_EQ(W.PixelAt(*D, GearMargin, 0, 0) >> 24, 0u) << "the background through the centre";
    EXPECT_EQ(W.PixelAt(*D, GearMargin, 0, 38) >> 24, 0u);
    EXPECT_TRUE(Solid(W.PixelAt(*D, GearMargin, 0, 46)));

    // The glass's hole is darkened from its rim inward before the glass goes over it.
    W.CapStyle = VWC_GearGlass;
    W.PointerStyle = VWP_None;
    // Just inside the hole's rim, outside the glass: the hole is 43 wide with an outline, 44
    // without (the plain gear has no outline and keeps its cap radius unrounded).
    const auto Brightness = [&](TVectorWheelGearTexture T, double R) {
        W.GearTexture = T;
        auto G = W.RenderWhole(GearMargin, nullptr, 0xFFFFFFFF);
        return int32_t(W.PixelAt(*G, GearMargin, -Pi / 4, R) & 0xFF);
    };
    EXPECT_LT(Brightness(VWGT_Glossy, 42.3), 0x60);
    EXPECT_GT(Brightness(VWGT_Plain, 43.3), 0xA0) << "no outline pass, no darkening";
}

TEST(VectorWheelGear, TheShadowsRoomIsMeasuredUnpressed)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 42, 42}); // centre (21, 21), on whole pixels
    W.RailsOnly();
    W.SetColor(TColor(0x4D483F));
    W.RailStyle = VWR_None;
    W.SetGearStyle(VWG_Cog);
    W.DentSize = 0;
    W.GearSize = 0.96f; // a reach of Round(21 x 0.96) = 20
    W.GearShadowSize = 0.1f;
    W.UpdateMetrics();
    EXPECT_EQ(W.Rect_Outside().Bottom, 21 + 22);

    W.GearShadowSize = 1;
    W.UpdateMetrics();
    const TRect Room = W.Rect_Outside();
    const int32_t Unpressed = DrawnBounds(*W.RenderWhole(40)).Bottom - 40;
    W.SetIsPressed(true);
    W.UpdateMetrics();
    EXPECT_EQ(W.Rect_Outside(), Room) << "the room stays";
    const int32_t Pressed = DrawnBounds(*W.RenderWhole(40)).Bottom - 40;
    W.SetIsPressed(false);
    // The shadow hangs 2 t sh below the gear: 20 unpressed, 16 pressed.
    EXPECT_NEAR(Unpressed, 21 + 20 + 20, 1);
    EXPECT_NEAR(Pressed, 21 + 20 + 16, 1);
    EXPECT_LE(Unpressed, Room.Bottom);
}

// One reviewed picture: a row per gear style, its twelve textures at rest and then pressed; cap
// and pointer drawn as a knob has them.
TEST(VectorWheelGear, GearsAndTexturesLookAsReviewed)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    W.SetColor(TColor(0x4D483F));
    W.RailStyle = VWR_None;
    W.SetValue(30);
    TDIB Picture(24 * 50 + 8, 3 * 50 + 8, 32, true);
    Picture.FillRect(Picture.GetRect(), 0xFFD0D4D8, 256);
    for (int32_t Gear = VWG_Smooth; Gear <= VWG_Dented; ++Gear)
        for (int32_t Step = 0; Step < 2; ++Step)
            for (int32_t T = VWGT_Glossy; T <= VWGT_BevelledGlossy; ++T) {
                W.SetGearStyle(TVectorWheelGearStyle(Gear));
                W.GearTexture = TVectorWheelGearTexture(T);
                W.SetEffectStep(float(Step));
                W.PaintAt(Picture, 9 + (Step * 12 + T) * 50, 9 + (Gear - VWG_Smooth) * 50);
            }
    ExpectDIBGolden(Picture, VN_TEST_DATA "/VectorWheelGears.png", 1);
}
