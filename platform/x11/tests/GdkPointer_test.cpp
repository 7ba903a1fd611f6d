#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "platform/win/Cursors.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Monitors.h"
#include "platform/win/WindowTree.h"
#include "platform/x11/GdkDisplayThread.h"
#include "platform/x11/InputFeeder.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"

namespace gdkpointer_test {

using namespace x11test;

struct TServerCursor {
    int Width = 0, Height = 0, HotX = 0, HotY = 0;
    std::vector<uint32_t> Pixels; // 0xAARRGGBB, premultiplied
};

// The cursor the server shows now, read back through XFixes on a connection of our own.
TServerCursor ServerCursor(const std::string& Display)
{
    TServerCursor Shown;
    ::Display* X = XOpenDisplay(Display.c_str());
    if (!X)
        return Shown;
    if (XFixesCursorImage* Image = XFixesGetCursorImage(X)) {
        Shown = {Image->width, Image->height, Image->xhot, Image->yhot, {}};
        for (int I = 0; I < Image->width * Image->height; ++I)
            Shown.Pixels.push_back(uint32_t(Image->pixels[I]));
        XFree(Image);
    }
    XCloseDisplay(X);
    return Shown;
}

TEST(GdkPointer, TheServerShowsOurCursorOverOurWindowsAndNoneWhenHidden)
{
    VN_REQUIRE_X11("xdotool");
    TPaintedWindow Ours(RGB(40, 40, 40), {100, 100, 300, 300});
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Ours.Wnd); });
    RunOnDisplay("xdotool mousemove 200 200");

    TIconInfo Info;
    Info.xHotspot = 2;
    Info.yHotspot = 3;
    Info.Color = {8, 8, std::vector<uint32_t>(64, 0xFFFF0000)};
    Info.Color.Pixels[63] = 0x00000000;
    const HCURSOR Red = CreateIconIndirect(Info);
    ASSERT_NE(Red, 0u);
    const HCURSOR Old = SetCursor(Red);
    TServerCursor Shown;
    EXPECT_TRUE(PumpUntil([&] {
        X11->Backend->Settle();
        Shown = ServerCursor(X11->Display);
        return Shown.Width == 8 && Shown.Height == 8;
    }));
    EXPECT_EQ(Shown.HotX, 2);
    EXPECT_EQ(Shown.HotY, 3);
    ASSERT_EQ(Shown.Pixels.size(), 64u);
    EXPECT_EQ(Shown.Pixels[0], 0xFFFF0000u);
    EXPECT_EQ(Shown.Pixels[63], 0u);

    SetCursorShowing(false);
    EXPECT_TRUE(PumpUntil([&] {
        X11->Backend->Settle();
        const std::vector<uint32_t> Pixels = ServerCursor(X11->Display).Pixels;
        return !Pixels.empty() && std::all_of(Pixels.begin(), Pixels.end(), [](uint32_t P) { return P >> 24 == 0; });
    }));
    SetCursorShowing(true);
    SetCursor(Old);
    DestroyCursor(Red);
}

// Clicks where no window of ours is, run while this thread pumps.
void ClickOutside()
{
    std::thread Clicker([] { RunOnDisplay("xdotool mousemove 900 800 click 1"); });
    PumpUntil([] { return false; }, 300);
    Clicker.join();
}

TEST(GdkPointer, WhileAWindowHasTheCaptureClicksAnywhereReachIt)
{
    VN_REQUIRE_X11("xdotool");
    TPaintedWindow Ours(RGB(40, 40, 40), {100, 100, 300, 300});
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Ours.Wnd); });
    ForgetInput();

    SetCapture(Ours.Wnd);
    ClickOutside();
    EXPECT_TRUE(PumpUntil([&] { return Saw(Ours.Wnd, WM_LBUTTONUP); }));

    ReleaseCapture();
    PumpUntil([&] { return X11->Backend->Settle(); });
    ForgetInput();
    ClickOutside();
    X11->Backend->Settle();
    PumpUntil([] { return false; }, 200);
    EXPECT_FALSE(Saw(Ours.Wnd, WM_LBUTTONDOWN));
}

// A click comes to the window of another thread, which passes it on (HTTRANSPARENT): routed on
// that thread, it reaches our window below it on this one, press before release.
TEST(GdkPointer, AClickAWindowOfAnotherThreadPassesOnReachesTheWindowBelow)
{
    VN_REQUIRE_X11("xdotool");
    TPaintedWindow Under(RGB(30, 30, 30), {100, 100, 300, 300});
    std::atomic<HWND> Over = nullptr;
    std::atomic<bool> OverAsked = false;
    std::thread Other([&] {
        RegisterClass(TWndClass{0, [&OverAsked](HWND W, UINT M, WPARAM WP, LPARAM LP) -> LRESULT {
            if (M == WM_NCHITTEST) {
                OverAsked = true;
                return HTTRANSPARENT;
            }
            if (M == WM_USER) {
                PostQuitMessage(0);
                return 0;
            }
            return DefWindowProc(W, M, WP, LP);
        }, 0, 0, "X11PassingOn"});
        HWND Made = CreateWindowEx(0, "X11PassingOn", u"", WS_POPUP | WS_VISIBLE, 150, 150, 100, 100, nullptr, 0,
                                   nullptr, nullptr);
        Over = Made;
        TMsg Msg;
        while (GetMessage(Msg, nullptr, 0, 0))
            DispatchMessage(Msg);
        DestroyWindow(Made);
        UnregisterClass("X11PassingOn");
        Over = nullptr;
    });
    PumpUntil([&] { return Over && X11->Backend->Settle() && X11->Backend->XWindowOf(Over); });
    ForgetInput();
    RunOnDisplay("xdotool mousemove 200 200 click 1");
    EXPECT_TRUE(PumpUntil([&] { return Saw(Under.Wnd, WM_LBUTTONUP); }));
    EXPECT_TRUE(OverAsked);
    std::vector<UINT> Buttons;
    for (const TInputSeen& S : SeenInput())
        if (S.Wnd == Under.Wnd && (S.Msg == WM_LBUTTONDOWN || S.Msg == WM_LBUTTONUP))
            Buttons.push_back(S.Msg);
    EXPECT_EQ(Buttons, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    // Until the other thread is gone, this one answers what it sends on the way.
    PostMessage(Over, WM_USER, 0, 0);
    PumpUntil([&] { return !Over; });
    Other.join();
}

// With a button held and no capture, moves over another of our windows reach that window.
TEST(GdkPointer, MovesWithAButtonHeldReachTheWindowUnderThePointer)
{
    VN_REQUIRE_X11("xdotool");
    TPaintedWindow Pressed(RGB(30, 30, 30), {100, 100, 300, 300});
    TPaintedWindow Other(RGB(60, 60, 60), {400, 100, 600, 300});
    PumpUntil([&] { return X11->Backend->Settle() && X11->Backend->XWindowOf(Other.Wnd); });
    RunOnDisplay("xdotool mousemove 200 200 mousedown 1");
    PumpUntil([&] { return Saw(Pressed.Wnd, WM_LBUTTONDOWN); });
    ForgetInput();
    RunOnDisplay("xdotool mousemove 450 200 mousemove 460 210");
    EXPECT_TRUE(PumpUntil([&] { return Saw(Other.Wnd, WM_MOUSEMOVE); }));
    RunOnDisplay("xdotool mouseup 1");
    PumpUntil([&] { return Saw(Other.Wnd, WM_LBUTTONUP) || Saw(Pressed.Wnd, WM_LBUTTONUP); });
}

// Places asked in one go come back from the server one by one, and GDK reads each answer with
// the window's newest position: an earlier size must not come back to the core as a resize.
TEST(GdkPointer, PlacesAskedInOneGoLeaveTheWindowAtTheLast)
{
    VN_REQUIRE_X11("xwininfo");
    TPaintedWindow Placed(RGB(50, 50, 50), {100, 100, 300, 300});
    const unsigned long Id = AwaitXWindow(Placed.Wnd);
    ASSERT_TRUE(PumpUntil([&] { return X11->Backend->Settle(); }));
    // Held meanwhile, the display thread asks both places before it reads an answer.
    std::promise<void> Asked;
    X11->Backend->Display().Post([Held = Asked.get_future().share()] { Held.wait(); });
    SetWindowPos(Placed.Wnd, nullptr, 0, 0, 40, 30, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(Placed.Wnd, nullptr, 500, 400, 200, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    Asked.set_value();
    ASSERT_TRUE(PumpUntil([&] { return X11->Backend->Settle(); }));
    // Whatever the answers had the feeder ask of the core is done once this has run.
    std::atomic<bool> Fed = false;
    X11->Backend->Feeder().Post([&Fed] { Fed = true; });
    ASSERT_TRUE(PumpUntil([&] { return Fed.load(); }));

    TRect R;
    GetWindowRect(Placed.Wnd, R);
    EXPECT_TRUE(R == (TRect{500, 400, 700, 600})) << R.Left << "," << R.Top << " " << R.Right - R.Left << " x "
                                                   << R.Bottom - R.Top;
    X11->Backend->Settle();
    const std::string Info = RunOnWindow("xwininfo -id", Id);
    EXPECT_NE(Info.find("Width: 200\n"), std::string::npos) << Info;
    EXPECT_NE(Info.find("Height: 200\n"), std::string::npos) << Info;
}

TEST(GdkPointer, SizesTheWindowManagerImposesReachTheCoreWithinTheWindowsLimits)
{
    VN_REQUIRE_X11("xdotool", "openbox", "xwininfo", "xprop");
    std::string Failure;
    ASSERT_TRUE(StartWindowManager(Failure)) << Failure;
    TPaintedWindow Framed(RGB(40, 40, 40), {100, 400, 400, 600}, WS_OVERLAPPED | WS_THICKFRAME | WS_VISIBLE);
    const unsigned long Id = AwaitXWindow(Framed.Wnd);
    // Sizes asked before the window manager took the window on are lost.
    PumpUntil([&] { return RunOnWindow("xprop -id", Id, "_NET_FRAME_EXTENTS").find(" = ") != std::string::npos; });
    auto SizeIs = [&](int32_t Width, int32_t Height) {
        TRect R;
        GetWindowRect(Framed.Wnd, R);
        return R.Right - R.Left == Width && R.Bottom - R.Top == Height;
    };

    RunOnWindow("xdotool windowsize --sync", Id, "360 220");
    EXPECT_TRUE(PumpUntil([&] { return SizeIs(360, 220); }));

    // Below the window's smallest tracking size: the core keeps to it and the server follows.
    RunOnWindow("xdotool windowsize", Id, "40 30");
    const int32_t Least = GetSystemMetrics(SM_CXMIN), LeastHigh = GetSystemMetrics(SM_CYMIN);
    EXPECT_TRUE(PumpUntil([&] { return SizeIs(Least, LeastHigh); }));
    EXPECT_TRUE(PumpUntil([&] {
        X11->Backend->Settle();
        return RunOnWindow("xwininfo -id", Id).find("Width: " + std::to_string(Least) + "\n") != std::string::npos;
    }));
}

} // namespace gdkpointer_test
