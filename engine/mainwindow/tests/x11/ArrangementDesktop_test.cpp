// The default arrangements on a real 1920 x 1080 screen: the main window fills it, and the
// tablet arrangement moves the editing bars into the bottom site at the screen's foot. Both
// pictures are kept in the build folder for review.
#include <gtest/gtest.h>

#include <fstream>

#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "engine/mainwindow/tests/x11/DesktopStart.h"
#include "platform/win/CodePage.h"
#include "platform/win/Painting.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/XWinInfo.h"
#include "testing/GoldenPng.h"
#include "testing/OutsideTools.h"

namespace {

const TRect FullScreen{0, 0, 1920, 1080};

TRect ScreenRect(TWinControl& Control)
{
    TRect R{};
    GetWindowRect(Control.Handle(), R);
    return R;
}

// The screen once the server shows the same picture three times running.
std::vector<uint32_t> SettledScreen(x11test::TSession& X11)
{
    std::vector<uint32_t> Screen;
    int32_t Same = 0;
    EXPECT_TRUE(x11test::PumpUntil([&] {
        if (!X11.Backend->Settle())
            return false;
        std::vector<uint32_t> Now = x11test::BlendedScreenshot(FullScreen);
        Same = !Now.empty() && Now == Screen ? Same + 1 : 0;
        Screen = std::move(Now);
        return Same >= 2;
    }));
    return Screen;
}

void KeepPicture(std::vector<uint32_t> Pixels, const std::string& FileName)
{
    for (uint32_t& P : Pixels)
        P |= 0xFF000000;
    std::ofstream(FileName, std::ios::binary)
        << EncodePng(reinterpret_cast<const uint8_t*>(Pixels.data()), 1920 * 4, 1920, 1080);
}

} // namespace

TEST(ArrangementDesktop, TheDesktopAndTabletArrangementsFillTheScreen)
{
    VN_REQUIRE_X11();
    TDesktopStart Start;
    ASSERT_NE(Start.Instance, nullptr);
    TTamborelMainForm& Main = Start.Main();
    Main.AbortFX_Active();
    Main.ForceShowActive(true);

    Main.ArrangeWindows(0, 2);
    const unsigned long Window = x11test::AwaitXWindow(Main.Handle());
    EXPECT_TRUE(x11test::PumpUntil([&] { return XWindowRect(Window) == FullScreen; })) << "maximized";
    const std::vector<uint32_t> Desktop = SettledScreen(*X11);
    KeepPicture(Desktop, "arrangement-desktop-1920.png");
    EXPECT_EQ(Main.ShortcutToolBar3->Visible(), false);
    EXPECT_EQ(Main.ShortcutToolBar->Parent(), Main.TopDockSite);
    EXPECT_EQ(Main.BottomDockSite->Height(), 0);

    Main.ArrangeWindows(2, 2);
    const std::vector<uint32_t> Tablet = SettledScreen(*X11);
    KeepPicture(Tablet, "arrangement-tablet-1920.png");
    EXPECT_EQ(XWindowRect(Window), FullScreen);
    for (TQuickToolBar* Bar : {Main.ShortcutToolBar3, Main.ShortcutToolBar2, Main.MonitorToolBar, Main.TimeToolBar})
        EXPECT_EQ(Bar->Parent(), Main.BottomDockSite) << Utf16ToUtf8(Bar->Name());
    // The bottom site stands at the screen's foot, its bars drawn where the desktop arrangement
    // showed the work area's wallpaper.
    const TRect Bottom = ScreenRect(*Main.BottomDockSite);
    EXPECT_GE(Bottom.Bottom - Bottom.Top, Main.BottomDockSite->RowSize());
    EXPECT_GE(Bottom.Bottom, FullScreen.Bottom - 8);
    const TRect Bars = ScreenRect(*Main.ShortcutToolBar3);
    EXPECT_GE(Bars.Top, Bottom.Top);
    EXPECT_NE(std::vector<uint32_t>(Desktop.begin() + Bars.Top * 1920, Desktop.begin() + Bars.Bottom * 1920),
              std::vector<uint32_t>(Tablet.begin() + Bars.Top * 1920, Tablet.begin() + Bars.Bottom * 1920));
}
