#include <gtest/gtest.h>

#include <cstdlib>

#include "Units/controls/CommonQuickControls_Bordered.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_Splitter.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "testing/OutsideTools.h"

// A form of a framed control, labels and a splitter shows on the server as the headless core
// composes it; the splitter follows xdotool's drag and flips on a right click.
TEST(FormDesktop, ShowsAsRenderedAndTheSplitterFollowsThePointer)
{
    VN_REQUIRE_X11("xdotool");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    auto& Framed = Kit.Place<TQuickBorderedControl>({20, 20, 180, 120}, nullptr);
    SetPaintParent(Framed, true); // painted by the window system: the frame is non-client
    Framed.SetBorderStyle(bsDouble);
    for (int32_t i = 0; i < 2; ++i) {
        auto& L = Kit.Place<TQuickLabel>({20, 140 + 30 * i, 100, 160 + 30 * i}, nullptr);
        L.QuickFont().SetName("P_Normal");
        L.QuickFont().SetColor(0x00F0F0F0);
        L.SetColor(TColor(0x00604020));
        L.SetOptions(0);
        L.SetBounds(20, 140 + 30 * i, 80, 20);
        L.SetCaption(i ? u"Вторая" : u"First label");
    }
    auto& Bar = Kit.Place<TQuickSplitter>({300, 0, 306, 300}, nullptr);
    Bar.SetOrientation(trVertical);
    Bar.SetMinMax(200, 380);
    Bar.SetAspect(float(100) / 180);
    Bar.SpareAspect = 0;
    ASSERT_TRUE(Kit.Shown());
    ASSERT_EQ(Bar.Position(), 300);

    const TRect Area = TDesktopKit::HostBounds;
    std::vector<uint32_t> Screen, Composed;
    // Settled once both agree on the frame; the text may differ by a step of rounding.
    const auto FrameAgrees = [&] {
        Screen = x11test::Screenshot(Area);
        Composed = X11->Reference->ComposeScreen(Area);
        const int32_t W = Area.Right - Area.Left;
        for (int32_t y = 20; y < 120; ++y)
            for (int32_t x = 20; x < 180; ++x)
                if ((x < 22 || y < 22 || x >= 178 || y >= 118) &&
                    (Screen[size_t(y) * W + x] & 0xFFFFFF) != (Composed[size_t(y) * W + x] & 0xFFFFFF))
                    return false;
        return true;
    };
    EXPECT_TRUE(x11test::PumpUntil(FrameAgrees));
    int32_t Off = 0;
    for (size_t i = 0; i < Screen.size(); ++i)
        if (!NearColor(Screen[i], Composed[i], 1, 3))
            ++Off;
    EXPECT_EQ(Off, 0);

    ASSERT_TRUE(Kit.User("mousemove 303 350 mousedown 1 mousemove 280 350 mousemove 253 350 mouseup 1",
                         [&] { return Bar.HitPoint == INT32_MAX && Bar.Position() == 250; }))
        << Bar.Position();
    ASSERT_TRUE(Kit.User("mousemove 253 350 click 3", [&] { return Bar.Position() == 200; })) << Bar.Position();
}
