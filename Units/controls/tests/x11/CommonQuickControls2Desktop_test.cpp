/*
 * Drives a combo box, a vector check box and a bit table in a real X11 window with xdotool,
 * checking their state and, for the last two, their pixels. The combo's list is worked from a
 * second thread, because the GUI thread stays inside the menu's loop while the list is open; the
 * two talk through atomics and a posted message. The check box and table need no such thread: the
 * kit sends the input, then pumps messages until the result holds.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Units/controls/CommonQuickControls2_BitTable.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "Units/controls/tests/x11/DesktopMenus.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/DIBTestHelpers.h"
#include "platform/vcl/Application.h"
#include "platform/win/Focus.h"
#include "testing/OutsideTools.h"

// A combo box in a real window: an xdotool click opens its list, a click on the second row
// selects it once, and the combo comes back up.
TEST(ComboDesktop, AClickOpensTheListAndAClickedRowSelects)
{
    VN_REQUIRE_X11("xdotool");
    using namespace desktop_menus;
    // Stands outside the inner block so that the kit, with its form and combo, is destroyed before
    // the menu unit is shut down.
    TMenuUnits Units;
    {
        TDesktopKit Kit(*X11);
        auto& C = Kit.Place<TQuickCombo>({20, 20, 160, 44}, nullptr);
        TStringList Items;
        for (const char16_t* T : {u"One", u"Two", u"Three"})
            Items.Add(T);
        C.SetItems(Items);
        C.BeginLoading();
        C.EndLoading();
        std::atomic<int> Windows{0}, Changes{0};
        std::atomic<bool> DownWhileOpen{false};
        // Touched only by handlers on the GUI thread; the user's thread gets the row's position
        // through RowX and RowY instead.
        TQuickPopupMenuWindow* List = nullptr;
        C.OnOpenWindow = [&](TObject&, TQuickPopupMenuWindow& W) {
            List = &W;
            DownWhileOpen = C.Down();
            ++Windows;
        };
        C.OnChange = [&](TObject&) { ++Changes; };
        // Where the second row shows on the screen, once the list is laid out.
        std::atomic<int> RowX{-1}, RowY{-1};
        Application->OnIdle = [&](TObject&, bool&) {
            if (!List || !GetActivePopupMenu() || List->ItemInfos.size() < 2 || RowX >= 0)
                return;
            const TRect& R = List->ItemInfos[1].Bounds;
            // An empty rectangle means the row has no place yet; a later idle call tries again.
            if (R.Bottom <= R.Top)
                return;
            const TPoint P = List->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
            // RowY goes first: the user's thread takes RowX >= 0 as the sign that both are set,
            // and could otherwise click at y = -1.
            RowY = P.Y;
            RowX = P.X;
        };
        ASSERT_TRUE(Kit.Shown());
        HWND Host = C.Parent()->Handle();
        ASSERT_TRUE(x11test::PumpUntil([&] { return GetFocus() == Host; }));

        std::atomic<bool> StillOpen{false};
        std::thread User([&] {
            // The host's client area starts at the screen's (0, 100).
            x11test::RunOnDisplay("xdotool mousemove 60 132 click 1");
            if (AwaitFromUser([&] { return Windows == 1 && RowX >= 0; }))
                x11test::RunOnDisplay("xdotool mousemove " + std::to_string(RowX) + " " + std::to_string(RowY) +
                                      " sleep 0.1 click 1");
            if (!AwaitFromUser([&] { return Changes == 1; })) {
                StillOpen = true;
                // Posted, since the window belongs to the GUI thread, which may still be inside
                // the list's loop.
                PostMessage(Host, WM_CLOSE, 0, 0);
            }
        });
        // The user's thread waits at most 10 s twice, so 30 s outlasts it even when a step fails.
        EXPECT_TRUE(x11test::PumpUntil([&] { return Changes == 1 && !GetActivePopupMenu(); }, 30000));
        User.join();
        // The handler refers to locals of this block, while Application outlives them.
        Application->OnIdle = nullptr;
        EXPECT_FALSE(StillOpen);
        EXPECT_TRUE(DownWhileOpen);
        x11test::PumpUntil([] { return false; }, 200); // nothing more comes of the click
        EXPECT_EQ(Changes, 1);
        // Rows count from 0, so the second is 1.
        EXPECT_EQ(C.Value(), 1);
        EXPECT_EQ(C.Caption(), u"Two");
        EXPECT_FALSE(C.Down());
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

// An xdotool click toggles a vector check box and a stroke paints bit-table cells; the server
// then shows what the headless core composes.
TEST(ComboDesktop, CheckBoxAndBitTableTakeTheMouseAndShowAsRendered)
{
    VN_REQUIRE_X11("xdotool");
    TFontUnitScope Fonts;
    TDesktopKit Kit(*X11);
    auto& Box = Kit.Place<TVectorCheckBox>({20, 20, 120, 36}, nullptr);
    Box.SetFXType(FX_Blend);
    Box.SetOptions(Box.Options() | tbDirectClick | tbHasDownGlyph | tbTransparent);
    Box.SetOptions2(tbStayDown);
    Box.SetCaption(u"Snap");
    Box.BeginLoading();
    Box.EndLoading();
    Box.QuickFont().SetName("P_Normal");
    Box.QuickFont().SetColor(0x00F0F0F0);
    auto& Table = Kit.Place<TQuickBitTable>({20, 60, 20 + 321, 60 + 21}, nullptr);
    Table.SetParentColor(false);
    Table.SetColor(TColor(0x00403020));
    Table.SetOnColor(TColor(0x0040C0F0));
    Table.BeginLoading();
    Table.EndLoading();
    Table.QuickFont().SetName("P_Normal");
    Table.QuickFont().SetColor(0x00F0F0F0);
    ASSERT_TRUE(Kit.Shown());

    // The host's client area starts at the screen's (0, 100).
    ASSERT_TRUE(Kit.User("mousemove 28 128 click 1", [&] { return Box.Checked() && Box.FXStep() == FXFull; }));
    // The table starts at (20, 160) on the screen, so the stroke's points lie 5, 15, 25 and 35
    // pixels into it, one in each of cells 0 to 3. Cell 3 comes last, so waiting for it covers the
    // others.
    ASSERT_TRUE(Kit.User("mousemove 25 170 mousedown 1 mousemove 35 170 mousemove 45 170 mousemove 55 170 mouseup 1",
                         [&] { return Table.BitState(3); }));
    EXPECT_TRUE(Table.BitState(0) && Table.BitState(1) && Table.BitState(2));
    EXPECT_FALSE(Table.BitState(4));

    const TRect Area{0, 100, 400, 200};
    std::vector<uint32_t> Screen, Composed;
    const auto Agrees = [&] {
        Screen = x11test::Screenshot(Area);
        Composed = X11->Reference->ComposeScreen(Area);
        // Sizes are compared first because the loop indexes Composed by Screen's length.
        if (Screen.size() != Composed.size() || !X11->Backend->Settle())
            return false;
        for (size_t i = 0; i < Screen.size(); ++i)
            if (!NearColor(Screen[i], Composed[i], 1, 3))
                return false;
        return true;
    };
    EXPECT_TRUE(x11test::PumpUntil(Agrees));
}
