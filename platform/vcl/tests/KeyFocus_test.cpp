/*
 * Checks how keys and the focus move through a form's tree of controls, and how changes to a
 * parent reach its children. Keys are fed as input and pumped through the queue, and recording
 * controls log what gets as far as them; a key missing from the log was taken earlier on. The
 * tests show the form, set the focus and pump before clearing the logs, so that the start-up
 * events do not mix with the ones under test. Two further tests cover scaling the tree and freeing
 * a control that others still refer to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/tests/ControlFixture.h"
#include "platform/win/Focus.h"
#include "platform/win/Keyboard.h"

using namespace vcltest;

namespace {

// A windowed control that logs its keys, focus turns and the notifications it handles.
class TKeyRecorder : public TWinControl {
public:
    TKeyRecorder(TWinControl& Parent, std::vector<std::string>& ALog, std::string ALabel, TRect Bounds)
        : TWinControl(Parent.Owner() ? Parent.Owner() : &Parent), Log(ALog), Label(std::move(ALabel))
    {
        SetBoundsRect(Bounds);
        SetTabStop(true);
        SetParent(&Parent);
        OnKeyDown = [this](TObject&, uint16_t& Key, TShiftState) { Log.push_back(Label + " down " + std::to_string(Key)); };
        OnKeyPress = [this](TObject&, char16_t& Key) { Log.push_back(Label + " press " + char(Key)); };
        OnEnter = [this](TObject&) { Log.push_back(Label + " enter"); };
        OnExit = [this](TObject&) { Log.push_back(Label + " exit"); };
    }
    void WndProc(TMessage& Message) override
    {
        // Noted before the base class handles the message, so a parent's entry is in place before
        // any messages that the handling brings about.
        if (Message.Msg == CM_VISIBLECHANGED || Message.Msg == CM_ENABLEDCHANGED || Message.Msg == CM_SHOWINGCHANGED)
            Notified.push_back(Message.Msg);
        TWinControl::WndProc(Message);
    }
    // Handed out by DialogCodes. At 0 the control claims no special keys, and Tab is left to move
    // the focus.
    LRESULT WantedKeys = 0;
    std::vector<UINT> Notified;

protected:
    LRESULT DialogCodes() override { return WantedKeys; }

private:
    std::vector<std::string>& Log;
    std::string Label;
};

class KeyFocus : public ControlTest {
protected:
    std::vector<std::string> Log;
};

} // namespace

TEST_F(KeyFocus, KeyPreviewRunsFirstAndAKeyItTakesGoesNoFurther)
{
    auto* Edit = new TKeyRecorder(*Form, Log, "edit", {10, 10, 100, 30});
    Form->KeyPreview = true;
    Form->OnKeyDown = [&](TObject&, uint16_t& Key, TShiftState) {
        Log.push_back("form down " + std::to_string(Key));
        // Setting Key to 0 takes the key. B then gives neither a key down nor a key press in the
        // edit, while A passes through both.
        if (Key == 'B')
            Key = 0;
    };
    Form->OnKeyPress = [&](TObject&, char16_t& Key) {
        if (Key == u'b')
            Key = 0;
    };
    Form->Show();
    Edit->SetFocus();
    PumpControls();
    ASSERT_TRUE(Edit->Focused());
    Log.clear();
    Key('A');
    Key('B');
    EXPECT_EQ(Log, (std::vector<std::string>{"form down 65", "edit down 65", "edit press a", "form down 66"}));

    // Without the preview the form takes nothing.
    Form->KeyPreview = false;
    Log.clear();
    Key('B');
    EXPECT_EQ(Log, (std::vector<std::string>{"edit down 66", "edit press b"}));
}

TEST_F(KeyFocus, TabMovesThroughTheTabOrderUnlessTheControlWantsIt)
{
    auto* First = new TKeyRecorder(*Form, Log, "first", {10, 10, 100, 30});
    auto* Panel = new TWinControl(Form);
    Panel->SetBounds(0, 50, 300, 100);
    Panel->SetParent(Form);
    auto* Third = new TKeyRecorder(*Panel, Log, "third", {10, 10, 100, 30});
    auto* Second = new TKeyRecorder(*Form, Log, "second", {110, 10, 200, 30});
    auto* Skipped = new TKeyRecorder(*Form, Log, "skipped", {210, 10, 290, 30});
    // Second was made after the panel and would come after it; this moves it forward to the place
    // behind first.
    Second->SetTabOrder(1); // first, second, then the panel with third inside
    Skipped->SetTabStop(false);
    Form->Show();
    First->SetFocus();
    PumpControls();
    std::vector<TWinControl*> Order;
    Form->GetTabOrderList(Order);
    // The list holds windowed controls with a parent ahead of its children. Panel and Skipped are
    // in it although Tab does not stop at them, so the tab stop is looked at when moving, not when
    // listing.
    EXPECT_EQ(Order, (std::vector<TWinControl*>{First, Second, Panel, Third, Skipped}));

    Log.clear();
    Key(VK_TAB);
    EXPECT_TRUE(Second->Focused());
    Key(VK_TAB);
    EXPECT_TRUE(Third->Focused()); // the panel has no tab stop: passed over
    Key(VK_TAB);
    EXPECT_TRUE(First->Focused()); // round again
    // Shift has to be down while Tab is handled to go backwards. It is a key of its own, which is
    // why "first down 16" is in the log, while Tab itself appears nowhere.
    FeedKey(VK_SHIFT, true);
    Key(VK_TAB);
    FeedKey(VK_SHIFT, false);
    PumpControls();
    EXPECT_TRUE(Third->Focused());
    EXPECT_EQ(Form->ActiveControl(), Third);
    EXPECT_EQ(Log, (std::vector<std::string>{"first exit", "second enter", "second exit", "third enter", "third exit",
                                             "first enter", "first down 16", "first exit", "third enter"}));

    // A control that takes Tab itself gets it as a key.
    Third->WantedKeys = DLGC_WANTTAB;
    Log.clear();
    Key(VK_TAB);
    EXPECT_TRUE(Third->Focused());
    EXPECT_EQ(Log, (std::vector<std::string>{"third down 9", "third press \t"}));

    // Hidden or disabled controls are passed over.
    First->SetEnabled(false);
    Second->SetVisible(false);
    EXPECT_FALSE(First->CanFocus());
    // First is disabled, Second hidden, and Skipped has no tab stop, so there is nowhere to go
    // from Third.
    EXPECT_EQ(Form->FindNextControl(Third, true, true, false), nullptr);
    EXPECT_THROW(First->SetFocus(), EInvalidOperation);
}

TEST_F(KeyFocus, VisibleAndEnabledChangesReachTheChildren)
{
    auto* Panel = new TKeyRecorder(*Form, Log, "panel", {0, 0, 200, 100});
    auto* Inner = new TKeyRecorder(*Panel, Log, "inner", {10, 10, 50, 50});
    Form->Show();
    PumpControls();
    EXPECT_TRUE(Inner->Showing());
    ASSERT_TRUE(IsWindowVisible(Inner->Handle()));
    // Showing the form sends notifications of its own, so both lists start empty here.
    Panel->Notified.clear();
    Inner->Notified.clear();

    Panel->SetVisible(false);
    EXPECT_EQ(Panel->Notified, (std::vector<UINT>{CM_VISIBLECHANGED, CM_SHOWINGCHANGED}));
    // The child's own Visible flag did not change, so it hears only that it no longer shows.
    EXPECT_EQ(Inner->Notified, (std::vector<UINT>{CM_SHOWINGCHANGED}));
    EXPECT_FALSE(Inner->Showing());
    EXPECT_FALSE(IsWindowVisible(Inner->Handle()));
    EXPECT_TRUE(Inner->Visible());
    Panel->SetVisible(true);
    EXPECT_TRUE(Inner->Showing());

    Inner->Notified.clear();
    Inner->SetEnabled(false);
    EXPECT_EQ(Inner->Notified, (std::vector<UINT>{CM_ENABLEDCHANGED}));
    EXPECT_FALSE(IsWindowEnabled(Inner->Handle()));
    // Enabled again so that the parent alone is the reason for the refusal below.
    Inner->SetEnabled(true);
    Panel->SetEnabled(false);
    EXPECT_FALSE(Inner->CanFocus()); // a disabled parent keeps the focus out
}

// Scales by 3 / 2. Edges are scaled rather than sizes, halves go to the even number, and alignment
// has the last word on an aligned control.
TEST_F(KeyFocus, ChangeScaleScalesTheTreeAndKeepsItAligned)
{
    TFont Big;
    Big.Height = -12;
    Form->SetFont(Big);
    auto* Bar = new TWinControl(Form);
    Bar->SetBounds(0, 0, 10, 20);
    Bar->SetParent(Form);
    Bar->SetAlign(alTop);
    auto* Button = new TControl(Form);
    Button->SetBounds(10, 30, 60, 21);
    Button->Margins().SetBounds(2, 2, 2, 2);
    Button->SetParent(Bar);
    TFont Own;
    Own.Height = -10;
    auto* Label = new TControl(Form);
    Label->SetBounds(7, 40, 30, 13);
    Label->SetFont(Own);
    Label->SetParent(Form);
    Form->ChangeScale(3, 2);
    EXPECT_EQ(Form->BoundsRect(), (TRect{150, 150, 600, 450}));
    // Scaling alone would make the bar 15 wide; alTop then stretches it over the form's new width,
    // 600 - 150 = 450.
    EXPECT_EQ(Bar->BoundsRect(), (TRect{0, 0, 450, 30})); // scaled, then aligned across
    EXPECT_EQ(Button->BoundsRect(), (TRect{15, 45, 105, 76})); // 76.5 to the even 76
    EXPECT_EQ(Button->Margins().Left(), 3);
    EXPECT_EQ(Form->Font().Height, -18);
    EXPECT_EQ(Button->Font().Height, -18); // follows its parent's font
    // Label has a font of its own, so it is scaled from its own height, -10 to -15, and does not
    // take the form's -18.
    EXPECT_EQ(Label->Font().Height, -15);
    EXPECT_EQ(Label->BoundsRect(), (TRect{10, 60, 56, 80})); // edges scaled: 7..37 to 10.5..55.5, 40..53 to 60..79.5
}

TEST_F(KeyFocus, ChildKeyLetsTheFormTakeAKeyBeforeTheControl)
{
    class TEscapeForm : public TCustomFormBase {
    public:
        using TCustomFormBase::TCustomFormBase;
        std::vector<TControl*> Reporters;
        void WndProc(TMessage& Message) override
        {
            // Answering 1 without calling the base class marks the key as taken. LParam carries
            // the control that would have received it, which the test compares with the edit.
            if (Message.Msg == CM_CHILDKEY && Message.WParam == VK_ESCAPE) {
                Reporters.push_back(reinterpret_cast<TControl*>(Message.LParam));
                Message.Result = 1;
                return;
            }
            TCustomFormBase::WndProc(Message);
        }
    };
    // Made without an owner, so the test deletes it; the edit has this form as its owner and goes
    // with it.
    auto* Escaping = new TEscapeForm(nullptr);
    Escaping->SetBounds(100, 100, 300, 200);
    auto* Edit = new TKeyRecorder(*Escaping, Log, "edit", {10, 10, 100, 30});
    Escaping->Show();
    Edit->SetFocus();
    PumpControls();
    Log.clear();
    Key(VK_ESCAPE);
    Key('A');
    EXPECT_EQ(Escaping->Reporters, (std::vector<TControl*>{Edit}));
    EXPECT_EQ(Log, (std::vector<std::string>{"edit down 65", "edit press a"}));
    delete Escaping;
}

TEST_F(KeyFocus, FreeingAControlClearsItFromTheFormAndFromItsHolders)
{
    auto* Edit = new TKeyRecorder(*Form, Log, "edit", {10, 10, 100, 30});
    // Has no owner, so the test can free it by itself while the label still refers to it.
    auto* Menu = new TComponent(nullptr);
    auto* Label = new TControl(Form);
    Label->SetParent(Form);
    Label->SetPopupMenu(Menu);
    Form->Show();
    Edit->SetFocus();
    PumpControls();
    EXPECT_EQ(Form->ActiveControl(), Edit);
    delete Edit;
    EXPECT_EQ(Form->ActiveControl(), nullptr);
    // The label is the one child left, so the freed edit has also gone from the form's list of
    // controls.
    EXPECT_EQ(Form->ControlCount(), 1);
    Key('A'); // nothing left to reach
    delete Menu;
    EXPECT_EQ(Label->PopupMenu(), nullptr);
}

TEST_F(KeyFocus, TheKeyDataIsRecordedBeforeKeyDownAndKeyUp)
{
    auto* Edit = new TKeyRecorder(*Form, Log, "edit", {10, 10, 100, 30});
    std::vector<bool> WasDown;
    // Bit 30 of the key data tells whether the key was already down. It is clear for the first
    // press and set for the repeat and the release, hence false, true, true.
    Edit->OnKeyDown = [&](TObject&, uint16_t&, TShiftState) { WasDown.push_back(LastKeyData & (LPARAM(1) << 30)); };
    Edit->OnKeyUp = [&](TObject&, uint16_t&, TShiftState) { WasDown.push_back(LastKeyData & (LPARAM(1) << 30)); };
    Form->Show();
    Edit->SetFocus();
    PumpControls();
    FeedKey('A', true);
    FeedKey('A', true); // held: the repeat
    FeedKey('A', false);
    PumpControls();
    EXPECT_EQ(WasDown, (std::vector<bool>{false, true, true}));
}
