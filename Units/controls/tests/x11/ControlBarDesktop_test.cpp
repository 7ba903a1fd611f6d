#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "testing/OutsideTools.h"

// A control bar with three tool bars in a real window: xdotool drags a band into the next row,
// the rows are laid out as on the headless core, and the server shows what it composes.
TEST(ControlBarDesktop, ABandDraggedToTheNextRowShowsAsRendered)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopKit Kit(*X11);
    auto& Bar = Kit.Place<TQuickControlBar>({0, 0, 400, 60}, nullptr);
    Bar.SetColor(TColor(0x00605040));
    const TColor Colors[] = {TColor(0x002020C0), TColor(0x0020C020), TColor(0x00C02020)};
    const TRect Places[] = {{0, 0, 100, 26}, {120, 0, 220, 26}, {0, 26, 150, 52}};
    std::vector<TQuickToolBar*> Tools;
    for (int32_t i = 0; i < 3; ++i) {
        // Children go with the bar.
        auto* T = new TQuickToolBar(nullptr);
        T->SetColor(Colors[i]);
        T->SetBoundsRect(Places[i]);
        T->SetParent(&Bar);
        Tools.push_back(T);
    }
    ASSERT_TRUE(Kit.Shown());
    ASSERT_EQ(Bar.Height(), 52);

    // The second bar's grip is at (124, 110) on the screen: down a row and 30 to the right.
    ASSERT_TRUE(Kit.User("mousemove 124 110 mousedown 1", [&] { return Bar.DragControl() == Tools[1]; }));
    ASSERT_TRUE(Kit.User("mousemove 140 124 mousemove 154 136 mouseup 1",
                         [&] { return !Bar.DragControl() && Tools[1]->BoundsRect() == TRect{150, 26, 250, 52}; }))
        << Tools[1]->Left() << ", " << Tools[1]->Top();
    EXPECT_EQ(Tools[0]->BoundsRect(), (TRect{0, 0, 100, 26}));
    EXPECT_EQ(Tools[2]->BoundsRect(), (TRect{0, 26, 150, 52}));

    const TRect Area{0, 100, 400, 160};
    std::vector<uint32_t> Screen, Composed;
    const auto Agree = [&] {
        if (!X11->Backend->Settle())
            return false;
        Screen = x11test::Screenshot(Area);
        Composed = X11->Reference->ComposeScreen(Area);
        for (size_t i = 0; i < Screen.size(); ++i)
            if (!NearColor(Screen[i], Composed[i], 1, 3))
                return false;
        return true;
    };
    EXPECT_TRUE(x11test::PumpUntil(Agree));
    // The moved bar shows in its new place.
    const uint32_t Middle = Screen[size_t(40) * 400 + 200];
    EXPECT_TRUE(NearColor(Middle, 0x0020C020, 1, 3)) << std::hex << Middle;
}
