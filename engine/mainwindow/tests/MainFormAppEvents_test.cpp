// The application's events in the started program: the first-time set-up's command line and
// first-run demo, the typing keyboard's key releases, the modifier buttons, and the audio
// device freed while the program is inactive, but never by a render's deactivation.
#include "Units/base/AllTools_Text.h"
#include "Units/base/CommandLine.h"
#include "Units/base/ProgramPaths.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/ProjectState.h"
#include "engine/app/AppSettings.h"
#include "engine/channels/SongState.h"
#include "engine/channels/TypedNotes.h"
#include "engine/mainwindow/AppEventLinks.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/OfflineRender.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"
#include "platform/win/Input.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// What the later windows would answer, as a test sets it.
struct TScriptedAppLinks final : TAppEventLinks {
    // The object is in force from its construction to its destruction, so where a test declares it
    // decides which events it sees: after the start it misses the start's own calls, before it
    // catches them.
    TScriptedAppLinks() { InstallAppEventLinks(this); }
    ~TScriptedAppLinks() override { InstallAppEventLinks(nullptr); }
    bool ReleaseDeviceWhenInactive() override { return Release; }
    std::u16string AudioOutSelectText() override { return OutText; }
    // Only the index is kept; the second argument plays no part in these tests.
    void ShowSheetIndex(int32_t Index, bool) override { ShownSheets.push_back(Index); }
    void CancelHotHint() override { ++HotHintsCancelled; }
    bool TypingKeyboardOn() override { return Typing; }
    // The key data is noted before the answer is given, so a test can tell a release that was
    // offered and declined from one that was never offered.
    bool TypingKeyboardKeyUp(uint32_t KeyData) override
    {
        KeyUps.push_back(KeyData);
        return NoteEnds;
    }
    bool Release = false, Typing = false, NoteEnds = false;
    std::u16string OutText = u"Primary sound driver";
    std::vector<int32_t> ShownSheets;
    std::vector<uint32_t> KeyUps;
    int32_t HotHintsCancelled = 0;
};

// The command line and the run counter as a start would read them (the counter once the
// settings are read).
class TScopedStartLine {
public:
    // The file list and render file replace the program's command line at once. The run count is
    // written only if the settings object exists by now, and is dropped otherwise. The destructor
    // takes back the command line but leaves the run count as it was set.
    TScopedStartLine(std::vector<std::u16string> Files, int32_t Runs, std::u16string RenderFile = {})
    {
        TCommandLine Line;
        Line.Files = std::move(Files);
        Line.RenderFile = std::move(RenderFile);
        ReplaceProgramCommandLine(Line);
        if (AppSettings)
            AppSettings->RunCounter = Runs;
    }
    ~TScopedStartLine() { ReplaceProgramCommandLine(std::nullopt); }
};

// Members are built in the order they are declared: the environment, the started window, then the
// links. The start has therefore finished before the links count anything, and the links are
// uninstalled before the window goes.
class AppEvents : public ::testing::Test {
protected:
    // Gives the song a tempo and saves it, so that the tempo read back later tells which file is
    // open. The song holds thousandths: 150 is stored as 150000. The save is checked with EXPECT
    // because ASSERT can't be used in a function that returns a value.
    std::u16string SaveProjectAt(const std::string& Name, double Tempo)
    {
        EngineObjects->Song().ProjectTempo = int32_t(Tempo * 1000);
        const std::u16string File = Utf8ToUtf16(Env.Temp.Path(Name));
        EXPECT_EQ(EngineObjects->SaveProject(File), 0);
        return File;
    }
    TProjectState& Project() { return EngineObjects->Project(); }
    static std::u16string DemoFile() { return ProgramFolder + u"Data/Projects/NewStuff.vnp"; }

    TStartEnvironment Env;
    TMainWindowStart Start;
    TScriptedAppLinks Links;
};

// All four cases share one started window, so each one puts back what the case before it changed:
// the open project, the recent files, the command line and the pending flag.
TEST_F(AppEvents, TheFirstActivationOpensTheCommandLineAndTheFirstRunsDemo)
{
    const std::u16string A = SaveProjectAt("a.vnp", 100), B = SaveProjectAt("b.vnp", 150);
    struct TCase {
        const char* Name;
        std::vector<std::u16string> Files;
        int32_t Runs;
        std::u16string Opened;  // empty: still untitled
        double Tempo;
    } Cases[] = {
        {"two files: both in order, the second stays", {A, B}, 5, B, 150},
        {"the first run without files: the demo", {}, 0, DemoFile(), 125},
        {"a later run without files: nothing", {}, 1, u"", 0},
        {"the first run with a file: the file stays", {A}, 0, A, 100},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Starting from a new project keeps a file opened by the previous case from passing for
        // this one's result.
        ASSERT_EQ(Start.Main().ProjectCommands->NewProject(u""), ProjectNotSaved);
        Project().RecentFiles = {};
        const TScopedStartLine Line(C.Files, C.Runs);
        // AppActivate clears this flag, so without setting it again only the first case would run
        // the set-up.
        Start.Main().FirstTimeStuffPending = true;
        Start.Main().AppActivate();
        EXPECT_FALSE(Start.Main().FirstTimeStuffPending);
        EXPECT_TRUE(TakePresentedMsgBoxes().empty());
        if (C.Opened.empty()) {
            EXPECT_TRUE(Project().IsUntitled());
            continue;
        }
        // Compared as UTF-8, so that a failure prints readable paths.
        EXPECT_EQ(Utf16ToUtf8(Project().ProjectFileName), Utf16ToUtf8(C.Opened));
        EXPECT_DOUBLE_EQ(EngineObjects->Song().GetProjectTempo(), C.Tempo);
        // B was opened after A and heads the recent list, which leaves A at index 1. This is what
        // shows that the first file was really opened and not skipped.
        if (C.Files.size() == 2) {
            EXPECT_EQ(Utf16ToUtf8(Project().RecentFiles[1]), Utf16ToUtf8(A));
        }
    }
}

TEST_F(AppEvents, TheSetUpRunsOnceAndAsksForADeviceWhenNoneIsChosen)
{
    // A run count of 1 with no files keeps the demo and the command line out, so the sheet shown
    // can only come from the missing device.
    const TScopedStartLine Line({}, 1);
    Links.OutText = u"(нет) ";
    Start.Main().AppActivate();
    Start.Main().AppActivate();
    // Comparing the whole list checks two things: sheet 1 was shown, and the second activation
    // added nothing.
    EXPECT_EQ(Links.ShownSheets, std::vector<int32_t>{1});
    EXPECT_EQ(Links.HotHintsCancelled, 1);
}

TEST_F(AppEvents, TheBMPSwitchShowsTheScreenshotItem)
{
    TCommandLine Line;
    // A switch's bit is the enum's value used as a shift count, so Switches is a mask and not a
    // list.
    Line.Switches = 1u << uint32_t(TCommandSwitch::BMP);
    ReplaceProgramCommandLine(Line);
    EXPECT_FALSE(Start.Main().WPToPRMenu->Visible());
    Start.Main().AppActivate();
    // The set-up reads the switches during the activation, so the command line can be put back
    // before the checks.
    ReplaceProgramCommandLine(std::nullopt);
    EXPECT_TRUE(Start.Main().WPToPRMenu->Visible());
    EXPECT_EQ(Utf16ToUtf8(Start.Main().WPToPRMenu->Caption), "Скриншот");
}

// Passed is how many key releases reach the links. With typing off the release isn't even offered,
// although NoteEnds would have accepted it; with typing on, key downs and characters are held back
// as well.
TEST_F(AppEvents, OnlyAKeyReleaseThatEndsATypedNoteIsHandled)
{
    struct TCase {
        UINT Message;
        bool Typing, NoteEnds, Handled;
        size_t Passed;
    } Cases[] = {
        {WM_KEYUP, true, true, true, 1},      {WM_KEYUP, true, false, false, 1},
        {WM_SYSKEYUP, true, true, true, 1},   {WM_KEYUP, false, true, false, 0},
        {WM_KEYDOWN, true, true, false, 0},   {WM_CHAR, true, true, false, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Message);
        Links.Typing = C.Typing;
        Links.NoteEnds = C.NoteEnds;
        Links.KeyUps.clear();
        TMsg Msg;
        Msg.message = C.Message;
        Msg.wParam = 'Z';
        // Laid out as Windows does it: the repeat count 1 in the low word and the scan code 44
        // from bit 16 up, which makes 2883585. The links must get this word unchanged.
        Msg.lParam = LPARAM(uint32_t(44) << 16 | 1u);
        bool Handled = false;
        Start.Main().AppMessage(Msg, Handled);
        EXPECT_EQ(Handled, C.Handled);
        ASSERT_EQ(Links.KeyUps.size(), C.Passed);
        if (C.Passed) {
            EXPECT_EQ(Links.KeyUps[0], uint32_t(Msg.lParam));
        }
    }
}

TEST_F(AppEvents, HeldShiftRefreshesTheButtonsOnItsFirstDownAndItsReleaseOnly)
{
    TTamborelMainForm& Main = Start.Main();
    // Sends each message the application pumps through the window's handler, as the running
    // program does. The lambda refers to this test's window, so it has to be taken off again at
    // the end.
    Application->OnMessage = [&Main](TMsg& Msg, bool& Handled) { Main.AppMessage(Msg, Handled); };
    FeedKey(VK_SHIFT, true, 42);
    Application->ProcessMessages();
    EXPECT_TRUE(Main.ShiftKeyBtn->Down());
    EXPECT_FALSE(Main.CtrlKeyBtn->Down());
    // A repeat refreshes nothing: the button keeps what it was set to.
    Main.ShiftKeyBtn->SetDown(false);
    TMsg Repeat;
    Repeat.message = WM_KEYDOWN;
    Repeat.wParam = VK_SHIFT;
    // The repeat is handed straight to the handler with its auto-repeat bit set. The button was
    // just set against the held key, so a refresh would show as the button going down.
    Repeat.lParam = LPARAM(uint32_t(42) << 16 | KeyDataAutoRepeat | 1u);
    bool Handled = false;
    Main.AppMessage(Repeat, Handled);
    EXPECT_FALSE(Main.ShiftKeyBtn->Down());
    // The button is up after the repeat check; unless it is put down here, the release would have
    // nothing visible to change.
    Main.ShiftKeyBtn->SetDown(true);
    FeedKey(VK_SHIFT, false, 42);
    Application->ProcessMessages();
    EXPECT_FALSE(Main.ShiftKeyBtn->Down());
    Application->OnMessage = nullptr;
}

TEST_F(AppEvents, TheReleaseOptionFreesTheDeviceWhileInactiveButARenderKeepsItsOwn)
{
    TAudioOutput& Output = Start.Output();
    ASSERT_NE(Output.OutputDeviceKind, OutputKind_None);
    // Keeps the first-time set-up out of the activation below, which is here to bring the device
    // back.
    Start.Main().FirstTimeStuffPending = false;
    Start.Main().AppDeactivate();
    EXPECT_NE(Output.OutputDeviceKind, OutputKind_None) << "the option is off";
    Links.Release = true;
    Start.Main().AppDeactivate();
    EXPECT_EQ(Output.OutputDeviceKind, OutputKind_None);
    Start.Main().AppActivate();
    EXPECT_NE(Output.OutputDeviceKind, OutputKind_None);

    // The render has the device to itself until its end gives it back, whatever the program's
    // activation does meanwhile.
    EngineObjects->StartRendering(Utf8ToUtf16(Env.Temp.Path("render")), TRenderOptions{});
    ASSERT_TRUE(EngineObjects->Rendering());
    // Both events are tried during the render with the release option still on: activating must
    // not open the normal device over the render's, and deactivating must not free it.
    Start.Main().AppActivate();
    EXPECT_EQ(Output.OutputDeviceKind, OutputKind_Rendering);
    Start.Main().AppDeactivate();
    EXPECT_EQ(Output.OutputDeviceKind, OutputKind_Rendering);
    // Messages are pumped until the render reports its end; the device can be checked only after
    // that.
    while (EngineObjects->Rendering())
        Application->HandleMessage();
    EXPECT_EQ(EngineObjects->Render().LastEnd(), TRenderEnd::Completed);
    // The last event was a deactivation with the option on, yet the render's end still gives the
    // device back.
    EXPECT_NE(Output.OutputDeviceKind, OutputKind_None);
}

TEST(AppEventsPluginMode, TheStartRunsTheSetUpWithoutCommandLineOrDemo)
{
    // The links come before the start here, unlike in the fixture, because in plugin mode the
    // start itself runs the set-up and the test never calls AppActivate. A run count of 0 would
    // call for the demo and the file is named on the command line, so an untitled project shows
    // that both were ignored.
    TStartEnvironment Env;
    const TScopedStartLine Line({u"/nowhere/else.vnp"}, 0);
    TScriptedAppLinks Links;
    TMainWindowStart Start(hfPluginMode);
    EXPECT_FALSE(Start.Main().FirstTimeStuffPending);
    EXPECT_EQ(Links.HotHintsCancelled, 1);
    EXPECT_TRUE(EngineObjects->Project().IsUntitled());
    EXPECT_TRUE(TakePresentedMsgBoxes().empty());
}

} // namespace
