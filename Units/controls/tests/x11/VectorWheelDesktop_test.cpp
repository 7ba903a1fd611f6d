#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Units/controls/tests/VectorWheelProbe.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "testing/OutsideTools.h"

namespace {


// The row y = 10..80 of the host's client as the server shows it equals the knobs painted headless
// over the host form's black (within 1 a channel).
void ExpectRowShownAsHeadless(const std::vector<TVectorWheelProbe*>& Knobs)
{
    TDIB Headless(400, 70, 32, true);
    Headless.FillRect(Headless.GetRect(), 0xFF000000, 256);
    for (TVectorWheelProbe* W : Knobs)
        W->PaintAt(Headless, W->Left(), W->Top() - 10);
    EXPECT_TRUE(ShownAsHeadless({0, 110, 400, 180}, Headless)); // the host's client starts at (0, 100)
}

} // namespace


// A row of gauge knobs under each pause-mark style in a real window shows on the server as the
// knobs paint headless, marks outside their bounds included.
TEST(VectorWheelDesktop, ARowOfKnobsShowsAsRenderedHeadless)
{
    VN_REQUIRE_X11();
    TDesktopKit Kit(*X11);
    std::vector<TVectorWheelProbe*> Knobs;
    for (int32_t i = 0; i < 8; ++i) {
        auto& W = Kit.Place<TVectorWheelProbe>({10 + 48 * i, 20, 50 + 48 * i, 60});
        W.SetOptions(W.Options() | wwRulerPauses);
        W.SetRulerSteps(8, 4, 0);
        W.PauseStepStyle = TVectorWheelPauseStepStyle(i % 6);
        W.UpdateMetrics(); // styles are fields: the owner has the marks' room measured again
        W.SetValue(i % 3 == 0 ? 0 : i % 3 == 1 ? 30 : 100);
        Knobs.push_back(&W);
    }
    ASSERT_TRUE(Kit.Shown());
    ExpectRowShownAsHeadless(Knobs);
}

// Gears, caps and pointers, one knob drawn from a cached cap, show as they paint headless.
TEST(VectorWheelDesktop, GearAndCapKnobsShowAsRenderedHeadless)
{
    VN_REQUIRE_X11();
    TDesktopKit Kit(*X11);
    std::vector<TVectorWheelProbe*> Knobs;
    for (int32_t i = 0; i < 8; ++i) {
        auto& W = Kit.Place<TVectorWheelProbe>({10 + 48 * i, 20, 50 + 48 * i, 60});
        W.SetColor(TColor(0x4D483F));
        W.SetGearStyle(TVectorWheelGearStyle(i % 4));
        W.GearTexture = TVectorWheelGearTexture(i % 12);
        W.CapStyle = TVectorWheelCapStyle(2 + i * 5 % 19);
        W.PointerStyle = TVectorWheelPointerStyle(1 + i % 7);
        W.UpdateMetrics();
        W.SetValue(i * 13 % 101);
        if (i == 5)
            W.CacheToImage(icAtRest);
        Knobs.push_back(&W);
    }
    ASSERT_TRUE(Kit.Shown());
    ExpectRowShownAsHeadless(Knobs);
}

// The user's pointer on a knob in a real window: a drag of 10 pixels up turns it by a fifth of
// its range (the drag table's plain case), a right click straight right of the centre sets
// the value at that angle, and hovering with the effect on hover lights it, then it settles.
TEST(VectorWheelDesktop, DragRightClickAndHover)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopKit Kit(*X11);
    auto& Dragged = Kit.Place<TVectorWheelProbe>({10, 20, 51, 61}, 0, 100);
    auto& Clicked = Kit.Place<TVectorWheelProbe>({110, 20, 151, 61}, 0, 1000);
    auto& Hovered = Kit.Place<TVectorWheelProbe>({210, 20, 251, 61}, 0, 100);
    Hovered.SetFXWhen(FX_OnOver);
    // A form paints its background, so that a repainted knob's soft edges start afresh.
    TCustomWPForm& Form = Kit.Host();
    Form.OnPaint = [&Form](TObject&) {
        if (TDIB* D = Form.QuickCanvas().FDIB)
            D->FillRect(D->GetRect(), 0xFF000000, 256);
    };
    ASSERT_TRUE(Kit.Shown());

    ASSERT_TRUE(Kit.User("mousemove 30 140 mousedown 1", [&] { return Dragged.IsPressed(); }));
    ASSERT_TRUE(Kit.User("mousemove 30 135 mousemove 30 130", [&] { return Dragged.Value() == 20; }))
        << Dragged.Value();
    ASSERT_TRUE(Kit.User("mouseup 1", [&] { return !Dragged.IsPressed(); }));
    EXPECT_EQ(Dragged.Value(), 20);

    // 4.2636 of 5.3856 radians clockwise from the start.
    EXPECT_TRUE(Kit.User("mousemove 150 140 click 3", [&] { return std::abs(Clicked.Value() - 792) <= 2; }))
        << Clicked.Value();

    const TRect Area{210, 120, 251, 161};
    const std::vector<uint32_t> Before = x11test::Screenshot(Area);
    ASSERT_TRUE(Kit.User("mousemove 230 140", [&] { return Hovered.FXStep() == 1.0f; })) << Hovered.FXStep();
    EXPECT_TRUE(x11test::PumpUntil([&] { return x11test::Screenshot(Area) != Before; }));
    ASSERT_TRUE(Kit.User("mousemove 380 380", [&] { return Hovered.FXStep() == 0.0f; })) << Hovered.FXStep();
    EXPECT_TRUE(x11test::PumpUntil([&] { return x11test::Screenshot(Area) == Before; }));
}
