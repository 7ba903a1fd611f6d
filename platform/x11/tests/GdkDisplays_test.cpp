/*
 * Checks monitor rectangles, work areas and densities against an X server whose settings the tests
 * change with xrdb, xprop and xrandr. Such a change reaches the backend some time after the tool
 * has returned, so the tests poll with PumpUntil instead of reading once. The two-monitor tests
 * expect two monitors of 1920 by 1080 side by side, and the one that alters them puts them back.
 */
#include <gtest/gtest.h>

#include "platform/win/Monitors.h"
#include "platform/x11/GdkDisplayFacts.h"
#include "platform/x11/tests/X11Session.h"
#include "platform/x11/tests/X11Windows.h"
#include "testing/OutsideTools.h"

namespace gdkdisplays_test {

using namespace x11test;

TEST(GdkDisplays, LogicalPixelsPerInchFollowXftDpiAsItChanges)
{
    VN_REQUIRE_X11("xrdb");
    RunOnDisplay("echo 'Xft.dpi: 144' | xrdb -merge");
    EXPECT_TRUE(PumpUntil([] { return LogicalPixelsPerInch() == 144; }));
    // Going back to 96 tests a second change and also leaves the display at the density other
    // tests here expect.
    RunOnDisplay("echo 'Xft.dpi: 96' | xrdb -merge");
    EXPECT_TRUE(PumpUntil([] { return LogicalPixelsPerInch() == 96; }));
}

TEST(GdkDisplays, XftDpiIsReadFromResourceText)
{
    // The entry is found after other lines and past a tab; 95.6 is rounded to 96. A missing entry
    // and a negative one both give 0.
    EXPECT_EQ(gdkdesk::XftDpiOf("Xft.antialias:\t1\nXft.dpi:\t120\n"), 120u);
    EXPECT_EQ(gdkdesk::XftDpiOf("Xft.dpi: 95.6"), 96u);
    EXPECT_EQ(gdkdesk::XftDpiOf("Xcursor.size: 24\n"), 0u);
    EXPECT_EQ(gdkdesk::XftDpiOf("Xft.dpi: -3\n"), 0u);
}

} // namespace gdkdisplays_test

namespace gdkdisplays_test {

using namespace x11test;

// Right and Bottom are exclusive, so the monitors share the edge 1920 without overlapping: x 1919
// is on the left one and x 1920 on the right one.
constexpr TRect LeftMonitor{0, 0, 1920, 1080}, RightMonitor{1920, 0, 3840, 1080};

// A failed query gives an empty rectangle, which matches no expected area, so a polling condition
// simply stays false.
TRect AreaOf(HMONITOR Monitor)
{
    TMonitorInfo Info;
    return GetMonitorInfo(Monitor, Info) ? Info.rcMonitor : TRect{};
}

TRect WorkOf(HMONITOR Monitor)
{
    TMonitorInfo Info;
    return GetMonitorInfo(Monitor, Info) ? Info.rcWork : TRect{};
}

// Gives the horizontal density, or 0 when the query fails.
UINT RawPpiOf(HMONITOR Monitor)
{
    UINT X = 0, Y = 0;
    return GetDpiForMonitorOf(Monitor, MDT_RAW_DPI, X, Y) == S_OK ? X : 0;
}

TEST(GdkTwoMonitors, SideBySideTheyAreFoundByRectanglePointAndWindow)
{
    VN_REQUIRE_X11_TWO_MONITORS();
    const std::vector<HMONITOR> All = EnumDisplayMonitors();
    ASSERT_EQ(All.size(), 2u);
    EXPECT_EQ(AreaOf(All[0]), LeftMonitor);
    EXPECT_EQ(AreaOf(All[1]), RightMonitor);
    TMonitorInfo Info;
    ASSERT_TRUE(GetMonitorInfo(All[0], Info));
    EXPECT_EQ(Info.dwFlags, MONITORINFOF_PRIMARY);
    ASSERT_TRUE(GetMonitorInfo(All[1], Info));
    EXPECT_EQ(Info.dwFlags, 0u);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3840);

    struct TCase {
        TRect Rect;
        DWORD Flags;
        int Expected; // index into All, -1 for none
    };
    // The shares of the first three, left to right, are 120 and 180, 220 and 80, and 100 and 100
    // pixels of width. The last three miss both monitors, so the flag alone decides.
    const TCase Cases[] = {
        {{1800, 100, 2100, 200}, MONITOR_DEFAULTTONULL, 1}, // more of it on the right
        {{1700, 100, 2000, 200}, MONITOR_DEFAULTTONULL, 0}, // more of it on the left
        {{1820, 100, 2020, 200}, MONITOR_DEFAULTTONULL, 0}, // an equal share goes to the first
        {{4000, 100, 4100, 200}, MONITOR_DEFAULTTONULL, -1},
        {{4000, 100, 4100, 200}, MONITOR_DEFAULTTONEAREST, 1},
        {{4000, 100, 4100, 200}, MONITOR_DEFAULTTOPRIMARY, 0},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(MonitorFromRect(C.Rect, C.Flags), C.Expected < 0 ? nullptr : All[size_t(C.Expected)])
            << C.Rect.Left << "-" << C.Rect.Right;
    EXPECT_EQ(MonitorFromPoint({2500, 500}, MONITOR_DEFAULTTONULL), All[1]);
    // The last pixel of the left monitor, as its right and bottom edges are exclusive.
    EXPECT_EQ(MonitorFromPoint({1919, 1079}, MONITOR_DEFAULTTONULL), All[0]);

    TPaintedWindow OnTheRight(RGB(10, 10, 10), {2400, 300, 2600, 500});
    EXPECT_EQ(MonitorFromWindow(OnTheRight.Wnd, MONITOR_DEFAULTTONULL), All[1]);
}

// The window manager takes a panel's strip off the primary monitor's work area only.
TEST(GdkManagedMonitors, APanelShrinksThePrimaryMonitorsWorkAreaOnly)
{
    VN_REQUIRE_X11_TWO_MONITORS_MANAGED("xprop");
    TPaintedWindow Panel(RGB(10, 10, 10), {0, 1040, 1920, 1080}, WS_OVERLAPPED | WS_VISIBLE);
    unsigned long Id = 0;
    // The X window's number is 0 until the backend has made the window, and xprop needs the real
    // one.
    PumpUntil([&] { return X11->Backend->Settle() && (Id = X11->Backend->XWindowOf(Panel.Wnd)) != 0; });
    ASSERT_NE(Id, 0u);
    // The fourth value reserves 40 pixels at the bottom edge and the last two limit that to x 0 to
    // 1919. Hence the work area ends at 1080 - 40 = 1040, and the other monitor loses nothing.
    RunOnDisplay("xprop -id " + std::to_string(Id) +
                 " -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL 0,0,0,40,0,0,0,0,0,0,0,1919");
    const std::vector<HMONITOR> All = EnumDisplayMonitors();
    ASSERT_EQ(All.size(), 2u);
    constexpr TRect Shrunk{0, 0, 1920, 1040};
    TRect Work;
    // Both ways of asking must agree, the monitor's own information and the system-wide work area,
    // which is the primary monitor's.
    EXPECT_TRUE(PumpUntil([&] {
        return WorkOf(All[0]) == Shrunk && SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0) && Work == Shrunk;
    })) << WorkOf(All[0]).Bottom << " " << Work.Bottom;
    EXPECT_EQ(WorkOf(All[1]), RightMonitor);
}

// Changes of the monitors reach the backend with the server's next RandR change: a declared
// panel size (which no client hears of by itself) and a new mode of the other monitor.
TEST(GdkTwoMonitors, ChangesBringNewRectanglesAndDensitiesPerMonitor)
{
    VN_REQUIRE_X11_TWO_MONITORS("xrdb");
    const std::vector<HMONITOR> All = EnumDisplayMonitors();
    ASSERT_EQ(All.size(), 2u);
    EXPECT_EQ(RawPpiOf(All[0]), 96u);
    EXPECT_EQ(RawPpiOf(All[1]), 96u);
    // The server is shared with the other two-monitor tests: put it back as it started.
    struct TRestore {
        // As a destructor this also runs when an ASSERT leaves the test early. It waits until the
        // old state can be seen, so that the next test does not start in the middle of the change.
        ~TRestore()
        {
            RunOnDisplay("xrandr --delmonitor Dense; xrandr --output DUMMY0 --mode 1920x1080; "
                         "echo 'Xft.dpi: 96' | xrdb -merge");
            PumpUntil([] {
                const std::vector<HMONITOR> Now = EnumDisplayMonitors();
                return Now.size() == 2 && AreaOf(Now[0]) == LeftMonitor && RawPpiOf(Now[1]) == 96 &&
                       LogicalPixelsPerInch() == 96;
            });
        }
    } Restore;
    // Declares the right monitor's 1920 pixels to be 254 mm wide, which is 1920 * 25.4 / 254 = 192
    // per inch. The mode change on the other output is what makes the server announce anything.
    RunOnDisplay("xrandr --setmonitor Dense 1920/254x1080/143+1920+0 DUMMY1 >/dev/null && "
                 "xrandr --output DUMMY0 --mode 1680x1050");
    // The handles from before the change are used on purpose: they must go on naming the same
    // monitors.
    EXPECT_TRUE(PumpUntil([&] { return RawPpiOf(All[1]) == 192; })) << RawPpiOf(All[1]);
    EXPECT_EQ(RawPpiOf(All[0]), 96u);
    EXPECT_EQ(AreaOf(All[0]), (TRect{0, 0, 1680, 1050}));
    // The left monitor is now 1680 wide, yet the right one keeps its place at 1920, with a gap
    // between them.
    EXPECT_EQ(AreaOf(All[1]), RightMonitor);

    // The logical density is Xft.dpi's, on every monitor.
    RunOnDisplay("echo 'Xft.dpi: 120' | xrdb -merge");
    UINT X = 0, Y = 0;
    EXPECT_TRUE(PumpUntil([&] { return GetDpiForMonitorOf(All[1], MDT_EFFECTIVE_DPI, X, Y) == S_OK && X == 120; }));
    ASSERT_EQ(GetDpiForMonitorOf(All[0], MDT_EFFECTIVE_DPI, X, Y), S_OK);
    EXPECT_EQ(X, 120u);
    // Raw density comes from the panel's size, so the new Xft.dpi must leave it alone.
    EXPECT_EQ(RawPpiOf(All[1]), 192u);
}

} // namespace gdkdisplays_test
