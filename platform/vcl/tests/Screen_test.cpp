/*
 * Checks what the global Screen object reports about displays and cursors, and how a timer fires,
 * all against the headless back end. Displays are described to the back end and then read through
 * Screen. Cursor and display settings outlast a single test, so each test or its fixture puts them
 * back. Timers run on the back end's clock: a test advances it, then pumps messages so that the
 * handler can run.
 */
#include <gtest/gtest.h>

#include "platform/vcl/Screen.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Cursors.h"
#include "platform/vcl/tests/ControlFixture.h"

using namespace vcltest;

namespace {

class ScreenMonitors : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(HeadlessBackend(), nullptr);
        // A 1920 x 1080 display with a bar, and a 1280 x 1024 one at its right at 144 ppi.
        HeadlessBackend()->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, 96},
                                        {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, 144, 144}});
    }
    // Goes back to a single display, because the back end is shared with the tests that follow.
    void TearDown() override
    {
        HeadlessBackend()->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, 96}});
    }
};

TEST_F(ScreenMonitors, MonitorFromRectTakesTheDisplayHoldingMostOfIt)
{
    ASSERT_EQ(Screen->MonitorCount(), 2);
    TMonitor* Primary = Screen->Monitors(0);
    TMonitor* Right = Screen->Monitors(1);
    EXPECT_TRUE(Primary->Primary());
    EXPECT_FALSE(Right->Primary());
    // Numbers count from 0 and match the index in the list.
    EXPECT_EQ(Right->MonitorNum, 1);
    EXPECT_EQ(Right->BoundsRect(), (TRect{1920, 0, 3200, 1024}));
    EXPECT_EQ(Primary->WorkareaRect(), (TRect{0, 0, 1920, 1040}));
    EXPECT_EQ(Right->PixelsPerInch(), 144);

    struct TCase {
        TRect R;
        // Decides the answer only when the rectangle touches no display, as the rows at x = 4000
        // show: none, the nearest or the primary one.
        TMonitorDefaultTo Default;
        TMonitor* Expected;
    };
    const TCase Cases[] = {
        {{1800, 100, 2100, 300}, TMonitorDefaultTo::mdNearest, Right},   // 180 of 300 on the right one
        {{1700, 100, 2000, 300}, TMonitorDefaultTo::mdNearest, Primary}, // 220 of 300 on the primary
        {{1820, 100, 2020, 300}, TMonitorDefaultTo::mdNearest, Primary}, // an even split: the first
        {{4000, 0, 4100, 100}, TMonitorDefaultTo::mdNull, nullptr},
        {{4000, 0, 4100, 100}, TMonitorDefaultTo::mdNearest, Right},
        {{4000, 0, 4100, 100}, TMonitorDefaultTo::mdPrimary, Primary},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Screen->MonitorFromRect(C.R, C.Default), C.Expected)
            << C.R.Left << "," << C.R.Top << "," << C.R.Right << "," << C.R.Bottom;
    EXPECT_EQ(Screen->MonitorFromPoint({2500, 500}), Right);
    // The box around both displays: 1920 + 1280 = 3200 wide and as high as the taller one. The
    // work area below is the primary display's alone, less its 40-pixel bar.
    EXPECT_EQ(Screen->DesktopRect(), (TRect{0, 0, 3200, 1080}));
    EXPECT_EQ(Screen->WorkAreaRect(), (TRect{0, 0, 1920, 1040}));
}

TEST(ScreenCursors, NegativeNumbersAreTheSystemsAndOwnOnesCanBeSet)
{
    EXPECT_EQ(Screen->Cursors(crDefault), IDC_ARROW);
    EXPECT_EQ(Screen->Cursors(crHourGlass), IDC_WAIT);
    EXPECT_EQ(Screen->Cursors(crNone), HCURSOR(0));
    // A number nobody has set gives no cursor rather than an error.
    EXPECT_EQ(Screen->Cursors(5), HCURSOR(0));
    Screen->SetCursors(5, 777);
    Screen->SetCursors(crHourGlass, 778); // the framework draws its own
    EXPECT_EQ(Screen->Cursors(5), HCURSOR(777));
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(GetCursor(), HCURSOR(778));
    // Setting 0 removes an entry: number 5 is empty again, and a system number falls back to the
    // system's cursor.
    Screen->SetCursors(5, 0);
    Screen->SetCursors(crHourGlass, 0);
    Screen->SetCursor(crDefault);
    EXPECT_EQ(Screen->Cursors(5), HCURSOR(0));
    EXPECT_EQ(GetCursor(), IDC_ARROW);
}

TEST(ScreenCursors, TheListDestroysACursorReplacedOrGivenBack)
{
    TIconInfo Info;
    Info.Color = {1, 1, {0xFF000000}};
    const HCURSOR First = CreateIconIndirect(Info), Second = CreateIconIndirect(Info);
    Screen->SetCursors(crArrow, First);
    Screen->SetCursors(crArrow, First); // the same again stays
    // GetIconInfo serves as a test for life: it succeeds on an existing cursor and fails on a
    // destroyed one.
    EXPECT_TRUE(GetIconInfo(First, Info));
    // Replacing the entry destroys the old cursor, so the list owns what it is given and the
    // caller must not destroy it as well.
    Screen->SetCursors(crArrow, Second);
    EXPECT_FALSE(GetIconInfo(First, Info));
    Screen->SetCursors(crArrow, 0);
    EXPECT_FALSE(GetIconInfo(Second, Info));
    EXPECT_EQ(Screen->Cursors(crArrow), IDC_ARROW);
}

TEST(Timers, OnTimerRunsEveryIntervalWhileEnabled)
{
    TTimer Timer(nullptr);
    std::vector<DWORD> Ticks;
    Timer.SetInterval(100);
    const DWORD Start = GetTickCount();
    Timer.SetOnTimer([&](TObject&) { Ticks.push_back(GetTickCount() - Start); });
    HeadlessBackend()->AdvanceClock(350);
    PumpControls();
    ASSERT_FALSE(Ticks.empty()); // one WM_TIMER however many periods passed
    // How often the long jump fired is left open; from here the clock moves one interval at a
    // time, so the count is exact.
    Ticks.clear();
    for (int I = 0; I < 3; ++I) {
        HeadlessBackend()->AdvanceClock(100);
        PumpControls();
    }
    EXPECT_EQ(Ticks.size(), 3u);
    Timer.SetEnabled(false);
    HeadlessBackend()->AdvanceClock(500);
    PumpControls();
    EXPECT_EQ(Ticks.size(), 3u);
    Timer.SetEnabled(true);
    // The timer is enabled first, so the zero interval alone keeps it quiet.
    Timer.SetInterval(0); // no interval: stopped
    HeadlessBackend()->AdvanceClock(500);
    PumpControls();
    EXPECT_EQ(Ticks.size(), 3u);
}

} // namespace
