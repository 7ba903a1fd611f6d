// The main window's messages from other programs, a second start and the system.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "Units/base/GenericTransport.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/NameEditForm.h"
#include "Units/controls/QuickMemo.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "Units/gui/CustomWPForm.h"
#include "Units/gui/QuickPopup.h"
#include "engine/app/BrivoInstance.h"
#include "engine/app/ProjectState.h"
#include "engine/app/RunningInstance.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongState.h"
#include "engine/mainwindow/CopyDataFile.h"
#include "engine/mainwindow/MainWindowLayout.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mainwindow/tests/RecordingCommandLinks.h"
#include "platform/midi/MIDIPorts.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Synchronize.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/Focus.h"
#include "platform/win/Keyboard.h"
#include "platform/win/SystemNotices.h"
#include "platform/win/WindowSockets.h"
#include "testing/OutsideTools.h"

#include <gtest/gtest.h>

namespace main_form_test {
namespace {

// Identifiers 1 and 11 carry UTF-8 and 10 carries UTF-16. The size of the block decides where the
// name ends, because the sender may leave out the terminator. A size of 13 holds six whole units
// and one spare byte, which is dropped. An empty block or a null pointer gives an empty name.
TEST(CopyDataFile, OnlyTheBlocksBytesAreRead)
{
    const std::string Utf8 = "/samples/kick.wav";
    const std::u16string Utf16 = u"/songs/\u00e9t\u00e9.vnp";
    const struct {
        uintptr_t Id;
        const void* Data;
        uint32_t Size;
        std::u16string Name;
    } Cases[] = {
        {1, Utf8.c_str(), uint32_t(Utf8.size() + 1), u"/samples/kick.wav"},
        {1, Utf8.data(), uint32_t(Utf8.size()), u"/samples/kick.wav"}, // no terminator
        {11, Utf8.data(), 9, u"/samples/"},                            // shorter than its text
        {10, Utf16.c_str(), uint32_t(2 * (Utf16.size() + 1)), Utf16},
        {10, Utf16.data(), uint32_t(2 * Utf16.size()), Utf16},
        {10, Utf16.data(), 2 * 6 + 1, u"/songs"}, // an odd byte is no unit
        {10, Utf16.data(), 0, u""},
        {10, nullptr, 40, u""},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(CopyDataFileName(C.Id, C.Data, C.Size), C.Name) << C.Id << " " << C.Size;
}

// Sends messages straight to the main window and waits for the answer. Commands meant for other
// windows are noted in Links.
struct TMessagesFixture : ::testing::Test {
    LRESULT Send(UINT Msg, WPARAM WParam, LPARAM LParam) { return SendMessage(Main.Handle(), Msg, WParam, LParam); }
    LRESULT SendCopyData(uintptr_t Id, const void* Data, size_t Size)
    {
        // A local block is enough, as the send returns only after the window has handled it.
        COPYDATASTRUCT Block{Id, DWORD(Size), const_cast<void*>(Data)};
        return Send(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&Block));
    }
    // The command travels in the high word of the last parameter, hence the shift by 16.
    LRESULT SendAppCommand(int32_t Command) { return Send(WM_APPCOMMAND, 0, LPARAM(Command) << 16); }

    TStartEnvironment Env;
    TMainWindowStart Start;
    TRecordingCommandLinks Links;
    TTamborelMainForm& Main = Start.Main();
};

using MainFormMessages = TMessagesFixture;

TEST_F(MainFormMessages, TransportAndAutomationMessagesByTheirRegisteredNumbers)
{
    TSongState& Song = EngineObjects->Song();
    // Registered messages have numbers from 0xC000 up, handed out by name at run time.
    ASSERT_GE(TransportMsg, 0xC000u);
    // A private number never reaches the command entry, whatever it carries.
    EXPECT_EQ(Send(TransportMsg - 0xC000 + WM_USER, 10, 1), 0);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped);

    // The answer is 8 for starting and for stopping, so it does not tell the play state, which is
    // checked separately.
    EXPECT_EQ(Send(TransportMsg, 10, 1), 8);
    EXPECT_EQ(Song.PlayState, PlayState_Playing);
    EXPECT_EQ(Send(TransportMsg, 11, 1), 8);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped);

    // Reading the current value of an automation target asks the instance without changing it.
    EXPECT_EQ(Send(AutomationMsg, 3, 0x7FFFFFFF), BrivoInstanceW->RemoteControl(3, 0x7FFFFFFF, 1));
}

// The same transport command, now sent by a separate process that finds the message by its
// registered name. It has to get the same answer as a direct send.
TEST_F(MainFormMessages, AnotherProgramDrivesTheTransportOverTheSocket)
{
    VN_REQUIRE_TOOLS("python3");
    const std::string Socket = wincore::ClassSocketPath(MainWindowClass, false);
    ASSERT_FALSE(Socket.empty());
    const std::string Command = "python3 " VN_TEST_DATA "/registered_message_client.py '" + Socket +
                                "' 'Velvona transport' 10 1";
    FILE* Client = popen(Command.c_str(), "r");
    ASSERT_NE(Client, nullptr);
    // The client waits for an answer that this same thread must give. A read that blocks would
    // leave both sides waiting for each other.
    fcntl(fileno(Client), F_SETFL, O_NONBLOCK);
    // The window answers from its own thread while the client waits.
    std::string Answer;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // An end of data means the client has finished. As long as nothing has arrived, the loop
    // handles the window's messages, and the deadline of 20 seconds stops a client that never
    // answers.
    for (;;) {
        char Buffer[64];
        const ssize_t N = read(fileno(Client), Buffer, sizeof Buffer);
        if (N > 0)
            Answer.append(Buffer, size_t(N));
        else if (N == 0 || std::chrono::steady_clock::now() > Deadline)
            break;
        else {
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    EXPECT_EQ(pclose(Client), 0);
    EXPECT_EQ(Answer, "8\n");
    EXPECT_EQ(EngineObjects->Song().PlayState, PlayState_Playing);
}

TEST_F(MainFormMessages, ASecondStartsProjectOpensOnlyWhenTheProgramIsReady)
{
    TChanList& Channels = EngineObjects->Rack().ChanList;
    ASSERT_GT(Channels.Count(), 0);
    // Fetches the channel anew on each call, because opening a project may replace the channels.
    const auto FirstName = [&Channels] { return Channels.GetChannel(0)->GetValidName(0); };
    const std::u16string File = Utf8ToUtf16(Env.Temp.Path("Handed.vnp"));
    Channels.GetChannel(0)->SetName(u"Kept");
    ASSERT_EQ(EngineObjects->SaveProject(File), 0);
    Channels.GetChannel(0)->SetName(u"Changed");
    // The size is in bytes: two for each unit, with the terminator included.
    const size_t Bytes = 2 * (File.size() + 1);

    Application->ModalStarted();
    // The answer is 1 even when the project is refused, so the sender cannot tell from it whether
    // the file was opened.
    EXPECT_EQ(SendCopyData(CopyDataOpenFile, File.c_str(), Bytes), 1);
    Application->ModalFinished();
    EXPECT_EQ(FirstName(), u"Changed") << "refused while a dialog is open";

    // The changed project is offered for saving first; declined, the handed one opens.
    EngineObjects->Project().SetProjectChanged(1);
    TakePresentedMsgBoxes();
    // The answer has to be lined up beforehand, since the question comes up while the message is
    // still being handled.
    ScriptMsgBoxAnswers({{IDNO}});
    EXPECT_EQ(SendCopyData(CopyDataOpenFile, File.c_str(), Bytes), 1);
    EXPECT_EQ(TakePresentedMsgBoxes().size(), 1u);
    ASSERT_GT(Channels.Count(), 0);
    EXPECT_EQ(FirstName(), u"Kept");
    Application->ProcessMessages();
}

TEST_F(MainFormMessages, ASampleGoesToTheSelectedChannelAndABrowsedFileToTheBrowser)
{
    const std::string Sample = "/nowhere/kick.wav";
    TChanList& Channels = EngineObjects->Rack().ChanList;
    for (int32_t I = 0; I < Channels.Count(); ++I)
        Channels.GetChannel(I)->Selected = false;
    // Answered with 1 although no channel takes the sample, and the hint must not claim that one
    // did.
    EXPECT_EQ(SendCopyData(1, Sample.c_str(), Sample.size() + 1), 1);
    EXPECT_NE(Main.LastHintText, u"Received kick.wav") << "no channel selected: nothing";

    ASSERT_GT(Channels.Count(), 0);
    Channels.GetChannel(0)->Selected = true;
    // Sent without its terminator this time; the name in the hint must still be complete.
    EXPECT_EQ(SendCopyData(1, Sample.data(), Sample.size()), 1);
    EXPECT_EQ(Main.LastHintText, u"Received kick.wav");

    EXPECT_EQ(SendCopyData(11, "/lib", 4), 1);
    EXPECT_TRUE(Links.Take().empty()) << "the browser is hidden";
    // The same request again, now with the browser shown, so visibility is the only difference.
    Links.BrowserShown = true;
    EXPECT_EQ(SendCopyData(11, "/lib", 4), 1);
    EXPECT_EQ(SendCopyData(12, "/lib", 4), 1) << "an unknown request is answered too";
    // A single entry for three requests: the hidden browser and the unknown identifier leave no
    // trace.
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"BrowserJumpToFile /lib"}));
}

TEST_F(MainFormMessages, MediaAndBrowserCommands)
{
    TSongState& Song = EngineObjects->Song();
    // Commands 1 and 2 are answered as handled but change neither the transport nor any other
    // window.
    EXPECT_EQ(SendAppCommand(1), 1);
    EXPECT_EQ(SendAppCommand(2), 1);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped);
    EXPECT_TRUE(Links.Take().empty());

    EXPECT_EQ(SendAppCommand(48), 1);
    EXPECT_TRUE(Main.RecBtn->Down()) << "record arms";
    // The second press disarms recording again, so that the following play command starts plain
    // playback.
    EXPECT_EQ(SendAppCommand(48), 1);
    EXPECT_EQ(SendAppCommand(46), 1);
    EXPECT_EQ(Song.PlayState, PlayState_Playing);
    EXPECT_EQ(SendAppCommand(13), 1);
    EXPECT_EQ(Song.PlayState, PlayState_Stopped);

    EXPECT_EQ(SendAppCommand(11), 1);
    EXPECT_EQ(SendAppCommand(16), 1);
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"JumpToMarker 1", "TogglePicker 1"}));
    EXPECT_EQ(SendAppCommand(APPCOMMAND_VOLUME_UP), 0) << "an unlisted command is the inherited handler's";
}

TEST_F(MainFormMessages, DeviceCompositionAndTabletChanges)
{
    // Another kind of device notice must not cause a new look at the MIDI devices.
    Send(WM_DEVICECHANGE, 0x8000, 0);
    EXPECT_TRUE(Links.Take().empty());
    Send(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"MIDIDevicesChanged"}));

    HeadlessBackend()->SetComposited(!HeadlessBackend()->Composited());
    Application->ProcessMessages();
    // Switching back leaves the backend as it was found. Each of the two changes counts once.
    HeadlessBackend()->SetComposited(!HeadlessBackend()->Composited());
    Application->ProcessMessages();
    EXPECT_EQ(Links.Take(), (std::vector<std::string>{"ApplySmoothUpdates", "ApplySmoothUpdates"}));

    // A copy, as the log itself keeps growing and is read by reference further down.
    const std::vector<std::string> Before = Start.Posts().DebugLog;
    // A setting of another name must not be logged, which is why one new line is expected from two
    // messages.
    Send(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(u"ImmersiveColorSet"));
    Send(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(u"ConvertibleSlateMode"));
    const std::vector<std::string>& After = Start.Posts().DebugLog;
    ASSERT_EQ(After.size(), Before.size() + 1);
    // A desktop without a tablet mode.
    EXPECT_EQ(After.back(), "Tablet mode changed - slate: no / docked: no");
}

// A window of the work area that keeps the keys and dialog keys it gets.
class TKeyWindow : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<std::pair<UINT, WPARAM>> Seen;
    LRESULT DialogAnswer = 0;

protected:
    // Notes the two kinds of key messages and does not hand them on, so no inherited handling
    // changes the answer. Everything else takes the usual way.
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_KEYDOWN || Message.Msg == CM_DIALOGKEY) {
            Seen.emplace_back(Message.Msg, Message.WParam);
            Message.Result = Message.Msg == CM_DIALOGKEY ? DialogAnswer : 0;
            return;
        }
        TCustomControl::WndProc(Message);
    }
};

TEST_F(MainFormMessages, EscapeGoesBackToTheChildAndDialogKeysToTheWorkArea)
{
    auto* Window = new TKeyWindow(&Main);
    Window->SetParent(Main.WorkPanel);
    // Any answer other than 0 will do to show that the child's result comes back through the main
    // window.
    Window->DialogAnswer = 1;
    // Escape is returned to the child as a normal key press. Return, in the next line, is not
    // taken and gives 0.
    EXPECT_EQ(Main.Perform(CM_CHILDKEY, VK_ESCAPE, LPARAM(Window)), 1);
    EXPECT_EQ(Main.Perform(CM_CHILDKEY, VK_RETURN, LPARAM(Window)), 0);
    // A dialog key is offered to the window in the work area, and the 1 is that window's own
    // answer.
    EXPECT_EQ(Main.Perform(CM_DIALOGKEY, VK_RETURN, 0), 1);
    Main.Perform(CM_DIALOGKEY, VK_TAB, 0);
    EXPECT_EQ(Window->Seen, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_ESCAPE}, {CM_DIALOGKEY, VK_RETURN}}))
        << "Tab is the form's own";
    delete Window;
}

TEST_F(MainFormMessages, ActivationSystemMenuWorkAreaFocusAndPatternName)
{
    Send(WM_NCACTIVATE, 0, 0);
    EXPECT_TRUE(Main.MaxBtn->ShowDisabled()) << "inactive";
    Send(WM_NCACTIVATE, 1, 0);
    EXPECT_FALSE(Main.MaxBtn->ShowDisabled());

    ASSERT_NE(Main.SysMenu, nullptr);
    std::vector<TPoint> Opened;
    // Notes where the menu would open each time it is asked to.
    Main.SysMenu->OnPopup = [&](TObject&) { Opened.push_back(Main.SysMenu->PopupPoint()); };
    // The position is packed into one value, Y in the high word and X in the low one, which gives
    // X 300 and Y 200.
    Send(0x0313, 0, (200 << 16) | 300);
    Main.SetEnabled(false);
    Send(0x0313, 0, (10 << 16) | 10);
    Main.SetEnabled(true);
    ASSERT_EQ(Opened.size(), 1u) << "not while the window is disabled";
    EXPECT_EQ(Opened[0].X, 300);
    EXPECT_EQ(Opened[0].Y, 200);

    auto* Lower = new TKeyWindow(&Main);
    Lower->SetParent(Main.WorkPanel);
    auto* Upper = new TKeyWindow(&Main);
    Upper->SetParent(Main.WorkPanel);
    // With two windows in the work area the focus has to go to the upper one, the one added last.
    Send(1369, 0, 0);
    EXPECT_EQ(GetFocus(), Upper->Handle());
    delete Upper;
    delete Lower;

    // The rename dialog opens for the current pattern.
    std::u16string Asked;
    // Queued before the message is sent, because the dialog holds up the send until it is closed.
    // The call runs inside the dialog's loop, reads the text and cancels it. Without the cancel
    // the test would not go on.
    QueueCall([&] {
        auto* Dialog = dynamic_cast<TNameEditForm*>(Screen->ActiveForm());
        ASSERT_NE(Dialog, nullptr);
        Asked = Dialog->NameEdit->Text();
        Dialog->ModalResult = mrCancel;
    });
    EngineObjects->Patterns().SetPatternName(EngineObjects->Song().CurPatNum, u"Intro");
    Send(1373, 400, 300);
    EXPECT_EQ(Asked, u"Intro");
}

TEST_F(MainFormMessages, TheWindowsFocusGoesToTheWorkAreasTopWindow)
{
    TCustomWPForm* Top = nullptr;
    // Walks from the last control to the first, as the last one lies on top, and stops at the
    // first visible form.
    for (int32_t I = Main.WorkPanel->ControlCount() - 1; I >= 0 && !Top; --I)
        if (auto* Form = dynamic_cast<TCustomWPForm*>(Main.WorkPanel->Controls(I)); Form && Form->Visible())
            Top = Form;
    ASSERT_NE(Top, nullptr) << "the channel rack";
    SetFocus(Main.Handle());
    // The focus was given to the main window itself, which passes it on to the form on top.
    EXPECT_EQ(GetFocus(), Top->Handle());
    EXPECT_TRUE(Top->Active());
    // A control of the window's own leaves no work-area window active.
    SetFocus(Main.TopDockSite->Handle());
    EXPECT_EQ(GetFocus(), Main.TopDockSite->Handle());
    EXPECT_FALSE(Top->Active());
}

TEST(MainFormDisplayChange, AnotherScreenGetsItsOwnLayoutBack)
{
    // The screen is set before the start, so the window lays itself out for 1920 x 1080 from the
    // beginning.
    TStartEnvironment Env;
    TScopedScreen Screen(1920, 1080);
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    // Switches the hosted state off for this test and restores it at the end.
    vntest::TScopedOverride<bool> NotHosted(Hosted, false);
    // The work area is 40 lower than the monitor. Pumping the messages lets the window react to
    // the change before the next check.
    const auto SetScreen = [](int32_t W, int32_t H) {
        HeadlessBackend()->SetMonitors({{{0, 0, W, H}, {0, 0, W, H - 40}, 96, 96}});
        Application->ProcessMessages();
    };

    // This screen keeps the monitor bar at the top, the large one at the bottom.
    ASSERT_EQ(Main.MonitorToolBar->Parent(), Main.TopDockSite);
    // Stores the layout under the present screen. The second save, after the bar has moved, must
    // not overwrite it.
    SaveWindowLayout(Main, *AppSettingsFile);
    SetScreen(3840, 2160);
    Main.MonitorToolBar->ManualDock(Main.BottomDockSite, Main.MonitorToolBar->BoundsRect());
    SaveWindowLayout(Main, *AppSettingsFile);
    SetScreen(1920, 1080);
    // Nothing asks for the layout here: the change of screen alone has to bring it back.
    EXPECT_EQ(Main.MonitorToolBar->Parent(), Main.TopDockSite);
    SetScreen(3840, 2160);
    EXPECT_EQ(Main.MonitorToolBar->Parent(), Main.BottomDockSite);
}

} // namespace
} // namespace main_form_test
