#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

#include "Units/controls/MyTransBtn.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/controls/tests/x11/DesktopMenus.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Application.h"
#include "platform/win/Focus.h"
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

// An xdotool click on a drop-down button opens its menu below it, shown down meanwhile; keys
// choose the second item, whose handler runs once, and the button comes back up.
TEST(ButtonDesktop, AClickOpensTheMenuAndAChosenItemRunsOnce)
{
    VN_REQUIRE_X11("xdotool");
    using namespace desktop_menus;
    TMenuUnits Units;
    {
        TDesktopKit Kit(*X11);
        auto& B = Kit.Place<TQuickBtn>({20, 20, 140, 44}, nullptr);
        B.SetStyle(FS_Sober);
        B.SetCaption(u"Choose");
        B.SetOptions(tbDownArrow);
        B.SetPopupButton(TMouseButton::mbLeft);
        B.SetPopupAlign(Popup_Bottom);
        auto* Menu = new TQuickPopupMenu(&B);
        std::atomic<int> Windows{0}, Ones{0}, Twos{0};
        std::atomic<bool> DownWhileOpen{false};
        for (int i = 0; i < 2; ++i) {
            auto* Item = new TQuickMenuItem(nullptr);
            Item->Caption = i ? u"Two" : u"One";
            Item->OnClick = [&, i](TObject&) { ++(i ? Twos : Ones); };
            Menu->Items().Add(Item);
        }
        Menu->OnOpenWindow = [&](TObject&, TQuickPopupMenuWindow&) {
            DownWhileOpen = B.Down();
            ++Windows;
        };
        B.SetPopupMenu(Menu);
        ASSERT_TRUE(Kit.Shown());
        HWND Host = B.Parent()->Handle();
        ASSERT_TRUE(x11test::PumpUntil([&] { return GetFocus() == Host; }));

        std::atomic<bool> StillOpen{false};
        std::thread User([&] {
            // The host's client area starts at the screen's (0, 100).
            x11test::RunOnDisplay("xdotool mousemove 60 132 click 1");
            if (AwaitFromUser([&] { return Windows == 1; }))
                x11test::RunOnDisplay("xdotool key Down Down Return");
            // A menu that stays open would keep the test waiting inside it.
            if (!AwaitFromUser([&] { return Twos == 1; })) {
                StillOpen = true;
                PostMessage(Host, WM_CLOSE, 0, 0);
            }
        });
        EXPECT_TRUE(x11test::PumpUntil([&] { return Twos == 1 && !GetActivePopupMenu(); }, 30000));
        User.join();
        EXPECT_FALSE(StillOpen);
        EXPECT_TRUE(DownWhileOpen);
        x11test::PumpUntil([] { return false; }, 200); // nothing more comes of the keys
        EXPECT_EQ(Twos, 1);
        EXPECT_EQ(Ones, 0);
        EXPECT_FALSE(B.Down());
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

// Buttons up, down, half-way through their effect and disabled show on the server as the
// headless core composes them.
TEST(ButtonDesktop, ButtonsInTheirStatesShowAsRendered)
{
    VN_REQUIRE_X11("xdotool");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    std::vector<TQuickBtn*> Buttons;
    for (int i = 0; i < 4; ++i) {
        auto& B = Kit.Place<TQuickBtn>({20 + 90 * i, 20, 100 + 90 * i, 44}, nullptr);
        B.QuickFont().SetName("P_Normal");
        B.QuickFont().SetColor(0x00F0F0F0);
        B.SetColor(TColor(0x00705848));
        B.SetStyle(i == 2 ? FS_SoberOutlineFill : FS_Sober);
        B.SetAllCorners(BC_Rounded_Medium);
        B.SetOptions(tbDownArrow);
        B.SetCaption(u"Play");
        Buttons.push_back(&B);
    }
    Buttons[1]->SetDown_NoAnim(true);
    Buttons[2]->SetDown_NoAnim(true);
    Buttons[3]->SetEnabled(false);
    ASSERT_TRUE(Kit.Shown());
    const TRect Area{0, 100, 400, 160};
    std::vector<uint32_t> Screen, Composed;
    const auto Agrees = [&] {
        Screen = x11test::Screenshot(Area);
        Composed = X11->Reference->ComposeScreen(Area);
        return Screen.size() == Composed.size() && X11->Backend->Settle();
    };
    ASSERT_TRUE(x11test::PumpUntil(Agrees));
    // Settled once the buttons' pixels agree; then every byte within one step.
    x11test::PumpUntil([&] {
        Agrees();
        for (size_t i = 0; i < Screen.size(); ++i)
            for (int k = 0; k < 24; k += 8)
                if (std::abs(int32_t((Screen[i] >> k) & 0xFF) - int32_t((Composed[i] >> k) & 0xFF)) > 1)
                    return false;
        return true;
    });
    int32_t Off = 0;
    for (size_t i = 0; i < Screen.size(); ++i)
        for (int k = 0; k < 24; k += 8)
            Off += std::abs(int32_t((Screen[i] >> k) & 0xFF) - int32_t((Composed[i] >> k) & 0xFF)) > 1;
    EXPECT_EQ(Off, 0);
    // The buttons are there: frames, text and arrows make many shades.
    EXPECT_GT(std::set<uint32_t>(Composed.begin(), Composed.end()).size(), 50u);
}
