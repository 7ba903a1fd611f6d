#include <gtest/gtest.h>

#include <vector>

#include "Units/controls/tests/QuickScrollerProbe.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "testing/OutsideTools.h"

// A scroller in a real window: a click on its track puts the knob's centre under the pointer,
// and a click on its right arrow moves one line, as headless.
TEST(ScrollerDesktop, TrackAndArrowClicksMoveThePosition)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopKit Kit(*X11);
    // 200 x 20 at the host's (20, 20): the screen's (20, 120). Arrows of 23, a knob of 22, and
    // 134 pixels for the positions 0..100 from x 23 of the bar.
    auto& S = Kit.Place<TScrollerProbe>({20, 20, 220, 40});
    ASSERT_TRUE(Kit.Shown());
    ASSERT_EQ(S.KnobZoneLeft, 23);
    ASSERT_EQ(S.KnobWidthGap, 20);

    // At x 100 of the bar the knob's start goes to x 90: position 50.
    ASSERT_TRUE(Kit.User("mousemove 120 130 click 1", [&] { return S.Releases == 1; }));
    EXPECT_EQ(S.Position(), 50);
    EXPECT_EQ(S.Knob->Left() + 11, 100);
    EXPECT_EQ(S.HitKind, -1);

    S.Changes.clear();
    ASSERT_TRUE(Kit.User("mousemove 210 130 click 1", [&] { return S.Releases == 2 && !S.RightBtn()->Down(); }));
    ASSERT_FALSE(S.Changes.empty());
    EXPECT_EQ(S.Changes.front(), 51);
    EXPECT_EQ(S.BtnTimerSpeed, 0);
}
