// The main window's shortcut table with keys as the user types them.
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/WPControl.h"
#include "Units/gui/tests/PlainTestWindow.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/app/EngineNoteInput.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/StepSeqWindow.h"
#include "engine/app/Transport.h"
#include "engine/channels/TypedNotes.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/StepSeqFormLinks.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/GlobalCommandLinks.h"
#include "engine/mainwindow/MainWindowOps.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mainwindow/tests/RecordingCommandLinks.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/KeyChain.h"
#include "platform/vcl/StringList.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"

#include <gtest/gtest.h>

namespace main_form_test {
namespace {

constexpr uint16_t Numpad0 = 96, NumpadMultiply = 106;
constexpr uint8_t ScanCodeOfR = 19;

// Starts the main window and sends it keys through the input feed, as a keyboard would. Keys that
// the shortcut table does not consume end up in Passed, and commands meant for other windows are
// noted in Links, so a test can tell a key that was used from one that was let through.
struct TKeyboardFixture : ::testing::Test {
    TKeyboardFixture()
    {
        // Fed keys go to the window with the focus.
        SetFocus(Main.Handle());
        // What the table leaves to the window's own handlers, the modifiers aside.
        Main.OnKeyDown = [this](TObject&, uint16_t& Key, TShiftState) {
            if (Key != VK_SHIFT && Key != VK_CONTROL && Key != VK_MENU)
                Passed.push_back(Key);
        };
        // Releases are noted for numpad 0 alone, the key whose release has a meaning of its own.
        Main.OnKeyUp = [this](TObject&, uint16_t& Key, TShiftState) {
            if (Key == Numpad0)
                Passed.push_back(Key);
        };
    }
    // The handlers capture the fixture, and Passed is destroyed before the window is, so they have
    // to be removed first.
    ~TKeyboardFixture() override { Main.OnKeyDown = Main.OnKeyUp = nullptr; }

    // Pumps the messages before returning, so the effect of a key can be checked on the next line.
    static void Key(uint16_t VirtualKey, bool Down, uint8_t ScanCode = 0)
    {
        FeedKey(VirtualKey, Down, ScanCode);
        Application->ProcessMessages();
    }
    static void Tap(uint16_t VirtualKey, uint8_t ScanCode = 0)
    {
        Key(VirtualKey, true, ScanCode);
        Key(VirtualKey, false, ScanCode);
    }
    // The key with the modifier held.
    static void TapWith(uint16_t Modifier, uint16_t VirtualKey, uint8_t ScanCode = 0)
    {
        Key(Modifier, true);
        Tap(VirtualKey, ScanCode);
        Key(Modifier, false);
    }
    // Setting the flag is not enough: the second call brings the window's controls in line with
    // it.
    void SetSongPosFree(bool Free)
    {
        Main.Ops->SetSongPosUnlocked(Free);
        Main.Ops->UpdateSongPosFree();
    }

    // The order of these members matters. The environment must exist before the start, and the
    // references below are taken from a window and engine that the start has created.
    TStartEnvironment Env;
    TMainWindowStart Start;
    TRecordingCommandLinks Links;
    TTamborelMainForm& Main = Start.Main();
    TSongState& Song = EngineObjects->Song();
    TTransport& Transport = EngineObjects->Transport();
    std::vector<uint16_t> Passed;
};

using MainFormKeyboard = TKeyboardFixture;

TEST_F(MainFormKeyboard, HeldSpaceTogglesOnceAndShiftSpaceStopsAtTheRangeStart)
{
    Key(VK_SPACE, true);
    // Repeated presses without a release are what a held key sends.
    Key(VK_SPACE, true); // auto-repeats
    Key(VK_SPACE, true);
    Key(VK_SPACE, false);
    EXPECT_EQ(Song.PlayState, PlayState_Playing);
    EXPECT_TRUE(Passed.empty()) << "the repeats are consumed too";

    Transport.SetPlayStartMarker(200);
    // With Shift, stopping also drops the marker, from 200 to -1, and returns the position to 0.
    TapWith(VK_SHIFT, VK_SPACE);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped);
    EXPECT_EQ(Transport.PlayStartMarker, -1);
    EXPECT_EQ(Transport.SongPosTicks(), 0);

    Tap(VK_SPACE);
    // Control with Space leaves the song stopped as far as the play state goes, and the start
    // button must come up with it.
    TapWith(VK_CONTROL, VK_SPACE);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped) << "paused";
    EXPECT_FALSE(Main.StartBtn->Down());
}

TEST_F(MainFormKeyboard, TheTypingKeyboardTakesPlainLettersOnly)
{
    Links.TypingOn = true;
    // The typing keyboard gets the scan code, the key's place on the keyboard, and not the letter.
    Tap('R', ScanCodeOfR);
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"TypedKeyDown 19"}));
    EXPECT_FALSE(Main.RecBtn->Down()) << "nothing else saw the letter";

    // The same key with the typing keyboard still on: a held modifier takes it away from the
    // notes.
    TapWith(VK_CONTROL, 'R', ScanCodeOfR);
    EXPECT_TRUE(Links.Take().empty());
    EXPECT_TRUE(Main.RecBtn->Down()) << "with Ctrl the shortcut table has it";

    Links.TypingOn = false;
    // Record is still armed from the step before, so this press switches it off again.
    Tap('R', ScanCodeOfR);
    EXPECT_FALSE(Main.RecBtn->Down());
    EXPECT_TRUE(Links.Take().empty());
}

TEST_F(MainFormKeyboard, TheProgramsTypingKeyboardHoldsItsLayoutsNoteWhileTheKeyIsDown)
{
    // Takes the recording links out, so the keys reach the program's own typing keyboard.
    InstallGlobalCommandLinks(nullptr);
    // Releases reach the typing keyboard through the application's message hook.
    Application->OnMessage = [this](TMsg& Msg, bool& Handled) { Main.AppMessage(Msg, Handled); };
    // A reference, so each check reads the count as it is at that moment.
    const int8_t& HeldF5 = EngineObjects->NoteInput().Typed().TypedKeyCount[65];  // R in the piano layout
    Key('R', true, ScanCodeOfR);
    EXPECT_EQ(HeldF5, 1);
    EXPECT_FALSE(Main.RecBtn->Down()) << "nothing else saw the letter";
    Key('R', false, ScanCodeOfR);
    EXPECT_EQ(HeldF5, 0);

    Transport.TypingKeyboardToMIDI = false;
    Tap('R', ScanCodeOfR);
    EXPECT_TRUE(Main.RecBtn->Down()) << "the option off, the letter is a shortcut again";
    // The hook captures the fixture and must not stay on the application after it.
    Application->OnMessage = nullptr;
}

// The stored octave is the one typed keys play in from the start on, and the one kept at exit.
TEST(MainFormTypingOctave, TypedKeysPlayInTheStoredOctave)
{
    TStartEnvironment Env;
    const std::u16string AppKey = u"Software\\Quorvane\\Velvona 12", Section = u"General\\TamborelMainForm";
    // Has to be stored before the window starts, because the octave is read during the start.
    TQuickRegIniFile(AppKey).WriteInteger(Section, u"KbRoot", -1);
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    Application->OnMessage = [&Main](TMsg& Msg, bool& Handled) { Main.AppMessage(Msg, Handled); };
    TTypedNotes& Typed = EngineObjects->NoteInput().Typed();
    TKeyboardFixture::Key('R', true, ScanCodeOfR);
    // One octave is 12 notes, so -1 moves the note from 65 to 53.
    EXPECT_EQ(Typed.TypedKeyCount[65 - 12], 1) << "R plays F4, an octave below the layout's F5";
    EXPECT_EQ(Typed.TypedKeyCount[65], 0);
    TKeyboardFixture::Key('R', false, ScanCodeOfR);
    EXPECT_EQ(Typed.TypedKeyCount[65 - 12], 0);
    Application->OnMessage = nullptr;

    // Neither the -1 stored earlier nor the default of 0 used when reading, so a 1 found below
    // must have been written at exit.
    Typed.SetTypingOctave(1);
    Main.WriteIniFile();
    EXPECT_EQ(TQuickRegIniFile(AppKey).ReadInteger(Section, u"KbRoot", 0), 1);
}

// The nudge is a factor on the tempo, with 1 for none. Alone the key gives 4 and with Alt 2;
// Control gives 0.25 and both together 0.5.
TEST_F(MainFormKeyboard, NumpadZeroNudgesTheTempoUntilReleased)
{
    const struct {
        std::vector<uint16_t> Held;
        double Nudge;
    } Cases[] = {{{}, 4}, {{VK_MENU}, 2}, {{VK_CONTROL}, 0.25}, {{VK_CONTROL, VK_MENU}, 0.5}};
    for (const auto& C : Cases) {
        for (uint16_t M : C.Held)
            Key(M, true);
        Key(Numpad0, true);
        // An auto-repeat must not apply the factor a second time.
        Key(Numpad0, true);
        EXPECT_DOUBLE_EQ(Song.TempoNudge, C.Nudge) << C.Held.size();
        // The modifiers are still held here, so the release has to be recognised with them down as
        // well.
        Key(Numpad0, false);
        EXPECT_DOUBLE_EQ(Song.TempoNudge, 1.0);
        for (uint16_t M : C.Held)
            Key(M, false);
    }
    EXPECT_TRUE(Passed.empty());
}

// Keys that move the song position, change the mode or nudge the tempo depend on the position
// being free. While it is locked they must pass through to the window's own handlers.
TEST_F(MainFormKeyboard, PositionKeysWaitWhileTheSongPositionIsNotFree)
{
    // Remembered instead of assumed, since the checks only ask whether the mode has changed.
    const bool PatternMode = Main.PatBtn->Down();
    Tap(NumpadMultiply);
    TapWith(VK_CONTROL, NumpadMultiply);
    TapWith(VK_MENU, NumpadMultiply);
    // Plain moves by one bar, with Control by four, and with Alt to the next marker.
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"MoveSongPosByBars 1", "MoveSongPosByBars 4", "JumpToMarker 1"}));
    EXPECT_TRUE(Passed.empty());

    SetSongPosFree(false);
    Tap('L');
    Tap(Numpad0);
    Tap(NumpadMultiply);
    EXPECT_EQ(Main.PatBtn->Down(), PatternMode);
    EXPECT_DOUBLE_EQ(Song.TempoNudge, 1.0);
    EXPECT_TRUE(Links.Take().empty());
    EXPECT_EQ(Passed, (std::vector<uint16_t>{'L', Numpad0, Numpad0, NumpadMultiply}))
        << "neither acted on nor consumed, numpad 0's release included";

    SetSongPosFree(true);
    Passed.clear();
    Tap('L');
    EXPECT_NE(Main.PatBtn->Down(), PatternMode);
    EXPECT_TRUE(Passed.empty());
}

TEST_F(MainFormKeyboard, TheRackHandsOverItsKeysAndDrops)
{
    // As the rack's own key handling leaves it: a first press.
    LastKeyData = 1;
    uint16_t Space = VK_SPACE;
    // The key is passed by reference, and setting it to 0 tells the rack that the main window has
    // used it.
    StepSeqMainLinks().KeyDown(Space, 0);
    EXPECT_EQ(Space, 0);
    EXPECT_EQ(Song.PlayState, PlayState_Playing);

    // A project is handed to the opening, which tells what is wrong with it; other kinds are
    // not taken.
    TStringList Project, Text;
    Project.Add(u"/nowhere/missing.vnp");
    Text.Add(u"/nowhere/notes.txt");
    // Clears the boxes recorded so far, so the count below is for this drop alone.
    TakePresentedMsgBoxes();
    // True means the drop was taken, even though opening the missing project then fails with a
    // message.
    EXPECT_TRUE(StepSeqMainLinks().DropFiles(Project, Main.ClientToScreen({5, 5})));
    EXPECT_EQ(TakePresentedMsgBoxes().size(), 1u);
    EXPECT_FALSE(StepSeqMainLinks().DropFiles(Text, Main.ClientToScreen({5, 5})));
}

TEST_F(MainFormKeyboard, APluginWindowOfItsOwnHandsItsKeysOverFirst)
{
    TPublicChannel& Channel = *EngineObjects->Rack().ChanList.GetChannel(0);
    Channel.ShowEditor(1);
    auto* Window = dynamic_cast<TPluginForm*>(Channel.EditorForm.get());
    ASSERT_NE(Window, nullptr);
    // Without a parent the plugin's window stands on its own, and its keys no longer pass through
    // the main window by themselves.
    Window->SetParent(nullptr);
    // Sent straight to the plugin's window, without the focus. The last value is a repeat count of
    // 1, which marks a first press.
    Window->Perform(WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(Song.PlayState, PlayState_Playing);
    Window->Perform(WM_KEYDOWN, Numpad0, 1);
    EXPECT_DOUBLE_EQ(Song.TempoNudge, 4);
    Window->Perform(WM_KEYUP, Numpad0, 1);
    EXPECT_DOUBLE_EQ(Song.TempoNudge, 1.0);
    EXPECT_TRUE(Passed.empty()) << "the main window's own handlers only";
}

TEST_F(MainFormKeyboard, TheOnScreenModifiersFlipTheKeyState)
{
    ASSERT_NE(Main.ShiftKeyBtn, nullptr);
    Main.ShiftKeyBtn->Click();
    // A negative key state means that the key is down.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    // The button may be hidden, and only a visible one has to show the state.
    EXPECT_TRUE(!Main.ShiftKeyBtn->Visible() || Main.ShiftKeyBtn->Down());
    Main.ShiftKeyBtn->Click();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

// A tool window keeps the activation through clicks on the transport; elsewhere a click activates.
TEST_F(MainFormKeyboard, TransportClicksLeaveTheActiveWindowAlone)
{
    TPlainWindow Tool(WS_POPUP | WS_VISIBLE, {1700, 900, 1800, 1000});
    // Clicks the middle of a control with real pointer input, so the system decides about
    // activation just as it does for the user.
    const auto ClickAt = [](TControl& Control) {
        FeedMouseMove(Control.ClientToScreen({Control.Width() / 2, Control.Height() / 2}));
        FeedMouseButton(VK_LBUTTON, true);
        FeedMouseButton(VK_LBUTTON, false);
        Application->ProcessMessages();
    };
    ClickAt(Main); // the main window's own frame first: the pointer's click state starts clean
    SetActiveWindow(Tool.Wnd);
    ASSERT_EQ(GetActiveWindow(), Tool.Wnd);
    ClickAt(*Main.StopBtn);
    EXPECT_EQ(GetActiveWindow(), Tool.Wnd);
    // The counterpart: a click on the work area does bring the main window to the front.
    ClickAt(*Main.WorkPanel);
    EXPECT_EQ(GetActiveWindow(), Main.Handle());
}

} // namespace
} // namespace main_form_test
