#include <gtest/gtest.h>

#include <string>

#include "Units/base/Rounding.h"
#include "Units/controls/tests/VectorSliderProbe.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "testing/OutsideTools.h"

// A row of the sliders' gallery, each ruler style under two marker styles, in a real window
// shows on the server as the sliders paint headless, markers outside their bounds included.
TEST(VectorSliderDesktop, ARowOfSlidersShowsAsRenderedHeadless)
{
    VN_REQUIRE_X11();
    TDesktopKit Kit(*X11);
    TDIB Headless(400, 80, 32, true);
    Headless.FillRect(Headless.GetRect(), 0xFF000000, 256);
    std::vector<TVectorSliderProbe*> Sliders;
    for (int32_t i = 0; i < 12; ++i) {
        auto& S = Kit.Place<TVectorSliderProbe>({10 + 32 * i, 20, 30 + 32 * i, 76});
        S.SetOptions(0);
        S.SetHandleStyle(VSH_None);
        S.SetHandleSize(12);
        S.SetColorByIndex(0, 0x30A8FF);
        S.SetRailColor(0x4D483F);
        S.RailStyle = TVectorSliderRailStyle(1 + i % 4);
        S.RulerStyle = TVectorSliderRulerStyle(i / 2);
        S.PauseStepStyle = i % 2 == 0 ? VSPS_Dot : VSPS_HorseShoe;
        S.SetRulerSteps(4, 2, 0);
        S.SetPauseSteps({25, 50, 75});
        S.Put(50);
        S.UpdateMetrics(); // styles are fields: the owner has the geometry computed again
        Sliders.push_back(&S);
    }
    ASSERT_TRUE(Kit.Shown());
    for (TVectorSliderProbe* S : Sliders)
        S->PaintAt(Headless, S->Left(), S->Top() - 10);
    EXPECT_TRUE(ShownAsHeadless({0, 110, 400, 190}, Headless)); // the host's client starts at (0, 100)
}

// A wheel notch up over a vertical slider steps it up by the wheel's step, one down back.
TEST(VectorSliderDesktop, AWheelClickStepsTheSlider)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopKit Kit(*X11);
    auto& S = Kit.Place<TVectorSliderProbe>({10, 20, 40, 250});
    S.Put(20);
    ASSERT_TRUE(Kit.Shown());
    ASSERT_TRUE(Kit.User("mousemove 25 200 click 4", [&] { return S.Value() == 36; })) << S.Value();
    ASSERT_TRUE(Kit.User("click 5", [&] { return S.Value() == 20; })) << S.Value();
}

// A fader dragged by its handle: 50 pixels up move the value by about 50 pixels of rail;
// released, the pointer shows on the handle's centre, not where the hidden drag took it.
TEST(VectorSliderDesktop, DraggedByItsHandle)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopKit Kit(*X11);
    auto& S = Kit.Place<TVectorSliderProbe>({10, 20, 40, 250}, 0, 200); // a rail of 200
    S.SetFXWhen(FX_OnPress);
    S.SetColorByIndex(0, 0x30A8FF);
    S.SetRulerSteps(8, 2, 0);
    S.SetOptions(0);
    S.AutoMoveSpeed(1);
    S.Put(40);
    ASSERT_TRUE(Kit.Shown());
    const int32_t y = int32_t(Round(S.RailBase + 0.2f * S.RailMul)); // the handle's centre
    const TPoint At = S.ClientToScreen({15, y});
    ASSERT_TRUE(Kit.User("mousemove " + std::to_string(At.X) + " " + std::to_string(At.Y) + " mousedown 1",
                         [&] { return S.IsPressed() && S.FXStep() == 1.0f; }));
    for (int32_t Up = 10; Up <= 50; Up += 10)
        ASSERT_TRUE(Kit.User("mousemove_relative -- 0 -10", [&] { return S.Value() >= 40 + Up - 1; }, 2000))
            << S.Value();
    ASSERT_TRUE(Kit.User("mouseup 1", [&] { return !S.IsPressed(); }));
    EXPECT_NEAR(S.Value(), 90, 4);
    const int32_t Centre = int32_t(Round(S.RailBase + float(S.NormalizedValue()) * S.RailMul));
    const TPoint Handle = S.ClientToScreen({15, Centre});
    EXPECT_TRUE(x11test::PumpUntil([&] { return TDesktopKit::Pointer() == Handle; })) << TDesktopKit::Pointer().Y;
}

// Held down on its handle, a fader shows on the server as it paints headless pressed: the
// shorter handle, its thicker border and the pressed fill, with nothing of the handle at rest
// left around it.
TEST(VectorSliderDesktop, APressedFaderShowsAsRenderedHeadless)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopKit Kit(*X11);
    Kit.PaintBackground(0xFF000000);
    auto& S = Kit.Place<TVectorSliderProbe>({10, 20, 40, 250}, 0, 200);
    S.SetFXWhen(FX_OnPress);
    S.SetColorByIndex(0, 0x30A8FF);
    S.SetRulerSteps(8, 2, 0);
    S.SetOptions(0);
    S.Put(40);
    ASSERT_TRUE(Kit.Shown());
    const TPoint At = S.ClientToScreen({15, int32_t(Round(S.RailBase + 0.2f * S.RailMul))});
    ASSERT_TRUE(Kit.User("mousemove " + std::to_string(At.X) + " " + std::to_string(At.Y) + " mousedown 1",
                         [&] { return S.IsPressed() && S.FXStep() == 1.0f; }));
    TDIB Headless(S.Width(), S.Height(), 32, true);
    Headless.FillRect(Headless.GetRect(), 0xFF000000, 256);
    S.PaintAt(Headless, 0, 0);
    const TPoint Origin = S.ClientToScreen({0, 0});
    EXPECT_TRUE(ShownAsHeadless({Origin.X, Origin.Y, Origin.X + S.Width(), Origin.Y + S.Height()}, Headless));
    ASSERT_TRUE(Kit.User("mouseup 1", [&] { return !S.IsPressed(); }));
}
