/*
 * Feeds pointer, button, key and wheel input to a form and checks which control hears of it, in
 * what order, with which shift state and at which point. The tests place their controls, show the
 * form and pump messages before feeding input, and pump again before looking at results of raw
 * feeds. Recording controls append what reaches them to a log, which the tests filter by event
 * name. Time is the headless back end's clock, so two clicks can pair into a double click unless a
 * test advances it between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/tests/ControlFixture.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"

using namespace vcltest;

namespace {

// One logged event. Clicks and hover events carry no state or position, so they are logged with 0
// and an empty point. The defaulted comparison lets a test check name, state and point in one go.
struct TMouseSeen {
    std::string What;
    TShiftState Shift;
    TPoint At;
    bool operator==(const TMouseSeen&) const = default;
};

// A windowless control that logs its mouse events.
class TMouseRecorder : public TGraphicControl {
public:
    TMouseRecorder(TWinControl& Parent, TRect Bounds) : TGraphicControl(&Parent)
    {
        SetBoundsRect(Bounds);
        SetParent(&Parent);
        // Clicks and hover arrive through event handlers, presses, releases and moves through the
        // overrides below. Both write to the same log, so it keeps their order of arrival.
        OnClick = [this](TObject&) { Seen.push_back({"click", 0, {}}); };
        OnDblClick = [this](TObject&) { Seen.push_back({"dblclick", 0, {}}); };
        OnMouseEnter = [this](TObject&) { Seen.push_back({"enter", 0, {}}); };
        OnMouseLeave = [this](TObject&) { Seen.push_back({"leave", 0, {}}); };
    }
    std::vector<TMouseSeen> Seen;
    // Returns copies in logged order, so a result outlives a later clear of the log. It is empty
    // when nothing matches, hence the size checks or at() before an element is read.
    std::vector<TMouseSeen> Only(const std::string& What) const
    {
        std::vector<TMouseSeen> R;
        for (const TMouseSeen& S : Seen)
            if (S.What == What)
                R.push_back(S);
        return R;
    }

protected:
    // Positions are relative to the control: form point 60,45 on a child whose corner is at 50,40
    // is logged as 10,5.
    void MouseDown(TMouseButton, TShiftState Shift, int32_t X, int32_t Y) override { Seen.push_back({"down", Shift, {X, Y}}); }
    void MouseUp(TMouseButton, TShiftState Shift, int32_t X, int32_t Y) override { Seen.push_back({"up", Shift, {X, Y}}); }
    void MouseMove(TShiftState Shift, int32_t X, int32_t Y) override { Seen.push_back({"move", Shift, {X, Y}}); }
};

class MouseDispatch : public ControlTest {};

} // namespace

TEST_F(MouseDispatch, WindowlessChildGetsItsEventsWithTheShiftState)
{
    auto* Child = new TMouseRecorder(*Form, {50, 40, 150, 90});
    Form->Show();
    PumpControls();
    struct TCase {
        uint16_t Button;
        std::vector<uint16_t> Held;
        TPointerKind Kind;
        // The exact state expected at the press; the state at the release is derived from it.
        TShiftState Down;
    } Cases[] = {
        {VK_LBUTTON, {}, TPointerKind::Mouse, ssLeft},
        {VK_LBUTTON, {VK_SHIFT, VK_CONTROL}, TPointerKind::Mouse, ssLeft | ssShift | ssCtrl},
        {VK_RBUTTON, {VK_MENU}, TPointerKind::Mouse, ssRight | ssAlt},
        {VK_MBUTTON, {}, TPointerKind::Mouse, ssMiddle},
        {VK_LBUTTON, {}, TPointerKind::Pen, ssLeft | ssPen},
        {VK_LBUTTON, {}, TPointerKind::Touch, ssLeft | ssTouch},
        {VK_LBUTTON, {}, TPointerKind::PenWithButton, ssLeft | ssPen}, // the pen's button is no shift key
    };
    for (const TCase& C : Cases) {
        for (uint16_t K : C.Held)
            FeedKey(K, true);
        // Pumping before the clear lets whatever the key presses cause arrive first, so the log
        // then holds this case's click alone.
        PumpControls();
        Child->Seen.clear();
        Click(OnForm(60, 45), C.Button, C.Kind);
        for (uint16_t K : C.Held)
            FeedKey(K, false);
        PumpControls();
        // Stops the test here unless there is exactly one press, as the next line reads element 0.
        ASSERT_EQ(Child->Only("down").size(), 1u) << C.Button;
        EXPECT_EQ(Child->Only("down")[0], (TMouseSeen{"down", C.Down, {10, 5}})) << C.Button;
        // At the release the button is no longer down, so its bit is gone while keys and pointer
        // kind remain: ssLeft | ssShift | ssCtrl becomes ssShift | ssCtrl, and a pen keeps ssPen.
        EXPECT_EQ(Child->Only("up").at(0).Shift, C.Down & ~(ssLeft | ssRight | ssMiddle)) << C.Button;
        EXPECT_EQ(Child->Only("click").size(), C.Button == VK_LBUTTON ? 1u : 0u);
        HeadlessBackend()->AdvanceClock(1000); // no double clicks across cases
    }
    // Clicks beside the child are the form's.
    Child->Seen.clear();
    Click(OnForm(10, 10));
    EXPECT_TRUE(Child->Only("down").empty());
}

TEST_F(MouseDispatch, CaptureKeepsTheMouseWhileDraggedOutside)
{
    auto* Child = new TMouseRecorder(*Form, {50, 40, 150, 90});
    auto* Other = new TMouseRecorder(*Form, {200, 40, 250, 90});
    Form->Show();
    PumpControls();
    // A button feed takes no position, so this move decides where the press lands.
    FeedMouseMove(OnForm(60, 50));
    FeedMouseButton(VK_LBUTTON, true);
    PumpControls();
    // The press itself takes the capture, and the release below gives it up.
    EXPECT_EQ(GetCaptureControl(), Child);
    FeedMouseMove(OnForm(210, 50)); // over the other control
    FeedMouseMove(OnForm(400, 300)); // off the form altogether
    FeedMouseButton(VK_LBUTTON, false);
    PumpControls();
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_TRUE(Other->Only("down").empty());
    // The pointer crossed this control during the drag, but the captured moves went to the other
    // one.
    EXPECT_TRUE(Other->Only("move").empty());
    auto Moves = Child->Only("move");
    // Moves before the drag may be logged too, so the two drag positions are counted from the end.
    ASSERT_GE(Moves.size(), 2u);
    // Still measured from the capturing child's corner, even outside it: 210 - 50 = 160 and 50 -
    // 40 = 10, then 400 - 50 = 350 and 300 - 40 = 260.
    EXPECT_EQ(Moves[Moves.size() - 2].At, (TPoint{160, 10}));
    EXPECT_EQ(Moves.back().At, (TPoint{350, 260}));
    EXPECT_EQ(Child->Only("up").at(0).At, (TPoint{350, 260}));
    EXPECT_TRUE(Child->Only("click").empty()); // released outside
}

TEST_F(MouseDispatch, DoubleClickCarriesDoubleAndEnterLeaveFollowThePointer)
{
    auto* Child = new TMouseRecorder(*Form, {50, 40, 150, 90});
    Form->Show();
    PumpControls();
    Click(OnForm(60, 50));
    // Same place and no clock advance since the first click, so the two pair up.
    Click(OnForm(60, 50));
    auto Downs = Child->Only("down");
    ASSERT_EQ(Downs.size(), 2u);
    EXPECT_FALSE(Downs[0].Shift & ssDouble);
    // The second press still comes as an ordinary press, marked by the extra ssDouble bit.
    EXPECT_EQ(Downs[1].Shift, ssLeft | ssDouble);
    EXPECT_EQ(Child->Only("dblclick").size(), 1u);
    FeedMouseMove(OnForm(5, 5));
    PumpControls();
    std::vector<std::string> Hover;
    for (const TMouseSeen& S : Child->Seen)
        if (S.What == "enter" || S.What == "leave")
            Hover.push_back(S.What);
    // Two clicks on one spot make a single enter; the leave comes from the move to 5,5.
    EXPECT_EQ(Hover, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(MouseDispatch, WheelGoesToTheFocusAndUpItsParentsUntilTaken)
{
    auto* Panel = new TWinControl(Form);
    Panel->SetBounds(0, 0, 200, 100);
    Panel->SetParent(Form);
    auto* Inner = new TWinControl(Form);
    Inner->SetBounds(10, 10, 50, 50);
    Inner->SetParent(Panel);
    std::vector<std::string> Seen;
    // Handled is a reference: setting it ends the climb here, so the form's handler must not run.
    Panel->OnMouseWheel = [&](TObject&, TShiftState, int32_t Delta, TPoint, bool& Handled) {
        Seen.push_back("panel " + std::to_string(Delta));
        Handled = true;
    };
    Form->OnMouseWheel = [&](TObject&, TShiftState, int32_t, TPoint, bool&) { Seen.push_back("form"); };
    Form->Show();
    PumpControls();
    // The focused control has no wheel handler of its own, so the event passes on to its parent.
    Inner->SetFocus();
    PumpControls();
    FeedMouseMove(OnForm(20, 20));
    FeedMouseWheel(-120);
    PumpControls();
    EXPECT_EQ(Seen, (std::vector<std::string>{"panel -120"}));
    // FindDragTarget finds the deepest control under a screen point.
    EXPECT_EQ(FindDragTarget(OnForm(20, 20), false), Inner);
    // The panel ends at y = 100, so at 150,150 only the form is left.
    EXPECT_EQ(FindDragTarget(OnForm(150, 150), false), Form);
}

TEST_F(MouseDispatch, ARightClickAsksTheControlUnderItForItsContextMenu)
{
    auto* Child = new TMouseRecorder(*Form, {50, 40, 150, 90});
    std::vector<std::string> Seen;
    Child->OnContextPopup = [&](TObject&, TPoint At, bool& Handled) {
        Seen.push_back("child " + std::to_string(At.X) + "," + std::to_string(At.Y));
        Handled = true;
    };
    // Leaves Handled alone, but the child's handler sets it, so a right click on the child is not
    // passed on to the form.
    Form->OnContextPopup = [&](TObject&, TPoint At, bool&) {
        Seen.push_back("form " + std::to_string(At.X) + "," + std::to_string(At.Y));
    };
    Form->Show();
    PumpControls();
    Click(OnForm(60, 45), VK_RBUTTON, TPointerKind::Mouse);
    PumpControls();
    // Keeps the next right click from pairing with the last one.
    HeadlessBackend()->AdvanceClock(1000);
    Click(OnForm(20, 20), VK_RBUTTON, TPointerKind::Mouse);
    PumpControls();
    Click(OnForm(70, 50), VK_LBUTTON, TPointerKind::Mouse);
    PumpControls();
    // Each point is relative to the control asked: 60 - 50 = 10 and 45 - 40 = 5 for the child.
    EXPECT_EQ(Seen, (std::vector<std::string>{"child 10,5", "form 20,20"})) << "only the right button's release asks";
}

TEST_F(MouseDispatch, TheTopmostOfOverlappingChildrenGetsTheClick)
{
    auto* Lower = new TMouseRecorder(*Form, {50, 40, 150, 90});
    auto* Upper = new TMouseRecorder(*Form, {100, 40, 200, 90});
    Form->Show();
    PumpControls();
    // x = 120 lies in both children, which share columns 100 to 149. The one added later is on
    // top.
    Click(OnForm(120, 50));
    EXPECT_EQ(Upper->Only("click").size(), 1u);
    Lower->BringToFront();
    HeadlessBackend()->AdvanceClock(1000);
    Click(OnForm(120, 50));
    EXPECT_EQ(Lower->Only("click").size(), 1u);
    // The list of controls runs from back to front, so the front one has the last index, 1 of two,
    // and the back one index 0.
    EXPECT_EQ(Form->Controls(1), Lower);
    Lower->SendToBack();
    EXPECT_EQ(Form->Controls(0), Lower);
    // A control that answers no to the hit test lets the click through to what is below.
    class TGlass : public TMouseRecorder {
    public:
        using TMouseRecorder::TMouseRecorder;
        void WndProc(TMessage& Message) override
        {
            // A zero result means the point is not on this control. Everything else must reach the
            // base class, or the control would stop working as one.
            if (Message.Msg == CM_HITTEST)
                Message.Result = 0;
            else
                TMouseRecorder::WndProc(Message);
        }
    };
    // Added last and covering the whole area, it is in front of both others.
    auto* Glass = new TGlass(*Form, {0, 0, 300, 200});
    HeadlessBackend()->AdvanceClock(1000);
    Click(OnForm(120, 50));
    EXPECT_TRUE(Glass->Only("click").empty());
    // The first click of the test plus this one; the lower child was sent to the back, so this one
    // is on top again.
    EXPECT_EQ(Upper->Only("click").size(), 2u);
}

TEST_F(MouseDispatch, WindowedChildrenFollowTheirOrderAndScrollTogether)
{
    auto* Lower = new TWinControl(Form);
    Lower->SetBounds(10, 10, 100, 100);
    Lower->SetParent(Form);
    auto* Upper = new TWinControl(Form);
    Upper->SetBounds(50, 50, 100, 100);
    Upper->SetParent(Form);
    auto* Label = new TMouseRecorder(*Form, {200, 10, 240, 30});
    Form->Show();
    PumpControls();
    // Both windows cover 60,60, since the first spans 10 to 110 and the second 50 to 150.
    EXPECT_EQ(FindDragTarget(OnForm(60, 60), false), Upper);
    Lower->BringToFront();
    EXPECT_EQ(FindDragTarget(OnForm(60, 60), false), Lower);
    Lower->SendToBack();
    EXPECT_EQ(FindDragTarget(OnForm(60, 60), false), Upper);

    // Moves windowed and windowless children alike by the given offsets, so 10,10 becomes 5,30.
    Form->ScrollBy(-5, 20);
    EXPECT_EQ(Lower->BoundsRect(), (TRect{5, 30, 105, 130}));
    EXPECT_EQ(Label->BoundsRect(), (TRect{195, 30, 235, 50}));
    TRect Window;
    GetWindowRect(Upper->Handle(), Window);
    // The real window must have moved, not just the stored bounds. The child is now at 45,70 in
    // the form, whose client area starts at 100,100 on the screen.
    EXPECT_EQ(Window, (TRect{145, 170, 245, 270}));
}
