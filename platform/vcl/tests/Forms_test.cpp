/*
 * Checks how forms behave under an application object: modal loops, closing and freeing,
 * activation, window order and ownership, shortcuts, hints and error handling. Handlers write what
 * happened into a log or a local, and the test compares that with the expected order. Since
 * ShowModal does not return until the form ends, work meant for inside the loop is put in the
 * queue with QueueCall first. Where an effect travels by message, the test has to pump the queue
 * with ProcessMessages or HandleMessage before it looks. Results that must hold without pumping
 * are checked right after the call.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vcl/Application.h"
#include "platform/vcl/CommonDialog.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Synchronize.h"
#include "platform/vcl/tests/ControlFixture.h"
#include "platform/win/Focus.h"

using namespace vcltest;

namespace {

// The forms made here write into one shared Log, so the order of events between two forms can be
// compared as one list.
class Forms : public ApplicationTest {
protected:
    // A shown form of the application that logs its events under its name.
    TForm* NewForm(const std::string& Name, TRect Bounds = {100, 100, 400, 300})
    {
        // The application owns the form, so a test need not delete it, though it may do so
        // earlier.
        auto* Form = new TForm(App);
        Form->SetBoundsRect(Bounds);
        // Name is captured by value because the handlers run long after this call has returned.
        Form->OnShow = [this, Name](TObject&) { Log.push_back(Name + " show"); };
        Form->OnHide = [this, Name](TObject&) { Log.push_back(Name + " hide"); };
        Form->OnActivate = [this, Name](TObject&) { Log.push_back(Name + " activate"); };
        Form->OnDeactivate = [this, Name](TObject&) { Log.push_back(Name + " deactivate"); };
        Form->OnDestroy = [this, Name](TObject&) { Log.push_back(Name + " destroy"); };
        return Form;
    }
    std::vector<std::string> Log;
};

// For checks where the entry matters but its place in the log, or what else was logged, does not.
bool Has(const std::vector<std::string>& Log, const std::string& Entry)
{
    return std::find(Log.begin(), Log.end(), Entry) != Log.end();
}

// Three ways to end the same modal loop: setting the result gives that result, while closing the
// form, directly or by a posted WM_CLOSE, gives mrCancel.
TEST_F(Forms, AModalFormEndsByItsResultOrByClosingWithTheOtherFormsDisabled)
{
    struct TCase {
        const char* Name;
        std::function<void(TForm&)> End;
        TModalResult Expected;
    };
    const TCase Cases[] = {
        {"result", [](TForm& F) { F.ModalResult = mrOk; }, mrOk},
        {"close", [](TForm& F) { F.Close(); }, mrCancel},
        {"posted close", [](TForm& F) { PostMessage(F.Handle(), WM_CLOSE, 0, 0); }, mrCancel},
    };
    TForm* Main = App->CreateForm<TForm>();
    Main->Show();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TForm* Dialog = NewForm("dialog");
        // Both start at the opposite of what is expected, so the test fails if the queued call
        // does not run inside the loop.
        bool MainEnabledInside = true;
        int32_t LevelInside = 0;
        // Queued before ShowModal and run by its loop. The captured locals stay valid because
        // ShowModal returns before this round of the loop ends.
        QueueCall([&] {
            MainEnabledInside = IsWindowEnabled(Main->Handle());
            LevelInside = App->ModalLevel();
            EXPECT_TRUE(Dialog->Modal());
            C.End(*Dialog);
        });
        EXPECT_EQ(Dialog->ShowModal(), C.Expected);
        EXPECT_FALSE(MainEnabledInside);
        EXPECT_EQ(LevelInside, 1);
        EXPECT_TRUE(IsWindowEnabled(Main->Handle()));
        EXPECT_FALSE(Dialog->Visible());
        EXPECT_FALSE(Dialog->Modal());
        EXPECT_EQ(App->ModalLevel(), 0);
        // The main form must be enabled again by the time the dialog goes, or the activation could
        // not come back to it.
        EXPECT_EQ(GetActiveWindow(), Main->Handle());
        // Ending the modal loop merely hides the form, so it is deleted here to leave the next
        // case with the main form alone.
        delete Dialog;
    }
    EXPECT_THROW(Main->ShowModal(), EInvalidOperation); // already visible
}

// Two loops run one inside the other. The inner one leaves just its own form enabled, and its end
// gives back what it disabled itself: the outer form is usable again while the main form waits for
// the outer loop.
TEST_F(Forms, NestedModalFormsDisableEveryFormBelowThem)
{
    TForm* Main = App->CreateForm<TForm>();
    Main->Show();
    TForm* Outer = NewForm("outer");
    TForm* Inner = NewForm("inner", {150, 150, 350, 250});
    std::vector<bool> EnabledInInner;
    bool OuterEnabledAfterInner = false;
    QueueCall([&] {
        // Queued from inside the outer loop, so it waits until the inner ShowModal below starts to
        // take messages.
        QueueCall([&] {
            EnabledInInner = {IsWindowEnabled(Main->Handle()), IsWindowEnabled(Outer->Handle()),
                              IsWindowEnabled(Inner->Handle())};
            EXPECT_EQ(App->ModalLevel(), 2);
            Inner->ModalResult = mrYes;
        });
        EXPECT_EQ(Inner->ShowModal(), mrYes);
        OuterEnabledAfterInner = IsWindowEnabled(Outer->Handle());
        // Still disabled here, since the outer form is modal until its own result is set on the
        // next line.
        EXPECT_FALSE(IsWindowEnabled(Main->Handle()));
        Outer->ModalResult = mrNo;
    });
    EXPECT_EQ(Outer->ShowModal(), mrNo);
    EXPECT_EQ(EnabledInInner, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(OuterEnabledAfterInner);
    EXPECT_TRUE(IsWindowEnabled(Main->Handle()));
}

TEST_F(Forms, CloseQueryCanRefuseAndOnCloseChoosesWhatClosingDoes)
{
    TForm* Main = App->CreateForm<TForm>();
    Main->Show();
    TForm* Dialog = NewForm("dialog");
    int Asked = 0;
    // Refuses the first question and agrees from the second on: Asked becomes 1, and 1 > 1 is
    // false; then it becomes 2, and 2 > 1 is true.
    Dialog->OnCloseQuery = [&](TObject&, bool& CanClose) { CanClose = ++Asked > 1; };
    QueueCall([&] {
        Dialog->ModalResult = mrOk; // refused: the loop goes on with no result
        // Queued a second time so that the loop has a chance to act on mrOk first. By then the
        // refusal has put the result back to mrNone and left the form visible.
        QueueCall([&] {
            EXPECT_EQ(Dialog->ModalResult, mrNone);
            EXPECT_TRUE(Dialog->Visible());
            Dialog->ModalResult = mrAbort;
        });
    });
    EXPECT_EQ(Dialog->ShowModal(), mrAbort);
    EXPECT_EQ(Asked, 2);

    // Without a modal loop: refused, hidden, kept by caNone, minimised.
    Asked = 0;
    Dialog->Show();
    Dialog->Close();
    EXPECT_TRUE(Dialog->Visible());
    Dialog->Close();
    EXPECT_FALSE(Dialog->Visible());
    // Without the query, the closes that follow depend on the action that OnClose picks.
    Dialog->OnCloseQuery = nullptr;
    Dialog->Show();
    // With caNone the close was allowed but does nothing, so the form stays visible just as after
    // a refusal.
    Dialog->OnClose = [](TObject&, TCloseAction& Action) { Action = caNone; };
    Dialog->Close();
    EXPECT_TRUE(Dialog->Visible());
    Dialog->OnClose = [](TObject&, TCloseAction& Action) { Action = caMinimize; };
    Dialog->Close();
    EXPECT_EQ(Dialog->WindowState(), TWindowState::wsMinimized);
    EXPECT_TRUE(IsIconic(Dialog->Handle()));

    // Closing the main form ends the program.
    Main->Close();
    // The end of the program is looked for after the queue has been handled, not straight after
    // Close.
    App->ProcessMessages();
    EXPECT_TRUE(App->Terminated());
}

// Freeing is put off to a later message, because the code that handles the close still runs in a
// method of the form.
TEST_F(Forms, ReleaseAndCaFreeFreeTheFormAfterTheCurrentMessage)
{
    TForm* Main = App->CreateForm<TForm>();
    Main->Show();
    TForm* Tool = NewForm("tool");
    Tool->Show();
    Tool->OnClose = [&](TObject&, TCloseAction& Action) {
        Action = caFree;
        Log.push_back("tool close");
    };
    Log.clear();
    PostMessage(Tool->Handle(), WM_CLOSE, 0, 0);
    TMsg Msg;
    // Taking out just the WM_CLOSE and dispatching it by hand stops right after that one message.
    // ProcessMessages would go on and free the form before it could be looked at.
    ASSERT_TRUE(PeekMessage(Msg, Tool->Handle(), WM_CLOSE, WM_CLOSE, PM_REMOVE));
    DispatchMessage(Msg);
    // Still whole after the message that closed it: it may be in use up the stack.
    EXPECT_EQ(Log, (std::vector<std::string>{"tool close"}));
    // Both the main form and the closed tool form are still counted; after the pump below one is
    // left.
    EXPECT_EQ(Screen->FormCount(), 2);
    App->ProcessMessages();
    EXPECT_TRUE(Has(Log, "tool destroy"));
    EXPECT_EQ(Screen->FormCount(), 1);
    // The freed form has also left its owner, which now holds the main form alone.
    EXPECT_EQ(App->ComponentCount(), 1);

    // A modal form freed by its OnClose hands back its result first.
    TForm* Dialog = NewForm("dialog");
    Dialog->OnClose = [](TObject&, TCloseAction& Action) { Action = caFree; };
    QueueCall([&] { Dialog->ModalResult = mrRetry; });
    Log.clear();
    EXPECT_EQ(Dialog->ShowModal(), mrRetry);
    // ShowModal has to read the result out of the form before the form goes, so the destroy entry
    // may appear only after the queue is handled.
    EXPECT_FALSE(Has(Log, "dialog destroy"));
    App->ProcessMessages();
    EXPECT_TRUE(Has(Log, "dialog destroy"));
}

// The new form logs its show first, then the old one is told that it lost the activation, and the
// new one is told last.
TEST_F(Forms, ActivationTellsTheFormsAndTheScreen)
{
    TForm* First = NewForm("first");
    TForm* Second = NewForm("second", {200, 200, 500, 400});
    First->Show();
    App->ProcessMessages();
    EXPECT_TRUE(First->Active());
    EXPECT_EQ(Screen->ActiveForm(), First);
    Log.clear();
    Second->Show();
    App->ProcessMessages();
    EXPECT_EQ(Log, (std::vector<std::string>{"second show", "first deactivate", "second activate"}));
    EXPECT_FALSE(First->Active());
    EXPECT_EQ(Screen->ActiveForm(), Second);

    Log.clear();
    SetActiveWindow(First->Handle());
    // Checked without pumping: SetActiveWindow tells both forms before it returns.
    EXPECT_EQ(Log, (std::vector<std::string>{"second deactivate", "first activate"}));
    // The second form is no longer the active one here, so hiding it leaves its hide event as the
    // last entry.
    Second->Hide();
    EXPECT_EQ(Log.back(), "second hide");
}

// The program counts as active from the time its first form is activated until another program
// takes over. Turning back to a form's window makes it active again, so the handlers see activate,
// deactivate, activate.
TEST_F(Forms, TheProgramsActivationFollowsActivateApp)
{
    std::vector<std::string> AppLog;
    App->OnActivate = [&](TObject&) { AppLog.push_back("activate"); };
    App->OnDeactivate = [&](TObject&) { AppLog.push_back("deactivate"); };
    EXPECT_FALSE(App->Active());
    TForm* Main = App->CreateForm<TForm>();
    Main->Show();
    App->ProcessMessages();
    EXPECT_TRUE(App->Active());
    FeedOtherProgramActivated();
    App->ProcessMessages();
    EXPECT_FALSE(App->Active());
    // Losing the activation to another program also takes it from the form, not just from the
    // application object.
    EXPECT_FALSE(Main->Active());
    SetActiveWindow(Main->Handle());
    EXPECT_TRUE(App->Active());
    EXPECT_EQ(AppLog, (std::vector<std::string>{"activate", "deactivate", "activate"}));
}

TEST_F(Forms, AStayOnTopFormStaysAboveFormsActivatedAfterIt)
{
    // Walks the top-level windows from the top of the order down. The first of the two it meets is
    // the higher one, and if it meets neither the answer is false.
    auto Above = [](HWND A, HWND B) {
        for (HWND W = GetTopWindow(nullptr); W; W = GetWindow(W, GW_HWNDNEXT))
            if (W == A || W == B)
                return W == A;
        return false;
    };
    TForm* Palette = NewForm("palette");
    Palette->SetFormStyle(TFormStyle::fsStayOnTop);
    TForm* Editor = NewForm("editor");
    Palette->Show();
    Editor->Show();
    // Activating a window normally raises it, which is what the palette has to withstand here.
    SetActiveWindow(Editor->Handle());
    EXPECT_TRUE(Above(Palette->Handle(), Editor->Handle()));
    EXPECT_TRUE(GetWindowLongPtr(Palette->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);

    // Minimising the program makes it normal for a while.
    App->NormalizeTopMosts();
    // Raising the editor gets it above the palette only while the palette has lost its topmost
    // state. RestoreTopMosts must then bring the palette back up without any further call on it.
    Editor->BringToFront();
    EXPECT_TRUE(Above(Editor->Handle(), Palette->Handle()));
    App->RestoreTopMosts();
    EXPECT_TRUE(Above(Palette->Handle(), Editor->Handle()));

    // Changing the style on a form that already has a window must reach that window too, or the
    // editor could not pass it.
    Palette->SetFormStyle(TFormStyle::fsNormal);
    Editor->BringToFront();
    EXPECT_TRUE(Above(Editor->Handle(), Palette->Handle()));
}

TEST_F(Forms, OwnedWindowsFollowThePopupMode)
{
    TForm* Main = App->CreateForm<TForm>();
    Main->Show();
    TForm* Plain = NewForm("plain");
    // Makes the window without showing the form, which is enough to ask for its owner window.
    Plain->HandleNeeded();
    EXPECT_EQ(GetWindow(Plain->Handle(), GW_OWNER), App->Handle());
    EXPECT_EQ(GetWindow(Main->Handle(), GW_OWNER), App->Handle());
    auto* Child = new TForm(Main);
    // Main is both the component owner of this form and the form on show, and with pmAuto its
    // window becomes the owner. Forms with the mode left alone, as above, hang on the
    // application's own window.
    Child->PopupMode = TPopupMode::pmAuto;
    Child->HandleNeeded();
    EXPECT_EQ(GetWindow(Child->Handle(), GW_OWNER), Main->Handle());
    auto* Explicit = new TForm(App);
    Explicit->PopupMode = TPopupMode::pmExplicit;
    // Plain becomes the owner window although the application is the component owner: the two
    // kinds of ownership are separate.
    Explicit->PopupParent = Plain;
    Explicit->HandleNeeded();
    EXPECT_EQ(GetWindow(Explicit->Handle(), GW_OWNER), Plain->Handle());
}

// A key goes down a chain and stops at the first taker: the form's OnShortCut, then the menu
// items, then the control with the focus.
TEST_F(Forms, ShortcutsTryOnShortCutThenTheMenusBeforeTheFocusedControl)
{
    std::vector<std::string> Seen;
    TForm* Form = NewForm("form");
    auto* Menu = new TMainMenu(Form);
    for (uint16_t Key : {uint16_t('S'), uint16_t('Q')}) {
        auto* Item = new TMenuItem(Form);
        // No modifier, so a plain press of S or Q is the shortcut and no shift state has to be
        // fed.
        Item->ShortCut = ShortCut(Key, 0);
        Item->OnClick = [&Seen, Key](TObject&) { Seen.push_back("menu " + std::to_string(Key)); };
        Menu->Items().Add(Item);
    }
    auto* Edit = new TWinControl(Form);
    Edit->SetBounds(10, 10, 100, 20);
    Edit->SetTabStop(true);
    Edit->SetParent(Form);
    Edit->OnKeyDown = [&](TObject&, uint16_t& Key, TShiftState) { Seen.push_back("edit " + std::to_string(Key)); };
    Form->OnShortCut = [&](TWMKey& Key, bool& Handled) {
        Seen.push_back("form " + std::to_string(Key.CharCode));
        // Q has a menu item as well, so its missing menu entry in the expected log shows that
        // Handled stops the search.
        Handled = Key.CharCode == 'Q';
    };
    Form->Show();
    Edit->SetFocus();
    PumpControls();
    for (uint16_t K : {uint16_t('S'), uint16_t('Q'), uint16_t('A')}) {
        FeedKey(K, true);
        FeedKey(K, false);
        PumpControls();
    }
    // S (83) passes the form and is taken by its menu item, Q (81) ends at the form, and A (65)
    // has no item and so reaches the edit.
    EXPECT_EQ(Seen, (std::vector<std::string>{"form 83", "menu 83", "form 81", "form 65", "edit 65"}));
}

TEST_F(Forms, WindowStateAndPositionApplyWhenShown)
{
    TForm* Form = NewForm("form", {0, 0, 400, 200});
    Form->Position = TPosition::poScreenCenter;
    Form->Show();
    const TRect Work = Screen->WorkAreaRect();
    // The bounds given above put the form at 0, 0, so it is the position setting that moves it;
    // the width of 400 and height of 200 are kept.
    EXPECT_EQ(Form->Left(), (Work.Right - Work.Left - 400) / 2);
    EXPECT_EQ(Form->Top(), (Work.Bottom - Work.Top - 200) / 2);
    Form->SetWindowState(TWindowState::wsMaximized);
    EXPECT_TRUE(IsZoomed(Form->Handle()));
    // Goes past the form's own methods, so WindowState has to follow what happens to the window.
    ShowWindow(Form->Handle(), SW_RESTORE); // the user restores it
    EXPECT_EQ(Form->WindowState(), TWindowState::wsNormal);
    Form->Hide();
    // Set while the form is hidden: the state has to be kept and applied by the next Show.
    Form->SetWindowState(TWindowState::wsMinimized);
    Form->Show();
    EXPECT_TRUE(IsIconic(Form->Handle()));
}

// A form whose window was made on the desktop sits in the window it is put into, and back.
TEST_F(Forms, AFormMadeOnTheDesktopMovesIntoItsNewParentsWindow)
{
    TForm* Host = NewForm("host");
    Host->Show();
    TForm* Inner = NewForm("inner", {10, 10, 110, 60});
    Inner->HandleNeeded();
    // A window that is its own root is a top-level one. The rest of the test means nothing unless
    // it starts that way, hence the assertion.
    ASSERT_EQ(GetAncestorRoot(Inner->Handle()), Inner->Handle());
    Inner->SetParent(Host);
    Inner->Show();
    EXPECT_EQ(GetAncestorRoot(Inner->Handle()), Host->Handle());
    // The way back: without a parent the window must become top-level again, and it has to stay
    // visible through the move.
    Inner->SetParent(nullptr);
    EXPECT_EQ(GetAncestorRoot(Inner->Handle()), Inner->Handle());
    EXPECT_TRUE(IsWindowVisible(Inner->Handle()));
}

TEST_F(Forms, BorderStylesFrameTheClientArea)
{
    TForm* Form = NewForm("form", {0, 0, 400, 300});
    Form->Show();
    // Measured instead of written down, because the frame's height depends on the system. The full
    // 300 without a border and this same value afterwards are what the test holds on to.
    const int32_t Framed = Form->ClientHeight();
    EXPECT_LT(Framed, 300);
    Form->SetBorderStyle(TFormBorderStyle::bsNone);
    EXPECT_EQ(Form->ClientHeight(), 300);
    // The style changes while the form is on show, and whatever is done to its window must leave
    // it visible.
    EXPECT_TRUE(IsWindowVisible(Form->Handle()));
    Form->SetBorderStyle(TFormBorderStyle::bsSizeable);
    EXPECT_EQ(Form->ClientHeight(), Framed);
}

TEST_F(Forms, ACommonDialogRunsWithTheOtherWindowsDisabled)
{
    // A dialog without any window of its own. It notes the state of the program from inside the
    // task-modal call, and its Execute answers whatever the callback returns.
    class TProbeDialog : public TCommonDialog {
    public:
        using TCommonDialog::TCommonDialog;
        using TCommonDialog::Execute;
        bool Execute(HWND ParentWnd) override
        {
            Over = ParentWnd;
            return TaskModalDialog([this] {
                MainEnabled = IsWindowEnabled(Application->MainForm()->Handle());
                Level = Application->ModalLevel();
                return true;
            });
        }
        HWND Over = nullptr;
        // Starts as true, and Level at 0, so that a callback that does not run fails the checks.
        bool MainEnabled = true;
        int32_t Level = 0;
    } Dialog(nullptr);
    TForm* Main = App->CreateForm<TForm>();
    Main->Show();
    EXPECT_TRUE(Dialog.Execute());
    // The call without arguments has to find the parent window itself, and it picks the main
    // form's.
    EXPECT_EQ(Dialog.Over, Main->Handle());
    EXPECT_FALSE(Dialog.MainEnabled);
    EXPECT_EQ(Dialog.Level, 1);
    EXPECT_TRUE(IsWindowEnabled(Main->Handle()));
    EXPECT_EQ(App->ModalLevel(), 0);
    EXPECT_EQ(Dialog.Handle(), nullptr);
}

TEST_F(Forms, HintsSplitAtTheFirstBar)
{
    // Later bars are left alone: the long hint keeps "|now". A hint without a bar serves as both
    // the short and the long one.
    EXPECT_EQ(GetShortHint(u"Save|Saves the project|now"), u"Save");
    EXPECT_EQ(GetLongHint(u"Save|Saves the project|now"), u"Saves the project|now");
    EXPECT_EQ(GetShortHint(u"Save"), u"Save");
    EXPECT_EQ(GetLongHint(u"Save"), u"Save");
    int Told = 0;
    App->OnHint = [&](TObject&) { ++Told; };
    App->SetHint(u"a");
    App->SetHint(u"a");
    // Setting the same text a second time is no change and is not told.
    EXPECT_EQ(Told, 1);

    // A direct hint is told at once with its control, and the kept hint comes back after.
    TForm* Form = NewForm("form");
    std::u16string Seen;
    App->OnHint = [&](TObject&) {
        ++Told;
        Seen = App->Hint();
        EXPECT_EQ(App->HintControl(), Form);
    };
    App->DirectHint(*Form, u"now");
    // One more call than before, so putting back the kept hint "a" after the direct one is not
    // told.
    EXPECT_EQ(Told, 2);
    EXPECT_EQ(Seen, u"now");
    EXPECT_EQ(App->Hint(), u"a");
    EXPECT_EQ(App->HintControl(), nullptr);
}

TEST_F(Forms, IdleRunsOnAnEmptyQueueAndMessagesPassOnMessageFirst)
{
    TForm* Form = NewForm("form");
    Form->Show();
    // Empties the queue of what showing the form posted, so that HandleMessage below finds nothing
    // and turns to the idle handler.
    App->ProcessMessages();
    int Idles = 0;
    App->OnIdle = [&](TObject&, bool& Done) {
        ++Idles;
        Done = false; // no wait
    };
    App->HandleMessage();
    EXPECT_EQ(Idles, 1);
    std::vector<UINT> Taken;
    App->OnMessage = [&](TMsg& Msg, bool& Handled) {
        Taken.push_back(Msg.message);
        // Takes WM_CLOSE away before it is dispatched; the window does not see it and the form
        // does not close.
        Handled = Msg.message == WM_CLOSE;
    };
    PostMessage(Form->Handle(), WM_CLOSE, 0, 0); // taken by OnMessage: the form stays
    App->HandleMessage();
    EXPECT_EQ(Taken, (std::vector<UINT>{WM_CLOSE}));
    EXPECT_TRUE(Form->Visible());
    EXPECT_FALSE(App->HelpContext(12)); // no help viewer
    // The answer of HelpContext is the handler's return value, and the context number arrives as
    // Data.
    App->OnHelp = [](uint16_t, intptr_t Data, bool&) { return Data == 12; };
    EXPECT_TRUE(App->HelpContext(12));
}

TEST_F(Forms, AnErrorInAHandlerIsShownOnceAndTheLoopGoesOn)
{
    std::vector<std::u16string> Boxes;
    // Replaces the error box with a recorder, so that no box waits for a user. It refers to a
    // local of this test and is therefore cleared at the end.
    ShowErrorBox = [&](const std::u16string&, const std::u16string& Text) { Boxes.push_back(Text); };
    TForm* Main = App->CreateForm<TForm>();
    Main->Show();
    // Kept in a variable so that the same OnCloseQuery can throw another kind of exception later
    // on.
    std::function<void()> Fail = [] { throw Exception(u"The disk is full"); };
    Main->OnCloseQuery = [&](TObject&, bool&) { Fail(); };

    // Two messages are posted so that two separate HandleMessage calls can each meet an error. The
    // second box proves that the first error did not stop the handling.
    PostMessage(Main->Handle(), WM_CLOSE, 0, 0);
    PostMessage(Main->Handle(), WM_CLOSE, 0, 0);
    App->HandleMessage();
    EXPECT_EQ(Boxes, (std::vector<std::u16string>{u"The disk is full"}));
    App->HandleMessage(); // the next message is handled too
    EXPECT_EQ(Boxes.size(), 2u);
    // The exception left the close query before the close was decided, so the form is still there.
    EXPECT_TRUE(Main->Visible());

    // Inside a modal loop the same, and the loop keeps its form.
    Boxes.clear();
    // A standard exception this time; its narrow text has to arrive in the box as UTF-16.
    Fail = [] { throw std::runtime_error("No such pattern"); };
    TForm* Dialog = NewForm("dialog");
    QueueCall([&] {
        PostMessage(Main->Handle(), WM_CLOSE, 0, 0);
        // Queued behind the WM_CLOSE, so the error has already happened inside the loop when the
        // dialog is checked.
        QueueCall([&] {
            EXPECT_TRUE(Dialog->Visible());
            Dialog->ModalResult = mrIgnore;
        });
    });
    EXPECT_EQ(Dialog->ShowModal(), mrIgnore);
    EXPECT_EQ(Boxes, (std::vector<std::u16string>{u"No such pattern"}));

    // OnException takes it first.
    std::vector<std::string> Taken;
    App->OnException = [&](TObject& Sender, const std::exception& E) {
        EXPECT_EQ(&Sender, App);
        Taken.push_back(E.what());
    };
    PostMessage(Main->Handle(), WM_CLOSE, 0, 0);
    App->HandleMessage();
    EXPECT_EQ(Taken, (std::vector<std::string>{"No such pattern"}));
    // Still the one box from the modal part: an error that OnException takes is not shown as well.
    EXPECT_EQ(Boxes.size(), 1u);
    ShowErrorBox = nullptr;
}

} // namespace
