/*
 * Checks the window that holds a floating tool bar: clicks and moves leave activation with the
 * host, bar and window show and hide together, a second bar is refused, and the window snaps to
 * the screen's edge. The fixture focuses a child of the host before it floats the bar, so a test
 * can tell whether the focus stayed there. Moving the window by its client area runs a loop that
 * ends with the button's release, so the pointer steps for it wait in a global queue that a timer
 * works off from inside the loop.
 */
#include "Units/controls/QuickDock_FloatForm.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/controls/tests/ControlKit.h"
#include "platform/vcl/Docking.h"
#include "platform/win/Focus.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"

namespace {

using TEvents = std::vector<std::string>;

// The user's steps while the window core's move loop runs, one per tick of a timer it dispatches.
std::deque<std::function<void()>> GLoopSteps;

void NextLoopStep(HWND Wnd, UINT, UINT_PTR ID, DWORD)
{
    if (GLoopSteps.empty()) {
        KillTimer(Wnd, ID);
        return;
    }
    // Taken off the queue before it runs, so a tick that arrives during the step gets the next
    // one.
    auto Step = std::move(GLoopSteps.front());
    GLoopSteps.pop_front();
    Step();
}

// A bar 200 x 30 floating at (600, 400), and a focused child of the host.
class QuickDockForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler also hears the window, told apart by Sender, but the word after it is the
        // bar's visibility at that moment in both cases.
        Bar.OnVisibleChanged = [this](TObject& Sender) {
            Events.push_back(std::string(&Sender == &Bar ? "bar " : "window ") + (Bar.Visible() ? "shown" : "hidden"));
        };
        Kit.Focus(Focused);
        ASSERT_TRUE(Bar.ManualFloat({600, 400, 800, 430}));
        Kit.Pump();
        Window = dynamic_cast<TQuickDockForm*>(Bar.HostDockSite());
        ASSERT_NE(Window, nullptr);
        // Floating the bar may already have told the handler something; tests start from an empty
        // list.
        Events.clear();
    }
    // The queue is global and outlives the fixture: steps left by a test that stopped early would
    // otherwise run in the next one.
    void TearDown() override { GLoopSteps.clear(); }
    TControlKit Kit;
    TQuickCustomControl& Focused = Kit.Place<TQuickCustomControl>({300, 200, 340, 220}, nullptr);
    TQuickToolBar& Bar = Kit.Place<TQuickToolBar>({20, 20, 220, 50}, nullptr);
    TQuickDockForm* Window = nullptr;
    TEvents Events;
};

} // namespace

TEST_F(QuickDockForm, AClickRaisesItWithoutTakingActivationOrTheKeyboard)
{
    ASSERT_EQ(GetFocus(), Focused.Handle());
    Kit.Host().BringToFront();
    Kit.Pump();
    ASSERT_EQ(GetWindow(Window->Handle(), GW_HWNDFIRST), Kit.Host().Handle());
    Kit.Click(Bar, {100, 15});
    EXPECT_EQ(GetActiveWindow(), Kit.Host().Handle());
    EXPECT_EQ(GetFocus(), Focused.Handle());
    EXPECT_EQ(GetWindow(Kit.Host().Handle(), GW_HWNDFIRST), Window->Handle());
}

TEST_F(QuickDockForm, TheWindowShowsAndHidesWithItsBar)
{
    Bar.Hide();
    Kit.Pump();
    EXPECT_FALSE(Window->Visible());
    // The window hears it first, as the bar tells its host before its own handler runs.
    EXPECT_EQ(Events, (TEvents{"window hidden", "bar hidden"}));
    Events.clear();
    Window->Show();
    Kit.Pump();
    EXPECT_TRUE(Bar.Visible());
    EXPECT_EQ(Events, (TEvents{"bar shown", "window shown"}));
    EXPECT_EQ(GetActiveWindow(), Kit.Host().Handle());
}

TEST_F(QuickDockForm, ItTakesOneBarOnly)
{
    TQuickToolBar& Other = Kit.Place<TQuickToolBar>({20, 60, 120, 90}, nullptr);
    TDragDockObject Source(Other);
    // Starts as true, so a false afterwards can only come from DockOver.
    bool Accept = true;
    Window->DockOver(Source, 5, 5, dsDragEnter, Accept);
    EXPECT_FALSE(Accept);
    TQuickDockForm Empty(nullptr);
    Accept = true;
    Empty.DockOver(Source, 5, 5, dsDragEnter, Accept);
    EXPECT_TRUE(Accept);
}

TEST_F(QuickDockForm, ItsClientAreaIsACaptionThatMovesItAndSnapsItToTheScreenEdge)
{
    // Without its bar nothing covers the client area.
    TQuickDockForm& Empty = *new TQuickDockForm(Kit.Host().Owner());
    Empty.SetBounds(600, 400, 100, 40);
    Empty.Show();
    Kit.Pump();
    EXPECT_EQ(SendMessage(Empty.Handle(), WM_NCHITTEST, 0, PointToLParam({650, 420})), HTCAPTION);
    GLoopSteps = {[] { FeedMouseMove({300, 420}); }, [] { FeedMouseMove({15, 430}); },
                  [] { FeedMouseButton(VK_LBUTTON, false); }};
    // Set before the press, as the pump below stays in the move loop until a step releases the
    // button. The press is 10, 10 inside the window, so the pointer at (15, 430) asks for the
    // corner (5, 420), which snaps to (0, 420).
    SetTimer(Empty.Handle(), 1, 10, NextLoopStep);
    FeedMouseMove({610, 410});
    FeedMouseButton(VK_LBUTTON, true);
    Kit.Pump();
    // The callback stops the timer only on a tick that finds the queue empty, which may not have
    // come yet.
    KillTimer(Empty.Handle(), 1);
    // 5 from the left edge: snapped onto it.
    EXPECT_EQ(Empty.BoundsRect(), (TRect{0, 420, 100, 460}));
    EXPECT_EQ(GetActiveWindow(), Kit.Host().Handle());
    delete &Empty;
}

TEST_F(QuickDockForm, ADragOfItsBarStopsTheSnappingUntilItEnds)
{
    Kit.MouseDown(Bar, {4, 10});
    const TPoint Press = Kit.ScreenOf(Bar, {4, 10});
    FeedMouseMove({Press.X + 40, Press.Y + 40});
    Kit.Pump();
    ASSERT_TRUE(Bar.Dragging());
    // Within snapping distance of the edge, yet it stays at 3 while the drag lasts. Once Escape
    // ends the drag, the window is snapped to 0 without another move.
    Window->SetLeft(3);
    EXPECT_EQ(Window->Left(), 3);
    Kit.Press(VK_ESCAPE);
    EXPECT_FALSE(Bar.Dragging());
    EXPECT_EQ(Window->Left(), 0);
    EXPECT_EQ(Bar.HostDockSite(), Window);
    FeedMouseButton(VK_LBUTTON, false);
    Kit.Pump();
    EXPECT_EQ(GetFocus(), Focused.Handle());
}
