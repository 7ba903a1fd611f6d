#include <gtest/gtest.h>

#include "Units/controls/MyTransBtn.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "platform/vcl/Application.h"
#include "testing/OutsideTools.h"

// A stay-down button with a glyph strip in a real window: clicks with xdotool toggle it, and its
// accelerator typed with xdotool clicks it once.
TEST(ButtonDesktop, ClicksToggleAndTheAcceleratorClicksOnce)
{
    VN_REQUIRE_X11("xdotool");
    TDesktopKit Kit(*X11);
    auto& B = Kit.Place<TCustomQuickBtn>({20, 20, 52, 52}, nullptr);
    TDIBmp Strip(32, 16, 32, true);
    Strip.SetILCount(2);
    Strip.PPI = 96;
    B.SetGlyph(Strip);
    B.SetOptions2(tbStayDown);
    B.SetAccelKey('k');
    int32_t Clicks = 0;
    B.OnClick = [&](TObject&) { ++Clicks; };
    ASSERT_TRUE(Kit.Shown());
    ASSERT_EQ(B.BoundsRect(), (TRect{20, 20, 36, 36})); // one image of the strip

    // The host's client area starts at the screen's (0, 100).
    ASSERT_TRUE(Kit.User("mousemove 28 128 click 1", [&] { return Clicks == 1; }));
    EXPECT_TRUE(B.Down());
    ASSERT_TRUE(Kit.User("mousemove 28 128 click 1", [&] { return Clicks == 2; }));
    EXPECT_FALSE(B.Down());

    // Keys take the application's loop, where the form hands characters to its controls.
    ASSERT_TRUE(Kit.User("mousemove 200 300 click 1", [] { return true; }));
    x11test::RunOnDisplay("xdotool key k");
    ASSERT_TRUE(x11test::WaitUntil([&] { Application->ProcessMessages(); return Clicks == 3; }, 5000));
    EXPECT_TRUE(B.Down());
    x11test::WaitUntil([] { Application->ProcessMessages(); return false; }, 200); // nothing more comes of the one key
    EXPECT_EQ(Clicks, 3);
}
