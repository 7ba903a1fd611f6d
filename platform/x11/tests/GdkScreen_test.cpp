#include <gtest/gtest.h>

#include <memory>

#include <gdk/gdkx.h>

#include "platform/win/Focus.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Layered.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Painting.h"
#include "platform/x11/GdkDisplayThread.h"
#include "platform/x11/GdkEvents.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"

namespace gdkscreen_test {

using namespace x11test;

std::string Hex(unsigned long Id) { return std::to_string(Id); }

// The screenshot of Area against the headless composite, only where our windows are; the
// largest channel difference seen.
int LargestDifference(const TSession& S, const TRect& Area, const std::vector<TRect>& Ours,
                      const std::vector<uint32_t>& Shot)
{
    const std::vector<uint32_t> Expected = S.Reference->ComposeScreen(Area);
    if (Shot.size() != Expected.size())
        return 256;
    int Largest = 0;
    const int32_t Width = Area.Right - Area.Left;
    for (size_t I = 0; I < Shot.size(); ++I) {
        const TPoint At{Area.Left + int32_t(I % Width), Area.Top + int32_t(I / Width)};
        bool Covered = false;
        for (const TRect& R : Ours)
            Covered |= At.X >= R.Left && At.X < R.Right && At.Y >= R.Top && At.Y < R.Bottom;
        if (!Covered)
            continue;
        for (int Shift = 0; Shift < 24; Shift += 8)
            Largest = std::max(Largest, std::abs(int(Shot[I] >> Shift & 0xFF) - int(Expected[I] >> Shift & 0xFF)));
    }
    return Largest;
}

TEST(GdkScreen, OpaqueWindowsShowExactlyTheHeadlessCompositeAndPopupsBypassTheWindowManager)
{
    VN_REQUIRE_X11("xwd", "convert", "xwininfo");
    TPaintedWindow Main(RGB(200, 30, 40), {100, 100, 300, 250}, WS_POPUP | WS_VISIBLE | WS_EX_APPWINDOW);
    TPaintedWindow Menu(RGB(20, 180, 90), {200, 150, 400, 300}, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, Main.Wnd);
    const TRect Area{90, 90, 410, 310};
    EXPECT_TRUE(PumpUntil([&] {
        X11->Backend->Settle();
        return LargestDifference(*X11, Area, {{100, 100, 300, 250}, {200, 150, 400, 300}}, Screenshot(Area)) == 0;
    }));
    EXPECT_NE(RunOnWindow("xwininfo -id", AwaitXWindow(Menu.Wnd)).find("Override Redirect State: yes"),
              std::string::npos);
}

TEST(GdkScreen, UnderACompositorAHalfTransparentLayeredWindowBlendsWithTheWindowBelow)
{
    VN_REQUIRE_X11("xcompmgr");
    std::string Failure;
    ASSERT_TRUE(StartCompositor(Failure)) << Failure;
    TPaintedWindow Underneath(RGB(200, 30, 40), {100, 100, 300, 300});
    TPaintedWindow Glass(RGB(20, 40, 240), {200, 200, 400, 400}, WS_POPUP | WS_VISIBLE,
                         WS_EX_LAYERED | WS_EX_NOACTIVATE);
    SetLayeredWindowAttributes(Glass.Wnd, 0, 128, LWA_ALPHA);
    // Only over our own window: the desktop under the rest is not the reference's.
    const TRect Area{100, 100, 300, 300};
    int Difference = 256;
    EXPECT_TRUE(PumpUntil([&] {
        X11->Backend->Settle();
        return (Difference = LargestDifference(*X11, Area, {Area}, BlendedScreenshot(Area))) <= 1;
    })) << Difference;
    // Where they overlap it is neither window's own colour.
    const std::vector<uint32_t> Overlap = BlendedScreenshot({250, 250, 251, 251});
    ASSERT_EQ(Overlap.size(), 1u);
    EXPECT_NEAR(int(Overlap[0] >> 16), (200 * 127 + 20 * 128) / 255, 1);
    EXPECT_NEAR(int(Overlap[0] & 0xFF), (40 * 127 + 240 * 128) / 255, 1);
}

// Input through the X server reaches the window under the pointer and the focus.
TEST(GdkScreen, ClicksDoubleClicksWheelAndTypedTextReachTheirWindows)
{
    VN_REQUIRE_X11("xdotool", "xmodmap");
    TPaintedWindow Left(RGB(10, 10, 10), {100, 100, 300, 300});
    TPaintedWindow Right(RGB(90, 90, 90), {400, 100, 600, 300});
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Right.Wnd); });
    ForgetInput();

    RunOnDisplay("xdotool mousemove 450 160 click 1");
    EXPECT_TRUE(PumpUntil([&] { return Saw(Right.Wnd, WM_LBUTTONUP); }));
    EXPECT_FALSE(Saw(Left.Wnd, WM_LBUTTONDOWN));
    bool AtPoint = false;
    for (const TInputSeen& S : SeenInput())
        AtPoint |= S.Wnd == Right.Wnd && S.Msg == WM_LBUTTONDOWN && S.LParam == ((60 << 16) | 50);
    EXPECT_TRUE(AtPoint);

    RunOnDisplay("xdotool mousemove 150 150 click --repeat 2 --delay 60 1");
    EXPECT_TRUE(PumpUntil([&] { return Saw(Left.Wnd, WM_LBUTTONDBLCLK); }));

    RunOnDisplay("xdotool click 4");
    EXPECT_TRUE(PumpUntil([&] {
        for (const TInputSeen& S : SeenInput())
            if (S.Wnd == Left.Wnd && S.Msg == WM_MOUSEWHEEL)
                return int16_t(S.WParam >> 16) == WHEEL_DELTA;
        return false;
    }));

    // Keys of their own for the non-ASCII characters: xdotool would otherwise remap a spare key
    // for each and put it back at once, racing the toolkit's lookup of the key under load.
    RunOnDisplay("xmodmap -e 'keycode 230 = eacute' -e 'keycode 248 = EuroSign'");
    PumpUntil([] { return false; }, 300); // the toolkit takes in the new key map
    SetFocus(Left.Wnd);
    RunOnDisplay("xdotool type --delay 20 'aé€'");
    EXPECT_TRUE(PumpUntil([&] { return SawChar(Left.Wnd, u'a') && SawChar(Left.Wnd, u'é') && SawChar(Left.Wnd, u'€'); }));
    EXPECT_TRUE(Saw(Left.Wnd, WM_KEYDOWN));
}

// Keys reach the core through GDK's queue and our buttons beside it: a key pressed just before
// a click reaches the window before the click.
TEST(GdkScreen, AKeyPressedJustBeforeAClickArrivesBeforeIt)
{
    VN_REQUIRE_X11("xdotool");
    TPaintedWindow Ours(RGB(10, 10, 10), {100, 100, 300, 300});
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Ours.Wnd); });
    SetFocus(Ours.Wnd);
    RunOnDisplay("xdotool mousemove 200 200");
    PumpUntil([&] { return X11->Backend->Settle() && false; }, 200);
    ForgetInput();
    RunOnDisplay("xdotool keydown shift click 1 keyup shift");
    EXPECT_TRUE(PumpUntil([&] { return Saw(Ours.Wnd, WM_LBUTTONUP) && Saw(Ours.Wnd, WM_KEYUP); }));
    std::vector<UINT> Order;
    for (const TInputSeen& S : SeenInput())
        if (S.Wnd == Ours.Wnd && (S.Msg == WM_KEYDOWN || S.Msg == WM_LBUTTONDOWN))
            Order.push_back(S.Msg);
    EXPECT_EQ(Order, (std::vector<UINT>{WM_KEYDOWN, WM_LBUTTONDOWN}));
}

TEST(GdkScreen, ClicksOnATransparentWindowReachTheWindowBelow)
{
    VN_REQUIRE_X11("xdotool");
    TPaintedWindow Underneath(RGB(10, 10, 10), {700, 100, 900, 300});
    TPaintedWindow Glass(RGB(0, 0, 255), {650, 50, 950, 350}, WS_POPUP | WS_VISIBLE,
                         WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Glass.Wnd); });
    ForgetInput();
    RunOnDisplay("xdotool mousemove 800 200 click 1");
    EXPECT_TRUE(PumpUntil([&] { return Saw(Underneath.Wnd, WM_LBUTTONUP); }));
    EXPECT_FALSE(Saw(Glass.Wnd, WM_LBUTTONDOWN));
}

// A translator that goes right after one of our windows lost the focus leaves no check of where
// the focus went behind to run on it.
TEST(GdkScreen, ATranslatorGoneLeavesNoFocusCheckBehind)
{
    VN_REQUIRE_X11();
    TPaintedWindow Ours(RGB(10, 10, 10), {100, 100, 300, 300});
    unsigned long Id = 0;
    PumpUntil([&] { return (Id = X11->Backend->XWindowOf(Ours.Wnd)) != 0; });
    X11->Backend->Display().Ask<bool>([X11, Id] {
        GdkEvent* Out = gdk_event_new(GDK_FOCUS_CHANGE);
        Out->focus_change.window =
            GDK_WINDOW(g_object_ref(gdk_x11_window_lookup_for_display(gdk_display_get_default(), Id)));
        Out->focus_change.in = false;
        auto Translator = std::make_unique<gdkdesk::TEventTranslator>(X11->Backend->Feeder());
        Translator->Translate(Out);
        gdk_event_free(Out);
        return true;
    });
    // The display thread runs its idle work meanwhile.
    EXPECT_TRUE(PumpUntil([] { return false; }, 200) || X11->Backend->Settle());
}

TEST(GdkScreen, UnderAWindowManagerNoActivateShowsKeepTheFocusAndActivationReachesTheCore)
{
    VN_REQUIRE_X11("xdotool", "openbox");
    std::string Failure;
    ASSERT_TRUE(StartWindowManager(Failure)) << Failure;
    TPaintedWindow First(RGB(10, 10, 10), {100, 400, 300, 600}, WS_OVERLAPPED | WS_VISIBLE);
    TPaintedWindow Second(RGB(60, 60, 60), {400, 400, 600, 600}, WS_OVERLAPPED | WS_VISIBLE);
    const std::string FirstId = Hex(AwaitXWindow(First.Wnd)), SecondId = Hex(AwaitXWindow(Second.Wnd));
    // The window manager focuses the window mapped last; only then is activating another a change.
    PumpUntil([&] { return RunOnDisplay("xdotool getwindowfocus") == SecondId + "\n"; });
    RunOnDisplay("xdotool windowactivate --sync " + FirstId);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == First.Wnd; }));

    TPaintedWindow Quiet(RGB(90, 90, 90), {700, 400, 900, 600}, WS_OVERLAPPED | WS_VISIBLE, WS_EX_NOACTIVATE);
    PumpUntil([&] { return X11->Backend->Settle() && false; }, 300);
    EXPECT_EQ(RunOnDisplay("xdotool getwindowfocus"), FirstId + "\n");
    EXPECT_EQ(GetActiveWindow(), First.Wnd);

    RunOnDisplay("xdotool windowactivate --sync " + SecondId);
    EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == Second.Wnd; }));
}

} // namespace gdkscreen_test
