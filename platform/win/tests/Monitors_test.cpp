/*
 * Checks the display, system-metric and cursor calls of the platform layer against a headless
 * desktop whose monitors and digitizer the tests set themselves. The fixture saves the monitor
 * list before each of its tests and puts it back afterwards, so a test may swap the layout and
 * then query it by point, rectangle, window or metric. The cursor tests run without that fixture,
 * and the one that moves the pointer clears the input state itself.
 */
#include "platform/win/Monitors.h"

#include <gtest/gtest.h>

#include "platform/win/Cursors.h"
#include "platform/win/tests/WindowFixture.h"

using namespace wintest;

namespace {

class Monitors : public ::testing::Test {
protected:
    void SetUp() override { Saved = Headless().Monitors(); }
    void TearDown() override
    {
        Headless().SetMonitors(Saved);
        // The digitizer is not saved but set back to no flags and no contacts, the state in which
        // the first test expects to find SM_DIGITIZER.
        Headless().SetDigitizer(0, 0);
    }
    std::vector<TMonitorDesc> Saved;
};

// The primary on the left, a second display to its right and lower, at 144 pixels per inch.
const std::vector<TMonitorDesc> TwoDisplays{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, 92},
                                            {{1920, 200, 3200, 1000}, {1920, 200, 3200, 1000}, 144, 220}};

TMonitorInfo InfoOf(HMONITOR M)
{
    TMonitorInfo Info;
    EXPECT_TRUE(GetMonitorInfo(M, Info));
    return Info;
}

} // namespace

TEST_F(Monitors, TheDefaultIsOneFullHdDisplayWithABar)
{
    TMonitorInfo Info = InfoOf(MonitorFromPoint({5, 5}, MONITOR_DEFAULTTONULL));
    EXPECT_EQ(Info.rcMonitor, (TRect{0, 0, 1920, 1080}));
    EXPECT_EQ(Info.rcWork, (TRect{0, 0, 1920, 1040}));
    EXPECT_EQ(Info.dwFlags, MONITORINFOF_PRIMARY);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_DIGITIZER), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXCURSOR), 32);
    EXPECT_EQ(LogicalPixelsPerInch(), 96u);
    // The work area is 40 pixels shorter than the display, 1040 against 1080, which is the room
    // the bar takes.
    TRect Work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0));
    EXPECT_EQ(Work, Info.rcWork);
    BOOL Shadow = 0;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETCURSORSHADOW, 0, &Shadow, 0));
    EXPECT_TRUE(Shadow);
}

TEST_F(Monitors, TheNearestDisplayIsFoundAcrossTwo)
{
    Headless().SetMonitors(TwoDisplays);
    HMONITOR Primary = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTONULL);
    HMONITOR Second = MonitorFromPoint({2000, 500}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(Second, Primary);
    // The fourth point lies about 100 below the second display but about 580 to the right of the
    // primary, so the second wins. The fifth is only 10 right of and 20 below the primary's
    // corner, against 100 below the second.
    struct TCase {
        TPoint At;
        DWORD Flags;
        HMONITOR Expected;
    } Cases[] = {
        {{2500, 100}, MONITOR_DEFAULTTONEAREST, Second},   // above the second display
        {{2500, 100}, MONITOR_DEFAULTTONULL, nullptr},
        {{2500, 100}, MONITOR_DEFAULTTOPRIMARY, Primary},
        {{2500, 1100}, MONITOR_DEFAULTTONEAREST, Second},  // below both, nearer the second
        {{1930, 1100}, MONITOR_DEFAULTTONEAREST, Primary}, // just past the primary's corner
        {{-50, 500}, MONITOR_DEFAULTTONEAREST, Primary},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(MonitorFromPoint(C.At, C.Flags), C.Expected) << C.At.X << "," << C.At.Y;
    // Of the 300 columns, 120 lie on the primary and 180 on the second display.
    EXPECT_EQ(MonitorFromRect({1800, 300, 2100, 400}, MONITOR_DEFAULTTONULL), Second); // most of it
    EXPECT_EQ(InfoOf(Second).dwFlags, 0u);
    UINT X = 0, Y = 0;
    EXPECT_EQ(GetDpiForMonitorOf(Second, MDT_EFFECTIVE_DPI, X, Y), S_OK);
    EXPECT_EQ(X, 144u);
    // Each call overwrites both X and Y, so the effective value is read before the raw one is
    // asked for.
    EXPECT_EQ(GetDpiForMonitorOf(Second, MDT_RAW_DPI, X, Y), S_OK);
    EXPECT_EQ(Y, 220u);
    EXPECT_EQ(GetDpiForMonitorOf(nullptr, MDT_RAW_DPI, X, Y), E_INVALIDARG);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    // The virtual screen is the box around both displays: its bottom is the larger of 1080 and
    // 1000.
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
}

TEST_F(Monitors, WindowsMaximiseOnTheDisplayTheyAreOn)
{
    Headless().SetMonitors(TwoDisplays);
    TLog Log;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, 0, {2000, 300, 2400, 600}});
    EXPECT_EQ(MonitorFromWindow(W.Wnd, MONITOR_DEFAULTTONULL), MonitorFromPoint({2000, 300}, MONITOR_DEFAULTTONULL));
    ShowWindow(W.Wnd, SW_SHOWMAXIMIZED);
    TRect R;
    GetWindowRect(W.Wnd, R);
    // Both rectangles of the second display are equal, so a maximised window covers it whole.
    EXPECT_EQ(R, (TRect{1920, 200, 3200, 1000}));
    ShowWindow(W.Wnd, SW_MINIMIZE); // still counted on its display by its restored place
    EXPECT_EQ(MonitorFromWindow(W.Wnd, MONITOR_DEFAULTTONULL), MonitorFromPoint({2000, 300}, MONITOR_DEFAULTTONULL));
}

TEST_F(Monitors, TheDigitiserIsReportedOnlyWhenSet)
{
    EXPECT_EQ(GetSystemMetrics(SM_TABLETPC), 0);
    Headless().SetDigitizer(NID_INTEGRATED_TOUCH | NID_MULTI_INPUT | NID_READY, 10);
    EXPECT_EQ(GetSystemMetrics(SM_DIGITIZER), int32_t(NID_INTEGRATED_TOUCH | NID_MULTI_INPUT | NID_READY));
    EXPECT_EQ(GetSystemMetrics(SM_MAXIMUMTOUCHES), 10);
    EXPECT_EQ(GetSystemMetrics(SM_TABLETPC), 0);
    EXPECT_NE(GetSystemMetrics(SM_CONVERTIBLESLATEMODE), 0); // never in slate mode
    Headless().SetDigitizer(NID_EXTERNAL_PEN | NID_READY, 0);
    EXPECT_NE(GetSystemMetrics(SM_TABLETPC), 0); // a pen stands for tablet input
}

TEST(Cursors, PicturesBecomeCursorsWithTheirHotSpot)
{
    // The picture is 2 by 3, hence six pixels, and the hot spot at 1, 2 is its last valid place.
    TIconInfo Info{false, 1, 2, {2, 3, std::vector<uint32_t>(6, 0x80FF0000u)}};
    HCURSOR C = CreateIconIndirect(Info);
    ASSERT_NE(C, 0u);
    TIconInfo Back;
    ASSERT_TRUE(GetIconInfo(C, Back));
    EXPECT_EQ(Back.yHotspot, 2u);
    EXPECT_EQ(Back.Color.Pixels[5], 0x80FF0000u);
    SetCursor(C);
    EXPECT_EQ(GetCursor(), C);
    // A stock cursor is made current first, so that the one destroyed next is not in use.
    SetCursor(IDC_ARROW);
    EXPECT_TRUE(DestroyCursor(C));
    EXPECT_FALSE(DestroyCursor(C));
    EXPECT_FALSE(DestroyCursor(IDC_ARROW));
    // In turn: an empty picture, three pixels where 2 by 2 needs four, and a hot spot at column 2
    // of a picture whose columns are 0 and 1.
    for (TIconInfo Bad : {TIconInfo{false, 0, 0, {0, 0, {}}}, TIconInfo{false, 0, 0, {2, 2, {1, 2, 3}}},
                          TIconInfo{false, 2, 0, {2, 2, {1, 2, 3, 4}}}})
        EXPECT_EQ(CreateIconIndirect(Bad), 0u);
}

TEST(Cursors, SetCursorPosMovesThePointerAsTheUserWould)
{
    TLog Log;
    TRecordedWindow W(Log, {WS_POPUP | WS_VISIBLE, WS_EX_NOACTIVATE, {0, 0, 100, 100}});
    ASSERT_TRUE(SetCursorPos(40, 30));
    // The move is queued like real input, so the window hears of it only when messages are pumped.
    PumpReady();
    TPoint P;
    GetCursorPos(P);
    EXPECT_EQ(P.X, 40);
    EXPECT_EQ(Log.Of(W.Wnd, {WM_MOUSEMOVE}).size(), 1u);
    ResetInput();
}
