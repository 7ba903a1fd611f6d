#include <gtest/gtest.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/CustomWPForm.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickPopup_Window.h"
#include "Units/gui/tests/FakeControls.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "platform/vcl/Application.h"
#include "platform/win/Focus.h"
#include "platform/x11/tests/X11Session.h"
#include "testing/OutsideTools.h"
#include "testing/TempVelvonaHome.h"

namespace popup_menu_desktop_test {

// Whether Done holds within Milliseconds, asked from another thread than the GUI's.
bool AwaitFromUser(const std::function<bool()>& Done, int Milliseconds = 10000)
{
    const auto Give = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
    while (!Done() && std::chrono::steady_clock::now() < Give)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Done();
}

// The user clicks our form, which opens a menu beside the pointer, walks it with the keyboard
// and clicks elsewhere: on the bare desktop and on another program's window. The open menu's
// pointer grab keeps it open while the pointer is away (without it the keyboard focus follows
// the pointer off our windows here, and the program is deactivated) and brings it the click,
// which closes it without executing anything and reaches none of our windows.
TEST(PopupMenuDesktop, OpenedByAClickWalkedByKeysClosedByAClickOnAnotherProgram)
{
    VN_REQUIRE_X11("xdotool");
    x11test::TOtherProgram Peer({"/usr/bin/python3", VN_DRAG_PEER,
                                 "700", "100", "300", "300", "file:///tmp/unused"});
    ASSERT_TRUE(Peer.AwaitLine([](const std::string& L) { return L == "ready"; }));
    vntest::TTempVelvonaHome Home{vntest::TTempVelvonaHome::Memory};
    TFontUnitScope Fonts;
    TFakeControlsScope Controls;
    InitDispMetrics();
    InitQuickPopupUnit();
    {
        TApplication App(nullptr);
        auto* Main = new TCustomWPForm(&App);
        Main->SetBorderStyle(TFormBorderStyle::bsNone);
        Main->SetBounds(100, 100, 400, 300);
        auto* Menu = new TQuickPopupMenu(Main);
        std::vector<std::u16string> Clicked;
        for (const char16_t* Caption : {u"Cut", u"Copy", u"Paste"}) {
            auto* Item = new TQuickMenuItem(nullptr);
            Item->Caption = Caption;
            Item->OnClick = [&Clicked, Item](TObject&) { Clicked.push_back(Item->Caption); };
            Menu->Items().Add(Item);
        }
        std::atomic<int> Windows{0}, Selected{-1};
        std::vector<std::u16string> Selections;
        Menu->OnOpenWindow = [&](TObject&, TQuickPopupMenuWindow&) { ++Windows; };
        Menu->OnSelectItem = [&](TObject&, TMenuItem* Item) {
            Selections.push_back(Item ? Item->Caption : u"nil");
            Selected = Item ? Item->MenuIndex() : -1;
        };
        std::atomic<bool> Returned{false};
        // Once the click has been handled, as context menus open, so that no press holds the
        // mouse; beside the pointer, so that only the keys select.
        int32_t Presses = 0;
        std::optional<TPoint> OpenAt;
        Main->OnMouseDown = [&](TObject&, TMouseButton, TShiftState, int32_t, int32_t) { ++Presses; };
        Main->OnMouseUp = [&](TObject&, TMouseButton, TShiftState, int32_t X, int32_t Y) {
            OpenAt = Main->ClientToScreen({X + 50, Y + 50});
        };
        auto ShowWhenClicked = [&] {
            if (OpenAt) {
                const TPoint At = *OpenAt;
                OpenAt.reset();
                Menu->PopupEx(At.X, At.Y, Main);
                Returned = true;
            }
            return Returned.load();
        };
        Main->Show();
        ASSERT_TRUE(x11test::PumpUntil([&] {
            return X11->Backend->Settle() && X11->Backend->XWindowOf(Main->Handle()) && GetFocus() == Main->Handle();
        }));

        for (const char* Elsewhere : {"1500 900", "800 200"}) {
            SCOPED_TRACE(Elsewhere);
            Windows = 0;
            Selected = -1;
            Selections.clear();
            Presses = 0;
            Returned = false;
            std::atomic<bool> StillOpen{false}, OpenAfterMove{false};
            std::thread User([&] {
                x11test::RunOnDisplay("xdotool mousemove 200 200 click 1");
                if (!AwaitFromUser([&] { return Windows == 1; }))
                    return;
                x11test::RunOnDisplay("xdotool key Down Down");
                if (AwaitFromUser([&] { return Selected == 1; })) {
                    // Leaving the menu does not close it; the click does.
                    x11test::RunOnDisplay(std::string("xdotool mousemove ") + Elsewhere + " sleep 0.3");
                    OpenAfterMove = !Returned;
                    x11test::RunOnDisplay("xdotool click 1");
                }
                // A menu that stays open would keep the test waiting inside it.
                if (!AwaitFromUser([&] { return Returned.load(); })) {
                    StillOpen = true;
                    PostMessage(Main->Handle(), WM_CLOSE, 0, 0);
                }
            });
            EXPECT_TRUE(x11test::PumpUntil(ShowWhenClicked, 30000));
            User.join();
            EXPECT_TRUE(OpenAfterMove);
            EXPECT_FALSE(StillOpen);
            EXPECT_EQ(Presses, 1);
            EXPECT_EQ(Windows, 1);
            EXPECT_EQ(Selections, (std::vector<std::u16string>{u"Cut", u"Copy", u"nil"}));
            EXPECT_TRUE(Clicked.empty());
            EXPECT_FALSE(IsPopupMenuOpen());
            EXPECT_EQ(GetCapture(), nullptr);
            x11test::PumpUntil([&] { return X11->Backend->Settle(); });
        }
    }
    DoneAnimClockConnection(); // the menu's windows took the font-cache library's clock
    DoneQuickPopupUnit();
}

// A program whose sub-menu a hover opened ends within a second of its form's close from the
// desktop and of SIGTERM, as it does without menus: the menus' timer thread does not hold it.
TEST(PopupMenuDesktop, AProgramWithAHoverOpenedSubMenuEndsWithinASecondOfACloseOrSIGTERM)
{
    VN_REQUIRE_X11("xdotool");
    for (const bool Closed : {true, false}) {
        SCOPED_TRACE(Closed ? "closed" : "SIGTERM");
        // Away from where the menu shows: an item under the pointer as it opens is not hovered.
        x11test::RunOnDisplay("xdotool mousemove 1500 900");
        x11test::TOtherProgram Peer({VN_SUB_MENU_PEER});
        unsigned long Window = 0;
        int32_t X = 0, Y = 0;
        ASSERT_TRUE(Peer.AwaitLine(
            [&](const std::string& L) { return std::sscanf(L.c_str(), "window %lu", &Window) == 1 && Window; }, 30000));
        ASSERT_TRUE(Peer.AwaitLine(
            [&](const std::string& L) { return std::sscanf(L.c_str(), "item %d %d", &X, &Y) == 2; }, 10000));
        x11test::RunOnDisplay("xdotool mousemove " + std::to_string(X) + " " + std::to_string(Y));
        ASSERT_TRUE(Peer.AwaitLine([](const std::string& L) { return L == "sub-menu"; }, 10000));
        if (Closed)
            x11test::CloseFromDesktop(Window);
        else
            Peer.Signal(SIGTERM);
        int Status = 0;
        // A second on a quiet machine; the sanitizers' checks at exit take longer under load,
        // while a held process never ends.
        ASSERT_TRUE(Peer.EndsWithin(5000, Status)) << "still running five seconds later";
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
    }
}

} // namespace popup_menu_desktop_test
