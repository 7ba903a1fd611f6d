#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "testing/OutsideTools.h"

namespace {

// A windowless box in the panel's content.
class TDesktopBox : public TControl {
public:
    TDesktopBox(TWinControl& Parent, TRect Bounds) : TControl(nullptr)
    {
        SetParent(&Parent);
        SetBoundsRect(Bounds);
    }
};

} // namespace

// A middle-button drag pans the children; a click on the caption's arrow collapses the panel;
// the server shows what the headless core composes.
TEST(VectorPanelDesktop, PansCollapsesAndShowsAsRendered)
{
    VN_REQUIRE_X11("xdotool", "xwd");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    auto& P = Kit.Place<TVectorPanel>({20, 20, 320, 220}, nullptr);
    P.SetScrollOptions(sbScrollChildren | sbPan | sbCollapsible);
    P.SetStyle(psSober);
    P.SetColor(TColor(0x00605040));
    P.QuickFont().SetName("P_Normal");
    P.QuickFont().SetColor(0x00F0F0F0);
    P.SetCaption(u"Rack");
    P.SetCaptionHeight(20);
    TDesktopBox Box(P, {40, 60, 80, 100});
    P.SetVMax(1000);
    ASSERT_TRUE(Kit.Shown());

    // The host's client area starts at the screen's (0, 100): the panel's at (20, 120).
    EXPECT_TRUE(Kit.User("mousemove 120 220 mousedown 2 mousemove 120 200 mousemove 120 170 mouseup 2",
                         [&] { return Box.Top() == 10 && P.CurrentAction == 0; }))
        << Box.Top();

    const TRect Area{0, 100, 340, 340};
    std::vector<uint32_t> Screen, Composed;
    EXPECT_TRUE(x11test::PumpUntil([&] {
        Screen = x11test::Screenshot(Area);
        Composed = X11->Reference->ComposeScreen(Area);
        return WorstChannelDifference(Screen, Composed) <= 1;
    })) << "off by " << WorstChannelDifference(Screen, Composed);

    const int32_t ArrowX = 20 + P.Width() - 8, ArrowY = 120 + P.CaptionR().Bottom / 2;
    EXPECT_TRUE(Kit.User("mousemove " + std::to_string(ArrowX) + " " + std::to_string(ArrowY) + " click 1",
                         [&] { return P.Collapsed() && P.CollapseFX_Step == 1.0f; }));
    EXPECT_EQ(P.Height(), P.CaptionR().Bottom - 1);
}
