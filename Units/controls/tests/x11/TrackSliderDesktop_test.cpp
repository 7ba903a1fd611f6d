#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Units/controls/Slider_TrackSlider.h"
#include "Units/controls/tests/KnobStrip.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "testing/OutsideTools.h"

// A track slider in a real window: its knob dragged with xdotool moves the value as the
// headless drag does, the pointer hidden meanwhile; a held press on the track pages toward the
// pointer on the real clock and jumps under it; and the server shows exactly what the headless
// core composes.
TEST(TrackSliderDesktop, DragsPagesAndShowsAsRendered)
{
    VN_REQUIRE_X11("xdotool", "xwd");
    TDesktopKit Kit(*X11);
    auto List = KnobStrip(15, 9);
    auto& S = Kit.Place<TTrackSlider>({20, 20, 49, 220}, nullptr);
    S.SetColor(TColor(0x00607080));
    S.SetBmpList(List.get());
    std::vector<int32_t> Changes;
    int32_t Releases = 0;
    S.OnChange = [&](TObject&) { Changes.push_back(S.Position()); };
    S.OnRelease = [&](TObject&) { ++Releases; };
    ASSERT_TRUE(Kit.Shown());
    ASSERT_FALSE(Kit.PointerHidden());

    // The host's client area starts at the screen's (0, 100): the knob's top at y 125. Grabbed
    // 2 pixels below its centre and taken to the slider's y 50: value 215.
    ASSERT_TRUE(Kit.User("mousemove 34 131 mousedown 1", [&] { return S.KnobPressed(); }));
    EXPECT_TRUE(x11test::PumpUntil([&] { return Kit.PointerHidden(); }));
    ASSERT_TRUE(Kit.User("mousemove 34 170", [&] { return S.Position() == 215; })) << S.Position();
    EXPECT_TRUE(Kit.PointerHidden());
    ASSERT_TRUE(Kit.User("mouseup 1", [&] { return !S.KnobPressed() && Releases == 1; }));
    ASSERT_TRUE(Kit.User("mousemove 23 268", [&] { return !Kit.PointerHidden(); }));

    // Held at the slider's y 150: pages of 100 until within a page, then under the pointer.
    Changes.clear();
    ASSERT_TRUE(Kit.User("mousemove 23 270 mousedown 1", [&] { return S.Position() == 779; })) << S.Position();
    EXPECT_EQ(Changes, (std::vector<int32_t>{315, 415, 515, 615, 715, 779}));
    ASSERT_TRUE(Kit.User("mouseup 1", [&] { return Releases == 2; }));

    const TRect Area{20, 120, 49, 320};
    std::vector<uint32_t> Screen, Composed;
    EXPECT_TRUE(x11test::PumpUntil([&] {
        Screen = x11test::Screenshot(Area);
        Composed = X11->Reference->ComposeScreen(Area);
        for (auto* Pixels : {&Screen, &Composed})
            for (uint32_t& P : *Pixels)
                P &= 0xFFFFFF;
        return !Screen.empty() && Screen == Composed;
    }));
    // Not two blank pictures: the rail's black inside and the knob's white line show.
    EXPECT_GT(std::count(Screen.begin(), Screen.end(), 0x000000u), 100);
    EXPECT_GT(std::count(Screen.begin(), Screen.end(), 0xFFFFFFu), 10);
}
