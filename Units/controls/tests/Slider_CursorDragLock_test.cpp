/*
 * Checks the drag that hides the cursor and measures its motion, so that a drag can go on past the
 * screen's edge. Begin hides the cursor, each update sets Delta and carries a mouse that has left
 * Bounds over to the opposite side, and End puts the mouse back at StartPos and shows it. Touch
 * and pen count threefold and are left where they are. The lock is shared, so one drag must end
 * before the next begins.
 */
#include "Units/controls/Slider_CursorDragLock.h"

#include <gtest/gtest.h>

#include "Units/controls/tests/ControlKit.h"
#include "platform/win/Input.h"

namespace {

using TLog = std::vector<THeadlessBackend::TCursorEvent>;
using TEv = THeadlessBackend::TCursorEvent;

// The user moves the hidden cursor; the control's mouse-move handler measures.
TPoint MoveBy(TPoint To)
{
    // PutCursor plays the user's hand and leaves no entry in the cursor log, so each Place found
    // there is the lock's own.
    TControlKit::PutCursor(To);
    UpdateCursorDragLock();
    return CursorDragLock().Delta;
}

} // namespace

TEST(CursorDragLock, AMouseDragWrapsAtTheEdgesAndComesBackWhereItBegan)
{
    TControlKit Kit;
    TControlKit::PutCursor({100, 500});
    ASSERT_TRUE(BeginCursorDragLock(nullptr, {100, 500}, ssLeft));
    const TCursorDragLock& L = CursorDragLock();
    EXPECT_TRUE(L.Locked());
    EXPECT_FALSE(IsCursorShowing());
    EXPECT_EQ(L.SpeedFactor, 1);
    EXPECT_EQ(L.Bounds, (TRect{32, 32, 1888, 1048}));

    EXPECT_EQ(MoveBy({90, 497}), (TPoint{10, 3})); // left and up are positive
    // Past the left edge: over to the right one; only the real motion counts.
    EXPECT_EQ(MoveBy({20, 497}), (TPoint{70, 0}));
    // The overshoot is kept: 20 lies 12 beyond the left bound of 32, and 1888 - 12 = 1876. The
    // next motion is measured from there, so going to 1870 gives 6.
    EXPECT_EQ(TControlKit::CursorPos(), (TPoint{1876, 497}));
    EXPECT_EQ(MoveBy({1870, 497}), (TPoint{6, 0}));
    EXPECT_EQ(MoveBy({1870, 1060}), (TPoint{0, -563})); // past the bottom: to the top
    EXPECT_EQ(TControlKit::CursorPos(), (TPoint{1870, 44}));

    EXPECT_TRUE(EndCursorDragLock());
    EXPECT_FALSE(L.Locked());
    EXPECT_TRUE(IsCursorShowing());
    EXPECT_EQ(TControlKit::CursorPos(), (TPoint{100, 500}));
    // Hidden, wrapped twice, put back where it began, shown: in that order.
    EXPECT_EQ(TControlKit::TakeCursorLog(), (TLog{{TEv::Hide, {100, 500}}, {TEv::Place, {1876, 497}},
                                                  {TEv::Place, {1870, 44}}, {TEv::Place, {100, 500}},
                                                  {TEv::Show, {100, 500}}}));
    EXPECT_FALSE(EndCursorDragLock());
}

TEST(CursorDragLock, TheCallerChoosesWhereTheCursorShowsAgain)
{
    TControlKit Kit;
    ASSERT_TRUE(BeginCursorDragLock(nullptr, {400, 400}, 0));
    CursorDragLock().StartPos = {250, 260}; // at the slider's handle
    EXPECT_TRUE(EndCursorDragLock());
    EXPECT_EQ(TControlKit::CursorPos(), (TPoint{250, 260}));
    // Hide is logged at {0, 0}: Begin does not move the cursor to the point it is given.
    EXPECT_EQ(TControlKit::TakeCursorLog(), (TLog{{TEv::Hide, {0, 0}}, {TEv::Place, {250, 260}},
                                                  {TEv::Show, {250, 260}}}));
}

TEST(CursorDragLock, TouchAndPenAreMeasuredThreeTimesAndNeverMoved)
{
    for (TShiftState Kind : {TShiftState(ssTouch), TShiftState(ssPen)}) {
        TControlKit Kit;
        TControlKit::PutCursor({100, 500});
        ASSERT_TRUE(BeginCursorDragLock(nullptr, {100, 500}, ssLeft | Kind));
        EXPECT_EQ(CursorDragLock().SpeedFactor, 3);
        // (100 - 10) * 3 = 270 and (500 - 510) * 3 = -30.
        EXPECT_EQ(MoveBy({10, 510}), (TPoint{270, -30}));
        EXPECT_EQ(TControlKit::CursorPos(), (TPoint{10, 510})); // beyond the edge, left there
        CursorDragLock().SpeedFactor = 1;
        EXPECT_EQ(MoveBy({5, 510}), (TPoint{5, 0}));
        EXPECT_TRUE(EndCursorDragLock());
        EXPECT_EQ(TControlKit::CursorPos(), (TPoint{5, 510}));
        EXPECT_EQ(TControlKit::TakeCursorLog(), (TLog{{TEv::Hide, {100, 500}}, {TEv::Show, {5, 510}}}));
        EXPECT_TRUE(IsCursorShowing());
    }
}

TEST(CursorDragLock, ASecondBeginIsRefusedAndKeepsTheFirst)
{
    TControlKit Kit;
    ASSERT_TRUE(BeginCursorDragLock(nullptr, {300, 300}, 0));
    EXPECT_FALSE(BeginCursorDragLock(nullptr, {600, 600}, ssTouch));
    EXPECT_EQ(CursorDragLock().StartPos, (TPoint{300, 300}));
    EXPECT_EQ(CursorDragLock().SpeedFactor, 1);
    EXPECT_TRUE(EndCursorDragLock());
    // One hide and one show: the counter is back where it was.
    EXPECT_EQ(TControlKit::TakeCursorLog().size(), 3u);
    // ShowCursor returns the new counter, so a hide left over would give -2 here. The next call
    // brings it back to 0.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(ShowCursor(true), 0);
}

TEST(CursorDragLock, TheCursorWandersOnTheMonitorNearestToTheStart)
{
    TControlKit Kit;
    HeadlessBackend()->SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, 96},
                                    {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, 96, 96}});
    // Bounds lie 32 inside the whole monitor, not its work area: the first ends at 1080 - 32 =
    // 1048, though its work area ends at 1040. A start off both monitors, such as {5000, 2000},
    // takes the nearest one.
    const struct {
        TPoint Start;
        TRect Bounds;
    } Cases[] = {{{2500, 500}, {1952, 32, 3168, 992}}, {{5000, 2000}, {1952, 32, 3168, 992}},
                 {{-40, 10}, {32, 32, 1888, 1048}}};
    for (const auto& C : Cases) {
        ASSERT_TRUE(BeginCursorDragLock(nullptr, C.Start, 0));
        EXPECT_EQ(CursorDragLock().Bounds, C.Bounds) << C.Start.X;
        // Without this End the next Begin would be refused and its ASSERT would stop the test.
        EndCursorDragLock();
    }
}
