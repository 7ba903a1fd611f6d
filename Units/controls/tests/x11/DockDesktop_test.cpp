#include <gtest/gtest.h>

#include <string>

#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_DragPreview.h"
#include "Units/controls/QuickDock_FloatForm.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/controls/tests/x11/DesktopKit.h"
#include "platform/win/Focus.h"
#include "platform/x11/tests/X11Windows.h"
#include "platform/x11/tests/XWinInfo.h"
#include "testing/OutsideTools.h"

namespace {

// Among the top-level windows (the screen's form list meets Xlib's names here).
TDragDockObjectForm* FindPreview(HWND Any)
{
    for (HWND W = GetWindow(Any, GW_HWNDFIRST); W; W = GetWindow(W, GW_HWNDNEXT))
        if (auto* Form = dynamic_cast<TDragDockObjectForm*>(TWinControl::FromHandle(W)))
            return Form;
    return nullptr;
}

} // namespace

// Under a window manager: a bar dragged out of its control bar floats in a real window of its own
// while the keyboard stays in the host, the preview lets the pointer through, the floating
// window dragged by its bar snaps to the screen's edge, and dragged back the bar docks and its
// window goes.
TEST(DockDesktop, ABarFloatsInAWindowOfItsOwnAndDocksBackWithoutTakingTheKeyboard)
{
    VN_REQUIRE_X11("xdotool", "openbox", "xprop", "xwininfo");
    std::string Failure;
    ASSERT_TRUE(x11test::StartWindowManager(Failure)) << Failure;
    TDesktopKit Kit(*X11);
    auto& Focused = Kit.Place<TQuickCustomControl>({300, 200, 340, 220}, nullptr);
    auto& Site = Kit.Place<TQuickControlBar>({0, 0, 400, 60}, nullptr);
    // Children go with the bar.
    auto& Bar = *new TQuickToolBar(nullptr);
    Bar.SetBounds(20, 0, 200, 26);
    Bar.SetParent(&Site);
    ASSERT_NE(Site.Parent(), nullptr);
    TWinControl& Host = *Site.Parent();
    auto* Desktop = X11->Backend;
    auto XId = [&](HWND Wnd) { return std::to_string(Desktop->XWindowOf(Wnd)); };
    ASSERT_TRUE(Kit.Shown());
    ASSERT_TRUE(x11test::PumpUntil([&] { return GetActiveWindow() == Host.Handle(); }));
    Focused.SetFocus();
    const std::string HostX = XId(Host.Handle());
    auto KeyboardStays = [&] {
        return GetFocus() == Focused.Handle() && GetActiveWindow() == Host.Handle() &&
               x11test::RunOnDisplay("xdotool getwindowfocus").find(HostX) == 0;
    };

    // Where the window manager put the host, once two looks agree and the window core has heard
    // of the move (it finds the window under a press by its own rectangle): the grip 24 in and
    // 10 down. Pressed, the band moves; out of the bar, the bar's dock drag takes over.
    TRect Placed{};
    ASSERT_TRUE(x11test::PumpUntil([&] {
        const TRect Now = XWindowRect(Desktop->XWindowOf(Host.Handle()));
        TRect Known{};
        GetWindowRect(Host.Handle(), Known);
        const bool Settled = Now == Placed && Now.Right > Now.Left && Known.Left == Now.Left && Known.Top == Now.Top;
        Placed = Now;
        return Settled;
    }));
    auto OverHost = [&](int32_t X, int32_t Y) {
        return std::to_string(Placed.Left + X) + " " + std::to_string(Placed.Top + Y);
    };
    ASSERT_TRUE(Kit.User("mousemove " + OverHost(24, 10) + " mousedown 1", [&] { return Site.DragControl() == &Bar; }));
    ASSERT_TRUE(Kit.User("mousemove 60 200", [&] { return Bar.Dragging(); }));
    ASSERT_TRUE(Kit.User("mousemove 200 300", [&] {
        TDragDockObjectForm* Preview = FindPreview(Host.Handle());
        return Preview && Preview->Visible() && Desktop->Settle() && Desktop->XWindowOf(Preview->Handle());
    }));
    const std::string PreviewX = XId(FindPreview(Host.Handle())->Handle());
    const std::string Under = x11test::RunOnDisplay("xdotool getmouselocation");
    EXPECT_EQ(Under.find("window:" + PreviewX + " "), std::string::npos) << Under << " stops at the preview";
    ASSERT_TRUE(Kit.User("mousemove 700 600 mousemove 800 600 mouseup 1", [&] {
        return dynamic_cast<TQuickDockForm*>(Bar.HostDockSite()) && Desktop->Settle() && !FindPreview(Host.Handle());
    }));
    TQuickDockForm& Window = *static_cast<TQuickDockForm*>(Bar.HostDockSite());
    const HWND WindowHandle = Window.Handle();
    ASSERT_TRUE(x11test::PumpUntil([&] { return Desktop->Settle() && Desktop->XWindowOf(WindowHandle); }));
    const std::string Info = x11test::RunOnWindow("xwininfo -id", Desktop->XWindowOf(WindowHandle));
    EXPECT_NE(Info.find("IsViewable"), std::string::npos) << Info;
    // Held where the drag left the bar: 40 from its left, at its bottom row.
    EXPECT_EQ(Window.BoundsRect(), (TRect{760, 575, 960, 601}));
    EXPECT_NE(Info.find("Absolute upper-left X:  760"), std::string::npos) << Info;
    EXPECT_NE(Info.find("Width: 200"), std::string::npos) << Info;
    EXPECT_TRUE(x11test::PumpUntil(KeyboardStays));

    // By its grip to 5 from the left edge: on it when let go.
    ASSERT_TRUE(Kit.User("mousemove 764 585 mousedown 1", [&] { return Bar.Dragging(); }));
    ASSERT_TRUE(Kit.User("mousemove 500 600 mousemove 9 600 mouseup 1",
                         [&] { return !Bar.Dragging() && Window.Left() == 0 && Window.Top() == 590; }))
        << Window.Left() << ", " << Window.Top();
    EXPECT_TRUE(x11test::PumpUntil([&] {
        return x11test::RunOnWindow("xwininfo -id", Desktop->XWindowOf(WindowHandle))
                   .find("Absolute upper-left X:  0") != std::string::npos;
    }));
    EXPECT_TRUE(x11test::PumpUntil(KeyboardStays));

    // Back over the control bar: docked there, the window gone.
    ASSERT_TRUE(Kit.User("mousemove 4 600 mousedown 1", [&] { return Bar.Dragging(); }));
    ASSERT_TRUE(Kit.User("mousemove 60 400 mousemove " + OverHost(104, 10) + " mouseup 1",
                         [&] { return Bar.Parent() == &Site && !IsWindow(WindowHandle); }));
    EXPECT_EQ(Bar.BoundsRect(), (TRect{100, 0, 300, 26}));
    EXPECT_TRUE(x11test::PumpUntil(KeyboardStays));
}
