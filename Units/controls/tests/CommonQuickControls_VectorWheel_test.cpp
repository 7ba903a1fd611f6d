/*
 * Checks a vector-drawn knob: how values become arcs and clicks become values, which points and
 * zones react, how colours and sizes derive, and who frees the cached pictures. Angles are radians
 * growing counter-clockwise from the right, while values fill clockwise, so a larger value gives a
 * smaller angle. Cases set up a probe with its setters and read the derived state back. Several
 * results are read only after a trigger such as SetBounds or a new parent colour, so the order of
 * calls matters.
 */
#include "Units/controls/CommonQuickControls_VectorWheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Units/base/AllTools_Color.h"
#include "Units/controls/tests/ControlKit.h"
#include "Units/controls/tests/VectorWheelProbe.h"
#include "Units/gui/DIBmp.h"
#include "platform/vcl/ControlMessages.h"

namespace {


struct TArc {
    float sa, ea;
};

TArc ArcOf(const TVectorWheel& W, float Value, float TickW = 0)
{
    TArc A{};
    W.ValueToAngles(A.sa, A.ea, Value, TickW);
    return A;
}

} // namespace

TEST(VectorWheel, DefaultsAndTheAngleRange)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    // The gap is a seventh of a turn, centred on the bottom at 1.5 * Pi = 4.7124: Pi / 7 = 0.4488
    // to each side gives 4.2636 and 5.1612.
    EXPECT_NEAR(W.StartAngle, 4.2636, 1e-4);
    EXPECT_NEAR(W.EndAngle, 5.1612, 1e-4);
    EXPECT_EQ(W.RailStyle, VWR_Gauge);
    EXPECT_EQ(W.PauseStepStyle, VWPS_Dot);
    EXPECT_EQ(W.GearStyle(), VWG_None);
    EXPECT_EQ(W.RailColor(), 0x4D483F);
    EXPECT_EQ(W.CapPressedColor(), TColor(clNone));
    EXPECT_EQ(W.GearOutColor(), 0) << "derived only by a setter";
    EXPECT_TRUE(W.Transparent());
    EXPECT_TRUE(W.QuickControlStyle() & csNoDC);

    W.SetAngleRange(0);
    EXPECT_EQ(W.StartAngle, W.EndAngle);
    EXPECT_NEAR(W.StartAngle, 1.5 * Pi, 1e-6);
    W.SetOptions(W.Options() | wwEndless);
    const TArc Tick = ArcOf(W, 0.25f, float(3 * Pi / 40));
    // Without a gap an endless knob shows a tick instead of a fill: a quarter turn clockwise from
    // the bottom is c = Pi, and TickW reaches to each side of it.
    const double c = 1.5 * Pi - 0.25 * 2 * Pi;
    EXPECT_NEAR(Tick.sa, c - 3 * Pi / 40, 1e-5);
    EXPECT_NEAR(Tick.ea, c + 3 * Pi / 40, 1e-5);
}

TEST(VectorWheel, ValuesMapOntoFillArcs)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    const float S = W.StartAngle, E = W.EndAngle, Span = float(2 * Pi) - E + S;
    const struct {
        TWheelOptions Options;
        float Value;
        float sa, ea;
    } Cases[] = {
        {0, 0.5f, S, S - Span / 2},
        {0, 0, S, S}, // empty
        {wwCentered, 0.25f, S - Span / 2, S - Span / 4},
        {wwRight, 0.25f, S - Span / 4, E - float(2 * Pi)},
        {wwEndless, 1, S, S - Span}, // with a gap, an endless knob fills as a plain one
    };
    for (const auto& C : Cases) {
        W.SetOptions(C.Options);
        const TArc A = ArcOf(W, C.Value, 1);
        EXPECT_NEAR(A.sa, C.sa, 1e-5) << C.Options << " " << C.Value;
        EXPECT_NEAR(A.ea, C.ea, 1e-5) << C.Options << " " << C.Value;
    }
}

TEST(VectorWheel, AnglesAdjustToAWiderRange)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40}, 50, 150);
    const float S = W.StartAngle, E = W.EndAngle, Span = S - E + float(2 * Pi);
    W.AdjustAnglesForRange(5, 5);
    EXPECT_EQ(W.StartAngle, S);
    EXPECT_EQ(W.EndAngle, E);
    // The knob's 50..150 is half of 0..200 and begins a quarter in, so each end gives up Span / 4.
    // The empty range 5..5 before it had to leave the angles alone.
    W.AdjustAnglesForRange(0, 200);
    EXPECT_NEAR(W.StartAngle, S - Span / 4, 1e-5); // clockwise
    EXPECT_NEAR(W.EndAngle, E + Span / 4, 1e-5);   // counter-clockwise
}

TEST(VectorWheel, ClicksTurnIntoValuesByTheirAngle)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 41, 41}, 0, 1000);
    int32_t V = -1;
    // Straight right of the centre: 4.2636 of 5.3856 rad clockwise from the start.
    EXPECT_EQ(W.ValueAtPoint(40, 20, V), 1);
    EXPECT_NEAR(V, 792, 1);
    // Just counter-clockwise of the start, inside the gap: the maximum.
    const double a = W.StartAngle + 0.05;
    W.ValueAtPoint(int32_t(std::lround(20 + 15 * std::cos(a))), int32_t(std::lround(20 - 15 * std::sin(a))), V);
    EXPECT_EQ(V, 1000);
    // At the bottom, the gap's middle.
    W.ValueAtPoint(20, 40, V);
    EXPECT_EQ(V, 1000);
    // No sweep at all: every point answers the maximum, the start angle's too.
    W.SetAngleRange(1);
    // A gap of a full turn puts the start at the top, which is where (20, 0) lies. V goes back to
    // -1 before each call, so a call that writes nothing is caught.
    for (const TPoint P : {TPoint{20, 0}, TPoint{40, 20}, TPoint{20, 20}}) {
        V = -1;
        W.ValueAtPoint(P.X, P.Y, V);
        EXPECT_EQ(V, 1000) << P.X << "," << P.Y;
    }
    // Through the wheel: a right click sets the value.
    W.SetAngleRange(1.0f / 7);
    Kit.Click(W, {0, 20}, VK_RBUTTON);
    EXPECT_NEAR(W.Value(), 208, 1);
}

TEST(VectorWheel, PreciseHitTestIsTheKnobCircleStretchedByTheHotSides)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 41, 41});
    const auto Hit = [&](int32_t X, int32_t Y) { return W.Perform(CM_HITTEST, 0, PointToLParam({X, Y})); };
    EXPECT_EQ(Hit(1, 1), 1) << "the rectangle without the flag";
    W.SetPreciseHitTest(true);
    EXPECT_EQ(Hit(20, 20), 1);
    EXPECT_EQ(Hit(40, 20), 1);  // r + 1 = 21 from the centre
    EXPECT_EQ(Hit(35, 35), 0);  // 21.2 away
    EXPECT_EQ(Hit(2, 2), 0);
    W.SetHotSideX(6);
    EXPECT_EQ(Hit(35, 35), 1);  // 15 - 6 across, 15 down: 17.5
    EXPECT_EQ(Hit(46, 20), 1);
    // 28 - 6 = 22 across, beyond the limit of 21; X 46 above leaves 20 and is accepted although it
    // lies outside the 41-pixel width.
    EXPECT_EQ(Hit(48, 20), 0);
}

TEST(VectorWheel, IncrementZonesInPlainPixels)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    EXPECT_EQ(W.HitZoneAt(0), 0) << "without the increment mode";
    W.SetOptions(W.Options() | wwIncMode);
    for (int32_t Act : {0, 1}) {
        W.SetCurrentAction(Act ? waZoneRepeat : waNone);
        for (int32_t Y = -3; Y < 45; ++Y) {
            // Beyond the edge lines the zone grows with the distance: 1 at Y 4, 8 at -3, -10 at
            // 44. The eight rows inside each line count as 1 or -1 only while a zone repeat runs,
            // so a slight drift back still gives a direction; 13..26 is neutral.
            const int32_t Expected = Y <= 4 ? 5 - Y : Y <= 12 ? Act : Y <= 26 ? 0 : Y <= 34 ? -Act : 34 - Y;
            EXPECT_EQ(W.HitZoneAt(Y), Expected) << "Y " << Y << " act " << Act;
        }
    }
    W.SetCurrentAction(waNone);
}

TEST(VectorWheel, ColoursAndTheirDerivations)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    W.SetColor(TColor(0x204080));
    EXPECT_EQ(W.Color(), 0x204080);
    EXPECT_EQ(W.CapColor(), 0x204080);
    EXPECT_EQ(W.RailColor(), 0x204080);
    EXPECT_EQ(uint32_t(W.GearColor()), 0xFF204080u);
    const uint32_t Out = ShadeColor(0x204080, -80) | 0xFF000000u;
    EXPECT_EQ(uint32_t(W.GearOutColor()), Out);
    float H, S, L, H2, S2, L2;
    ColorToHSL(ShadeColor(Out, 112), H, S, L);
    ColorToHSL(uint32_t(W.GearSatColor()), H2, S2, L2);
    // GearSatColor starts from the outline shaded by 112 and gets 1.5 times its lightness, capped
    // at 1; the tolerance covers rounding to 8-bit channels.
    EXPECT_NEAR(L2, std::min(1.5f * L, 1.0f), 0.01f);
    EXPECT_EQ(uint32_t(W.GearSatColor()) >> 24, 0xFFu);

    W.SetGearColorAlpha(128);
    EXPECT_EQ(uint32_t(W.GearColor()), 0x80204080u);
    // A colour with a zero top byte is taken as opaque, which also drops the alpha of 128 set
    // before.
    W.SetColorByIndex(2, TColor(0x00123456));
    EXPECT_EQ(uint32_t(W.GearColor()), 0xFF123456u);

    // Following the parent, the rail no longer moves the gear's outline.
    W.SetVectorOptions(vwAutoGearOutColor);
    W.SetRailColor(TColor(0xFFFFFF));
    EXPECT_EQ(uint32_t(W.GearOutColor()), Out);
    Kit.Host().SetColor(TColor(0x808080));
    EXPECT_EQ(uint32_t(W.GearOutColor()), DarkenColorToLuma(0x204080, 0xFFFFFF, 60, 90)) << "gauge: the cap against the rail";
    W.SetGearStyle(VWG_Cog);
    // In this mode a new parent colour is what derives the outline again. With a cog it is the
    // gear colour against the parent, no longer the cap against the rail.
    Kit.Host().SetColor(TColor(0x707070));
    EXPECT_EQ(uint32_t(W.GearOutColor()), DarkenColorToLuma(0xFF123456, 0x707070, 100, 60));
}

TEST(VectorWheel, SizesKeepTheirOddOrEvenBitAndTheCapCanRise)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 41, 41});
    // 41 * 60 / 41 is 60, raised to 61 to stay odd; 40 * 3 / 2 is 60 and stays, being even
    // already.
    W.ChangeScale(60, 41);
    EXPECT_EQ(W.Width(), 61);
    EXPECT_EQ(W.Height(), 61);
    W.SetBounds(0, 0, 40, 40);
    W.ChangeScale(3, 2);
    EXPECT_EQ(W.Width(), 60);

    W.SetVectorOptions(vwRaiseCap);
    W.CapSize = 1.2f;
    // CapSize is assigned directly, and DentSize is read after the new bounds: the cap of 50 * 1.2
    // = 60 exceeds the knob by 10, and 10 / 60 is the dent.
    W.SetBounds(0, 0, 50, 50);
    EXPECT_FLOAT_EQ(W.DentSize, 10.0f / 60);
}

TEST(VectorWheel, PauseMarksShowUnlessAModifierIsHeld)
{
    TControlKit Kit;
    auto& W = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    EXPECT_EQ(W.PauseStepsShown(), 0) << "no pause steps";
    W.SetPauseSteps({50});
    EXPECT_EQ(W.PauseStepsShown(), 2);
    W.HoldShift(true);
    EXPECT_EQ(W.PauseStepsShown(), 1);
    W.HoldShift(false);
    for (TVectorWheelPauseStepStyle S : {VWPS_InRuler, VWPS_None}) {
        W.PauseStepStyle = S;
        EXPECT_EQ(W.PauseStepsShown(), 0);
    }
}

// The cache's ownership under AddressSanitizer: every picture freed once, by its owner.
TEST(VectorWheel, CachedPicturesBelongToTheirOwner)
{
    TControlKit Kit;
    auto& A = Kit.Place<TVectorWheelProbe>({0, 0, 40, 40});
    auto& B = Kit.Place<TVectorWheelProbe>({50, 0, 90, 40});
    A.RailStyle = VWR_Line;
    A.CacheToImage(icAtRest);
    TDIBmp* First = A.ImageCache();
    ASSERT_TRUE(First);
    EXPECT_EQ(A.ImageCacheState(), icAtRest | icOwned);
    // First dangles from here on, so it is only tested before this call.
    A.CacheToImage(icAtRest | icPressed); // frees the first
    TDIBmp* Owned = A.ImageCache();
    EXPECT_EQ(A.ImageCacheState(), 3 | icOwned);

    B.AssignImageCache(A, 0);
    EXPECT_EQ(B.ImageCache(), Owned);
    EXPECT_EQ(B.ImageCacheState(), 3);
    B.CacheToImage(0); // forgets without freeing
    EXPECT_EQ(B.ImageCache(), nullptr);
    // The state still says 3 with no picture held, so whether there is one must be read from
    // ImageCache.
    EXPECT_EQ(B.ImageCacheState(), 3);
    EXPECT_GT(Owned->Width(), 0) << "still A's";

    B.AssignImageCache(A, 0);
    B.SetImageCache(nullptr, 1);
    EXPECT_EQ(B.ImageCache(), nullptr);
    EXPECT_EQ(B.ImageCacheState(), 3) << "the flags stay as they were";

    // Taken over: the knob keeps using it, its destructor leaves it.
    auto C = std::make_unique<TVectorWheelProbe>();
    C->SetBounds(0, 0, 30, 30);
    C->RailStyle = VWR_Line;
    C->CacheToImage(icAtRest);
    std::unique_ptr<TDIBmp> Taken(C->ExtractImageCache(0));
    EXPECT_EQ(C->ImageCache(), Taken.get());
    EXPECT_EQ(C->ImageCacheState(), icAtRest);
    C.reset();
    EXPECT_GT(Taken->Width(), 0);
    // Given out shared, then owned: the owned one goes with the knob.
    B.SetImageCache(Taken.get(), icAtRest);
    // Replacing a borrowed picture must not free it, as Taken still does that at the end of the
    // test; the new one is freed by B.
    B.SetImageCache(new TDIBmp(4, 4, 32, true), icAtRest | icOwned);
}
