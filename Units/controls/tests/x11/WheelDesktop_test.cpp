#include <gtest/gtest.h>

#include <cstdlib>

#include "Units/controls/CommonQuickControls_PaintWheel.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "testing/OutsideTools.h"

namespace {

constexpr uint32_t Bar = 0xFF20C040;

} // namespace

// A painted knob in a real window, drawing its value as a bar from the bottom (a pixel per 4
// values). xdotool drags it with the pointer hidden and wrapped at the screen's edge, turns it
// with a wheel click and repeats with the second side button; at rest the server shows what
// the headless core composes.
TEST(WheelDesktop, DragWheelAndSideButtonTurnThePaintedKnob)
{
    VN_REQUIRE_X11("xdotool", "xwd", "convert");
    TDesktopKit Kit(*X11);
    auto& W = Kit.Place<TPaintWheel>({20, 20, 49, 49}, nullptr);
    W.SetMinMax(1, 100);
    W.OnPaint = [&W](TObject&) {
        if (TDIB* DIB = W.QuickCanvas().FDIB)
            DIB->FillRect({0, 29 - W.Value() / 4, 29, 29}, Bar, 256);
    };
    ASSERT_TRUE(Kit.Shown());

    // The host's client area starts at the screen's (0, 100): the knob's middle is at (34, 134).
    ASSERT_TRUE(Kit.User("mousemove 34 134 mousedown 1", [&] { return W.CurrentAction() == waDrag; }));
    EXPECT_TRUE(x11test::PumpUntil([&] { return Kit.PointerHidden(); }));
    ASSERT_TRUE(Kit.User("mousemove 34 124", [&] { return W.Value() == 20; })) << W.Value();
    // Sideways to the screen's left edge: the pointer comes back in from the right.
    ASSERT_TRUE(Kit.User("mousemove 10 124", [&] { return TDesktopKit::Pointer().X > 1800; }))
        << TDesktopKit::Pointer().X;
    EXPECT_EQ(W.Value(), 20);
    ASSERT_TRUE(Kit.User("mouseup 1", [&] { return W.CurrentAction() == waNone; }));
    EXPECT_TRUE(x11test::PumpUntil([] { return TDesktopKit::Pointer() == TPoint{34, 134}; }))
        << TDesktopKit::Pointer().X << ", " << TDesktopKit::Pointer().Y;
    EXPECT_TRUE(x11test::PumpUntil([&] { return !Kit.PointerHidden(); }));

    ASSERT_TRUE(Kit.User("click 4", [&] { return W.Value() == 36; })) << W.Value();

    // The second side button repeats while held, two values a step, and stops when let go.
    ASSERT_TRUE(Kit.User("mousedown 9", [&] { return W.Value() >= 42; })) << W.Value();
    EXPECT_EQ(W.CurrentAction(), waSideRepeat);
    ASSERT_TRUE(Kit.User("mouseup 9", [&] { return W.CurrentAction() == waNone; }));
    const int32_t Held = W.Value();
    x11test::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(W.Value(), Held);

    // At rest: the bar on the server, and the server's pixels as the headless core composes them.
    const TRect Area = TDesktopKit::HostBounds;
    const int32_t Width = Area.Right - Area.Left;
    const int32_t BarTop = 20 + 29 - Held / 4;
    std::vector<uint32_t> Screen, Composed;
    EXPECT_TRUE(x11test::PumpUntil([&] {
        Screen = x11test::Screenshot(Area);
        const auto At = [&](int32_t Y) { return Screen[size_t(Y) * Width + 34]; };
        return NearColor(At(BarTop), Bar, 1, 3) && !NearColor(At(BarTop - 1), Bar, 1, 3);
    }));
    Composed = X11->Reference->ComposeScreen(Area);
    ASSERT_EQ(Screen.size(), Composed.size());
    int32_t Off = 0;
    for (size_t i = 0; i < Screen.size(); ++i)
        if (!NearColor(Screen[i], Composed[i], 1, 3))
            ++Off;
    EXPECT_EQ(Off, 0);
}
