// The global command entry in the started program: who is offered a command, and the actions.
#include "engine/mainwindow/GlobalCommands.h"

#include <functional>

#include "Units/base/GenericTransport.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/VectorForm.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/MainWindowOps.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mainwindow/tests/RecordingCommandLinks.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/StringList.h"

#include <gtest/gtest.h>

namespace main_form_test {
namespace {

// Both bits are needed for an action to run at once: without PME_System the command is refused,
// and without PME_System_Safe the save is skipped.
constexpr TPMEFlags Safe = PME_System | PME_System_Safe;

// A window that answers the commands it is offered as told, and keeps them.
class TCommandWindow : public TVectorForm {
public:
    using TVectorForm::TVectorForm;
    // Zero means not taken, so by default each offer is passed on. Tests swap the function while
    // the window lives to make it take commands.
    std::function<LRESULT(int32_t Command)> Answer = [](int32_t) { return LRESULT(0); };
    std::vector<std::pair<int32_t, int32_t>> Offered;

protected:
    void WndProc(TMessage& Message) override
    {
        // Returning before the inherited handler keeps Result as Answer gave it. Other messages go
        // on to the base class, so the window still shows and activates like a normal form.
        if (Message.Msg == WM_GlobalCommand) {
            Offered.emplace_back(int32_t(Message.WParam), int32_t(Message.LParam));
            Message.Result = Answer(int32_t(Message.WParam));
            return;
        }
        TVectorForm::WndProc(Message);
    }
};

// Members are built from the top down and destroyed in reverse, so the environment outlives the
// started program, and Main can bind to Start only because Start is declared above it.
struct TCommandsFixture : ::testing::Test {
    TStartEnvironment Env;
    TMainWindowStart Start;
    TRecordingCommandLinks Links;
    TTamborelMainForm& Main = Start.Main();
};

using GlobalCommands = TCommandsFixture;

TEST_F(GlobalCommands, RefusedWithoutTheSystemFlagAndSavedOnlyWhenReady)
{
    EXPECT_EQ(ExecuteGlobalCommand(10, 1, 0, GC_All), GC_NotAllowed);
    // PME_System_Safe doesn't stand in for PME_System: a command with the first but not the second
    // is still refused.
    EXPECT_EQ(ExecuteGlobalCommand(92, 1, PME_FromMIDI | PME_System_Safe, GC_All), GC_NotAllowed);
    // Command 10 starts playback when it is allowed, so a button that is still up shows that the
    // refusal had no side effect.
    EXPECT_FALSE(Main.StartBtn->Down());

    // A modal window open: the flags say not ready, and the save does not run.
    Application->ModalStarted();
    EXPECT_EQ(GetCommandFlags(), PME_System);
    // GC_Global tells who handled the command, not that its action ran. The same value comes back
    // for the skipped save and for the real one below, and only the recorded links tell them
    // apart.
    EXPECT_EQ(ExecuteGlobalCommand(92, 1, GetCommandFlags(), GC_All), GC_Global);
    Application->ModalFinished();
    EXPECT_EQ(GetCommandFlags(), Safe);
    EXPECT_TRUE(Links.Take().empty());

    EXPECT_EQ(ExecuteGlobalCommand(92, 1, Safe, GC_All), GC_Global);
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"Save", "SendControllerText Saved"}));
}

TEST_F(GlobalCommands, ControllerInputPostsTheSaveToTheMessageLoop)
{
    // Adding PME_FromMIDI to otherwise sufficient flags changes the result from GC_Global to
    // GC_Posted. The save is then recorded only after ProcessMessages.
    EXPECT_EQ(ExecuteGlobalCommand(93, 1, Safe | PME_FromMIDI, GC_All), GC_Posted);
    EXPECT_TRUE(Links.Take().empty()) << "nothing runs inside the MIDI processing";
    Application->ProcessMessages();
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"SaveNewVersion", "SendControllerText Saved"}));
}

TEST_F(GlobalCommands, TheFocusedWindowIsAskedFirstThenInItsOwnTerms)
{
    auto* Window = new TCommandWindow(Application);
    Window->Show();
    Screen->SetActiveForm(Window);
    ASSERT_EQ(GetFocusedForm(), Window);
    // This makes the window count as a plugin's, which decides both the scope bit that reaches it
    // and the result when it takes a command.
    Links.PluginWindow = Window;

    // It takes nothing: command 5 comes again as 7 with -1, and the global action runs.
    EXPECT_EQ(ExecuteGlobalCommand(5, 1, Safe, GC_All), GC_Global);
    EXPECT_EQ(Window->Offered, (std::vector<std::pair<int32_t, int32_t>>{{5, 1}, {7, -1}}));
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"JumpToMarker -1"}));

    // Each row holds the command, its value and the second offer expected. Commands with a fixed
    // meaning become a general one with a set value, as 32 with 1 becomes 30 with 0, while 0
    // passes its own value on: 0 with 3 becomes 7 with 3.
    const struct {
        int32_t Command, Value;
        std::pair<int32_t, int32_t> AskedAgain;
    } Again[] = {{6, 1, {7, 1}}, {0, 3, {7, 3}}, {21, 1, {22, -1}}, {31, 1, {30, 2}}, {32, 1, {30, 0}}, {34, 1, {33, 1}}};
    for (const auto& A : Again) {
        // Offers pile up over calls, so the list is emptied to keep index 1 the second offer of
        // this row.
        Window->Offered.clear();
        ExecuteGlobalCommand(A.Command, A.Value, Safe, GC_PluginWindow);
        ASSERT_EQ(Window->Offered.size(), 2u) << A.Command;
        EXPECT_EQ(Window->Offered[1], A.AskedAgain) << A.Command;
    }

    // It takes it: result 1 for a plugin window, 2 for another one, and no global action.
    Window->Answer = [](int32_t) { return LRESULT(1); };
    EXPECT_EQ(ExecuteGlobalCommand(5, 1, Safe, GC_All), GC_TakenByPlugin);
    // GC_OtherWindow doesn't cover a plugin window, so the window's answer of 1 isn't sought and
    // the global action runs.
    EXPECT_EQ(ExecuteGlobalCommand(5, 1, Safe, GC_OtherWindow | GC_GlobalAction), GC_Global)
        << "a plugin window is not asked without its scope bit";
    // The same window now counts as an ordinary one, so the same answer gives GC_TakenByWindow.
    Links.PluginWindow = nullptr;
    EXPECT_EQ(ExecuteGlobalCommand(5, 1, Safe, GC_All), GC_TakenByWindow);
    EXPECT_EQ(ExecuteGlobalCommandLocal(5, 1, Safe), GC_NotTaken);
    // Four calls were made since the last Take, and only the one that skipped the plugin window
    // ran the global action, hence a single entry.
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"JumpToMarker -1"}));
    // Another form is made active before the window is deleted, so the focus doesn't rest on a
    // destroyed form.
    Screen->SetActiveForm(&Main);
    delete Window;
}

TEST_F(GlobalCommands, TransportAndOptionCommandsPressTheirButtons)
{
    TSongState& Song = EngineObjects->Song();
    EXPECT_EQ(ExecuteGlobalCommand(10, 0, Safe, GC_All), GC_Global);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped) << "a release does nothing";
    ExecuteGlobalCommand(10, 1, Safe, GC_All);
    EXPECT_EQ(Song.PlayState, PlayState_Playing);
    ExecuteGlobalCommand(11, 1, Safe, GC_All);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped);

    const struct {
        int32_t Command;
        // Pointers to members let the table name the buttons without a form. They are applied to
        // Main inside the loop.
        TQuickBtn* TTamborelMainForm::*Button;
    } Toggles[] = {{12, &TTamborelMainForm::RecBtn},          {15, &TTamborelMainForm::PatBtn},
                   {110, &TTamborelMainForm::MetronomeBtn},   {112, &TTamborelMainForm::BlendRecordBtn},
                   {113, &TTamborelMainForm::LoopRecordBtn}};
    for (const auto& T : Toggles) {
        TQuickBtn& Button = *(Main.*T.Button);
        // The starting state is read rather than assumed. Two presses flip the button and flip it
        // back, so each row leaves the form as it found it.
        const bool Was = Button.Down();
        ExecuteGlobalCommand(T.Command, 1, Safe, GC_All);
        EXPECT_NE(Button.Down(), Was) << T.Command;
        ExecuteGlobalCommand(T.Command, 1, Safe, GC_All);
        EXPECT_EQ(Button.Down(), Was) << T.Command;
    }

    // Unlike the toggles, this command acts on both edges: a value of 1 sets the nudge to 1.02 and
    // a value of 0 takes it back to 1.0.
    EXPECT_EQ(ExecuteGlobalCommand(108, 1, Safe, GC_All), GC_Global);
    EXPECT_DOUBLE_EQ(Song.TempoNudge, 1.02);
    ExecuteGlobalCommand(108, 0, Safe, GC_All);
    EXPECT_DOUBLE_EQ(Song.TempoNudge, 1.0);
}

TEST_F(GlobalCommands, HeldRewindMovesUntilReleased)
{
    TVectorSlider& Slider = *Main.SongPosSlider;
    // The value tells a tap, 1, from a hold, 2, and only the hold starts a move. The direction
    // passed in comes back as the result either way.
    EXPECT_EQ(JogSongPos(-1, 1), -1) << "a tap does nothing";
    EXPECT_EQ(ExecuteGlobalCommand(13, 2, Safe, GC_All), GC_Global);
    EXPECT_EQ(Slider.CurrentAction(), waContinuousMove);
    ExecuteGlobalCommand(13, 0, Safe, GC_All);
    EXPECT_NE(Slider.CurrentAction(), waContinuousMove);

    // The lock is set first and then UpdateSongPosFree is called to bring the form in line with
    // it. The same pair at the end undoes it.
    Main.Ops->SetSongPosUnlocked(false);
    Main.Ops->UpdateSongPosFree();
    EXPECT_EQ(JogSongPos(1, 2), 1) << "a position the engine may not move stays";
    EXPECT_NE(Slider.CurrentAction(), waContinuousMove);
    Main.Ops->SetSongPosUnlocked(true);
    Main.Ops->UpdateSongPosFree();
}

TEST_F(GlobalCommands, SnapSelectionWrapsAndUnknownNumbersStillRunGlobally)
{
    TQuickCombo& Snap = *Main.SnapSelect;
    TStringList Items;
    for (const char16_t* Item : {u"Line", u"Cell", u"Beat", u"Bar"})
        Items.Add(Item);
    Snap.SetItems(Items);
    // With four items, -1 from index 0 wraps to 3, and 2 from there gives 5, which wraps to 1.
    const int32_t Count = Items.Count();
    Snap.SetItemIndex(0);
    ExecuteGlobalCommand(49, -1, Safe, GC_All);
    EXPECT_EQ(Snap.ItemIndex(), Count - 1);
    ExecuteGlobalCommand(49, 2, Safe, GC_All);
    EXPECT_EQ(Snap.ItemIndex(), 1);

    // An unknown number still returns GC_Global when the global scope is given, though nothing is
    // recorded. With only the popup menu's scope nobody takes it.
    EXPECT_EQ(ExecuteGlobalCommand(9999, 1, Safe, GC_GlobalAction), GC_Global);
    EXPECT_EQ(ExecuteGlobalCommand(9999, 1, Safe, GC_PopupMenu), GC_NotTaken);
    EXPECT_TRUE(Links.Take().empty());
}

} // namespace
} // namespace main_form_test
