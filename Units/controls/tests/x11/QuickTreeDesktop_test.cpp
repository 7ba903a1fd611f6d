#include <gtest/gtest.h>

#include "Units/controls/tests/QuickScrollerProbe.h"
#include "Units/controls/tests/TreeProbe.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/controls/tests/x11/RealAnimClock.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickWindowPaint.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Application.h"
#include "testing/OutsideTools.h"

// A 1,000-row tree on its scroller in a real window: Right opens the focused folder, a wheel
// click glides three rows on and settles, and at rest the server shows what the tree paints
// headless.
TEST(QuickTreeDesktop, RightExpandsAWheelClickGlidesAndTheRestingTreeShowsAsHeadless)
{
    VN_REQUIRE_X11("xdotool", "xwd");
    TFontUnitScope Fonts;
    TRealAnimClock Clock;
    TDesktopKit Kit(*X11);
    // The host's client starts at the screen's (0, 100): the tree's rows from y 120.
    auto& S = Kit.Place<TScrollerProbe>({230, 20, 250, 280}, nbSlideKnob, trVertical);
    // Long enough for several frames of the real clock on a loaded machine too.
    S.SetSmoothingTime(500);
    auto& T = Kit.Place<TTreeProbe>({20, 20, 220, 280});
    T.QuickFont().SetName("P_Normal");
    T.SetLinkedVNumBar(&S);
    FillRows(T, 1000);
    TVirtualNode& Folder = *T.RootNode().Children[0];
    T.SetHasChildren(Folder, true);
    T.OnInitChildren = [](TVirtualDrawTree& Sender, TVirtualNode& Node) {
        for (auto* Text : {u"kick", u"snare", u"hat"})
            Sender.AddChild(&Node, NodeText(Text));
    };
    int32_t Scrolls = 0;
    T.OnScroll = [&](TObject&) { ++Scrolls; };
    ASSERT_TRUE(Kit.Shown());

    ASSERT_TRUE(Kit.User("mousemove 120 130 click 1", [&] { return T.FocusedNode() == &Folder && T.Focused(); }));
    x11test::RunOnDisplay("xdotool key Right");
    ASSERT_TRUE(x11test::WaitUntil([&] { Application->ProcessMessages(); return T.Expanded(Folder); }, 5000));
    EXPECT_EQ(Folder.Children.size(), 3u);

    ASSERT_TRUE(Kit.User("mousemove 120 200 click 5", [&] { return S.Position() == 60 && S.IsSmoothing() == 0; }))
        << S.Position();
    EXPECT_GT(Scrolls, 2) << "it glides over several ticks";
    EXPECT_EQ(T.GetDisplayRect(Folder, TVirtualDrawTree::NoColumn, false).Top, -60);

    TDIB Headless(T.Width(), T.Height(), 32, true);
    PaintControlIntoDIB(T, Headless, 0, 0);
    const TPoint Origin = T.ClientToScreen({0, 0});
    EXPECT_TRUE(ShownAsHeadless({Origin.X, Origin.Y, Origin.X + T.Width(), Origin.Y + T.Height()}, Headless));
}
