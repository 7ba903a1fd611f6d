/*
 * Drives the form helpers for redraw holds, update locks, window regions, parent lookup,
 * minimising, mouse transfer and dragging against a headless window backend, and judges them by
 * the messages and window state they leave. A recording form keeps the redraw and mouse messages
 * that reach it, then handles them as usual. The fixture builds a fresh application and a
 * borderless main form for each test and resets the input state before and after. Posted messages
 * and repaints wait until a test pumps the queue, so whether a check stands before or after the
 * pump matters.
 */
#include "Units/gui/FormWindowTools.h"

#include <gtest/gtest.h>

#include <vector>

#include "Units/base/WindowTools.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/KeyChain.h"
#include "platform/win/Focus.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowBackend.h"

namespace {

// Empties the queue without blocking. A message that the key preprocessing takes is finished there
// and must not be translated or dispatched as well.
void PumpFormTools()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        if (!PreProcessKeyMessage(Msg)) {
            TranslateMessage(Msg);
            DispatchMessage(Msg);
        }
}

// Capture, the active program and the mouse position outlive a test, so they are put in a known
// state. The pump comes last to handle what these calls queued, which would otherwise reach the
// next test's forms.
void ResetFormToolsInput()
{
    ReleaseCapture();
    FeedOtherProgramActivated();
    FeedMouseMove(TPoint{-1000, -1000});
    HeadlessBackend()->AdvanceClock(10000);
    PumpFormTools();
}

// At is unpacked from LParam: client coordinates for moves and buttons. The defaulted comparison
// lets whole lists be compared in one check.
struct TSeenMessage {
    UINT Msg;
    WPARAM WParam;
    TPoint At;
    bool operator==(const TSeenMessage&) const = default;
};

// A form that keeps the redraw switches and mouse messages it gets.
class TRecordingForm : public TForm {
public:
    using TForm::TForm;
    // Records before the inherited handling, so a message is kept whatever the form then does with
    // it.
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_SETREDRAW)
            Redraw.push_back(Message.WParam != 0);
        if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_XBUTTONUP)
            Mouse.push_back({Message.Msg, Message.WParam, PointFromLParam(Message.LParam)});
        TForm::WndProc(Message);
    }
    std::vector<bool> Redraw;
    std::vector<TSeenMessage> Mouse;
};

// App owns the forms made here, so deleting it in TearDown frees them too; tests must not delete
// them.
class FormWindowTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(HeadlessBackend(), nullptr);
        ResetFormToolsInput();
        App = new TApplication(nullptr);
        Main = App->CreateForm<TRecordingForm>();
        Main->SetBounds(100, 100, 400, 300);
        // Without a border the client area starts at the window's corner, so screen (100, 100) is
        // client (0, 0) in the tests' sums.
        Main->SetBorderStyle(TFormBorderStyle::bsNone);
        Main->Show();
        PumpFormTools();
    }
    void TearDown() override
    {
        delete App;
        ResetFormToolsInput();
    }
    // The form stays hidden until the test shows it.
    TRecordingForm* NewForm(TRect Bounds)
    {
        auto* Form = new TRecordingForm(App);
        Form->SetBorderStyle(TFormBorderStyle::bsNone);
        Form->SetBoundsRect(Bounds);
        return Form;
    }
    // Asks without erasing or validating, so the answer stays the same until a pump paints the
    // window.
    bool Invalid(TWinControl& Control) { return GetUpdateRect(Control.Handle(), nullptr, false); }
    TApplication* App = nullptr;
    TRecordingForm* Main = nullptr;
};

// The control's Tag carries the nesting depth: 2 after two begins, 1 after the first end, 0 after
// the last. Just the steps from 0 to 1 and from 1 to 0 send a redraw switch.
TEST_F(FormWindowTools, NestedNoRedrawHoldsOnceAndRedrawsWholeAtTheLastEnd)
{
    BeginNoRedraw(*Main);
    BeginNoRedraw(*Main);
    EXPECT_EQ(Main->Tag, 2);
    EndNoRedraw(*Main);
    EXPECT_EQ(Main->Redraw, (std::vector<bool>{false}));
    EXPECT_FALSE(Invalid(*Main));
    EndNoRedraw(*Main);
    EXPECT_EQ(Main->Redraw, (std::vector<bool>{false, true}));
    EXPECT_TRUE(Invalid(*Main));
    EXPECT_EQ(Main->Tag, 0);

    // A hidden control's window is left alone.
    TRecordingForm* Hidden = NewForm({0, 0, 50, 50});
    // The window must exist, or an empty record would merely show that there was nothing to send
    // to.
    Hidden->HandleNeeded();
    DisableRedraw(*Hidden);
    EnableRedraw(*Hidden, RDW_INVALIDATE);
    EXPECT_TRUE(Hidden->Redraw.empty());
}

TEST_F(FormWindowTools, OneWindowUpdateLockAtATime)
{
    TRecordingForm* Other = NewForm({600, 100, 800, 300});
    Other->Show();
    // Paints the new form's first invalid area away, so that a later invalid state can come only
    // from the lock calls.
    PumpFormTools();
    BeginLockWindowUpdate(*Main);
    BeginLockWindowUpdate(*Other); // refused: the main form holds the lock
    EndLockWindowUpdate(*Other);
    EXPECT_FALSE(Invalid(*Other));
    // The refused form's end has not released this lock: the main form still gets its repaint
    // here.
    EndLockWindowUpdate(*Main);
    EXPECT_TRUE(Invalid(*Main));
    PumpFormTools();
    BeginLockWindowUpdate(*Other); // free again
    EndLockWindowUpdate(*Other);
    EXPECT_TRUE(Invalid(*Other));
}

TEST_F(FormWindowTools, AnEmptyRegionHidesTheWindowUntilReset)
{
    HideWindowRegion(*Main);
    HRGN Shape = CreateRectRgn(0, 0, 0, 0);
    // NULLREGION means a region is set but has no area, while RGN_ERROR after the reset means none
    // is set. Shape must exist beforehand because the call copies into it.
    EXPECT_EQ(GetWindowRgn(Main->Handle(), Shape), NULLREGION);
    ResetWindowRegion(*Main);
    EXPECT_EQ(GetWindowRgn(Main->Handle(), Shape), RGN_ERROR); // whole again
    DeleteObject(Shape);
}

TEST_F(FormWindowTools, ParentFormsAndAncestors)
{
    auto* Panel = new TWinControl(Main);
    Panel->SetParent(Main);
    auto* Docked = new TForm(Main);
    Docked->SetParent(Panel);
    auto* Knob = new TWinControl(Docked);
    Knob->SetParent(Docked);
    // Owned by the main form but never given a parent. The lookups follow parents, not owners, so
    // it belongs to no form.
    auto* Loose = new TWinControl(Main);
    EXPECT_EQ(FindParentForm(Knob), Docked); // the nearest form, not the outermost
    EXPECT_EQ(FindParentForm(Panel), Main);
    EXPECT_EQ(FindParentForm(Main), Main);
    EXPECT_EQ(FindParentForm(Loose), nullptr);
    EXPECT_EQ(FindParentForm(nullptr), nullptr);
    EXPECT_TRUE(IsControlWithin(Knob, Main));
    EXPECT_TRUE(IsControlWithin(Knob, Knob));
    EXPECT_FALSE(IsControlWithin(Panel, Knob));
    EXPECT_FALSE(IsControlWithin(Loose, Main));
}

TEST_F(FormWindowTools, MinimizingTheProgramMakesStayOnTopFormsNormalUntilRestored)
{
    TRecordingForm* Palette = NewForm({600, 100, 700, 200});
    Palette->SetFormStyle(TFormStyle::fsStayOnTop);
    Palette->Show();
    // Reads the style from the window itself on every call, so it follows the changes made by
    // minimising and restoring.
    auto TopMost = [&] { return (GetWindowLongPtr(Palette->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    // The repeated call must not lose which forms were on top: one restore has to bring the style
    // back.
    MinimizeApplication();
    MinimizeApplication(); // minimised already: nothing more
    EXPECT_TRUE(IsIconic(Main->Handle()));
    EXPECT_FALSE(TopMost());
    RestoreApplication();
    EXPECT_FALSE(IsIconic(Main->Handle()));
    EXPECT_TRUE(TopMost());
    RestoreApplication(); // not minimised: nothing
    EXPECT_TRUE(TopMost());
}

TEST_F(FormWindowTools, ToggleFormVisibleShowsClosesOrFocuses)
{
    TRecordingForm* Tool = NewForm({600, 100, 700, 200});
    ToggleFormVisible(*Tool, false);
    EXPECT_TRUE(Tool->Visible());
    EXPECT_TRUE(Tool->Active());
    ToggleFormVisible(*Tool, false); // active: closed
    EXPECT_FALSE(Tool->Visible());

    Tool->Show();
    // Leaves the tool form visible but inactive, the state in which the second argument decides
    // between focusing it and closing it.
    SetActiveWindow(Main->Handle());
    ToggleFormVisible(*Tool, false); // shown behind: brought to the user
    EXPECT_TRUE(Tool->Visible());
    EXPECT_TRUE(Tool->Active());
    SetActiveWindow(Main->Handle());
    ToggleFormVisible(*Tool, true); // parentless and asked to close when free
    EXPECT_FALSE(Tool->Visible());
}

TEST_F(FormWindowTools, AButtonMovesFromOneControlToAnotherAtTheSameScreenPoint)
{
    TRecordingForm* Target = NewForm({300, 150, 500, 350});
    Target->Show();
    struct TCase {
        int32_t Button;
        TShiftState Shift;
        UINT Up, Down;
        WPARAM Keys;
    };
    // Button 4 is the second extra button, hence 2 in the high word. Alt has no key flag and drops
    // out, and the unknown button 9 is treated as the middle one.
    const TCase Cases[] = {
        {0, 0, WM_LBUTTONUP, WM_LBUTTONDOWN, MK_LBUTTON},
        {1, ssCtrl | ssShift, WM_RBUTTONUP, WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL | MK_SHIFT},
        {2, ssAlt, WM_MBUTTONUP, WM_MBUTTONDOWN, MK_MBUTTON},
        {4, ssCtrl, WM_XBUTTONUP, WM_XBUTTONDOWN, (WPARAM(2) << 16) | MK_CONTROL},
        {9, 0, WM_MBUTTONUP, WM_MBUTTONDOWN, MK_MBUTTON},
    };
    for (const TCase& C : Cases) {
        Main->Mouse.clear();
        Target->Mouse.clear();
        // The point is in the main form's client area: (250, 100) is screen (350, 200), which is
        // (50, 50) in the target at (300, 150).
        TransferMouseButton(*Main, Target, C.Button, C.Shift, 250, 100);
        EXPECT_EQ(Main->Mouse, (std::vector<TSeenMessage>{{C.Up, C.Keys, {250, 100}}})) << C.Button;
        EXPECT_EQ(Target->Mouse, (std::vector<TSeenMessage>{{C.Down, C.Keys, {50, 50}}})) << C.Button;
    }
    Main->Mouse.clear();
    TransferMouseButton(*Main, nullptr, 0, 0, 1, 2); // no target: only the release
    EXPECT_EQ(Main->Mouse.size(), 1u);
}

TEST_F(FormWindowTools, MouseMovesAtTheCursorAndCaptureDragging)
{
    HeadlessBackend()->SetCursorPos({130, 140});
    Main->Mouse.clear();
    // The cursor at screen (130, 140) less the form's corner (100, 100) gives client (30, 40).
    PerformMouseMove(*Main);
    EXPECT_EQ(Main->Mouse, (std::vector<TSeenMessage>{{WM_MOUSEMOVE, 0, {30, 40}}}));
    Main->Mouse.clear();
    // Posted, not sent: nothing is recorded until the queue is pumped.
    PostMouseMove(*Main);
    EXPECT_TRUE(Main->Mouse.empty());
    PumpFormTools();
    ASSERT_FALSE(Main->Mouse.empty());
    EXPECT_EQ(Main->Mouse.front(), (TSeenMessage{WM_MOUSEMOVE, 0, {30, 40}}));

    // With a threshold of 8, x = 120 is 20 pixels from the origin and counts as dragging, while
    // 104 is 4 away and does not. Distance without capture is not enough.
    SetDragOrigin(100, 100);
    EXPECT_FALSE(IsCaptureDragging(*Main, 120, 100, 8)); // no capture
    Main->SetMouseCapture(true);
    EXPECT_TRUE(IsCaptureDragging(*Main, 120, 100, 8));
    EXPECT_FALSE(IsCaptureDragging(*Main, 104, 100, 8));
    Main->SetMouseCapture(false);
}

} // namespace
