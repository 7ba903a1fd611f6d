// Autosave in the started program on the virtual clock: the modes and their intervals, the
// wait for the stop, the save before a risky operation, the names, a failing save and the
// revert to the newest backup.
#include "engine/mainwindow/ProjectCommandsAutoSave.h"

#include "Units/base/ProgramPaths.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/ProjectState.h"
#include "engine/app/Transport.h"
#include "engine/files/ProjectBackup.h"
#include "engine/files/StateModel.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/Timer.h"
#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// A fixed time of day makes the backup names predictable: 9 and 41 become 9h41 in the file name.
std::tm AutoSaveTestTime()
{
    std::tm T{};
    T.tm_hour = 9;
    T.tm_min = 41;
    return T;
}

// Runs the program with a program folder and a backup clock of its own. The overrides are declared
// after Start, so they apply once the program is running and are undone before it shuts down. Time
// moves only through Advance.
struct TAutoSaveRig {
    TStartEnvironment Env;
    TMainWindowStart Start;
    // Backups of this test only, at 9:41.
    vntest::TScopedOverride<std::u16string> Folder{ProgramFolder, Env.Temp.Path16("program/")};
    vntest::TScopedOverride<std::function<std::tm()>> Clock{BackupLocalTime, AutoSaveTestTime};
    TAutoSaveRig()
    {
        // The backup list may still hold entries from an earlier test in the same process. The
        // project is then marked as unchanged and the refresh run, so that each test starts from a
        // settled state.
        BackupList().Clear();
        Project().SetProjectChanged(0);
        RefreshFrames();
    }
    // The refresh takes the engine's change mark, then its kind 7 restarts the timer.
    void RefreshFrames()
    {
        Start.Main().Refresh->VisualTimerTimer();
        Start.Main().Refresh->VisualTimerTimer();
    }
    TAutoSave& AutoSave() { return Start.Main().ProjectCommands->AutoSave; }
    TProjectState& Project() { return EngineObjects->Project(); }
    void Edit(const std::u16string& Genre)
    {
        // Each edit writes a different genre, so a reopened backup can be recognised by its
        // content. The posted change reaches the autosave timer only through the refresh that
        // follows.
        EngineObjects->Model().Settings.Info.Genre = Genre;
        EngineObjects->Posts().SetProjectChanged();
        RefreshFrames();
    }
    void Advance(uint32_t Milliseconds)
    {
        // Moving the virtual clock makes timers due; their handlers run when the messages are
        // processed.
        HeadlessBackend()->AdvanceClock(Milliseconds);
        Application->ProcessMessages();
    }
    std::vector<std::string> Backups()
    {
        std::vector<std::string> Names;
        // With an error code the iterator of a missing folder is simply empty instead of throwing,
        // so no folder counts as no backups.
        std::error_code Ignored;
        for (const auto& Entry : fs::directory_iterator(Utf16ToUtf8(BackupFolder()), Ignored))
            Names.push_back(Entry.path().filename().string());
        // Directory order is not defined, so the names are sorted for the comparisons.
        std::sort(Names.begin(), Names.end());
        return Names;
    }
    std::u16string Hint() { return Start.Main().InfoLabel->Caption(); }
};

} // namespace

TEST(ProjectCommandsAutoSave, ModesAreClampedAndSetTheInterval)
{
    TAutoSaveRig Rig;
    EXPECT_EQ(Rig.AutoSave().Mode(), 2) << "before the settings are read";
    // Requests outside 0 to 4 go to the nearest end, so -3 gives 0 and 9 gives 4. The intervals
    // are in milliseconds: 600000 is ten minutes, 900000 fifteen and 300000 five. Modes 3 and 4
    // share an interval and differ in when they may save.
    const struct {
        int32_t Asked, Mode;
        uint32_t Interval;
    } Cases[] = {{-3, 0, 600000}, {0, 0, 600000}, {1, 1, 900000}, {2, 2, 600000},
                 {3, 3, 300000},  {4, 4, 300000}, {9, 4, 300000}};
    for (const auto& C : Cases) {
        Rig.AutoSave().SetAutoSaveInterval(C.Asked);
        EXPECT_EQ(Rig.AutoSave().Mode(), C.Mode) << C.Asked;
        EXPECT_EQ(Rig.AutoSave().AutoSaveTimer->Interval(), C.Interval) << C.Asked;
    }
}

TEST(ProjectCommandsAutoSave, ModeZeroOnlyReminds)
{
    TAutoSaveRig Rig;
    Rig.AutoSave().SetAutoSaveInterval(0);
    Rig.Edit(u"changed");
    EXPECT_TRUE(Rig.AutoSave().AutoSaveTimer->Enabled());
    Rig.Advance(600000);
    EXPECT_EQ(Rig.Hint(), u"^hRemember: save often!");
    EXPECT_TRUE(Rig.AutoSave().AutoSaveTimer->Enabled()) << "the reminder repeats";
    EXPECT_TRUE(Rig.Backups().empty());
    // The reminder saves nothing, so the project stays at 1, changed and not autosaved. An
    // autosave would have moved it to 2.
    EXPECT_EQ(Rig.Project().ProjectChanged(), 1);
}

TEST(ProjectCommandsAutoSave, EachChangeIsAutosavedOnceAnIntervalLaterUnderAFreeName)
{
    TAutoSaveRig Rig;
    Rig.Edit(u"first");
    EXPECT_TRUE(Rig.AutoSave().AutoSaveTimer->Enabled());
    EXPECT_TRUE(Rig.Backups().empty());
    // Index 2 is the mode in force before the settings are read, with an interval of 600000.
    Rig.Advance(AutoSaveIntervals[2]);
    ASSERT_EQ(Rig.Backups(), std::vector<std::string>{"Untitled (autosaved at 9h41).vnp"});
    // The value 2 means changed but already autosaved. The project still counts as unsaved, yet
    // the timer stays off until the next edit.
    EXPECT_EQ(Rig.Project().ProjectChanged(), 2);
    EXPECT_FALSE(Rig.AutoSave().AutoSaveTimer->Enabled());
    EXPECT_EQ(Rig.Start.Posts().DebugLog.back(), "Autosaved to Untitled (autosaved at 9h41).vnp with success");
    Rig.Advance(600000);
    EXPECT_EQ(Rig.Backups().size(), 1u) << "no change, no autosave";

    Rig.Edit(u"second");
    Rig.Advance(600000);
    // The clock still says 9h41, so the name is taken and the second backup gets _2 instead of
    // overwriting the first.
    EXPECT_EQ(Rig.Backups(), (std::vector<std::string>{"Untitled (autosaved at 9h41).vnp",
                                                       "Untitled (autosaved at 9h41)_2.vnp"}));
    EXPECT_EQ(GetLastBackupProject(), BackupFolder() + u"Untitled (autosaved at 9h41)_2.vnp");

    // The revert opens the newest as an untitled project.
    Rig.Edit(u"third");
    // The revert discards a changed project and asks first, so the answer is set up before the
    // click. The third edit is lost, and the genre returns to that of the newest backup.
    ScriptMsgBoxAnswers({{IDNO}});
    TTamborelMainForm& Main = Rig.Start.Main();
    Main.RevAutoSaveMenu->Click();
    EXPECT_EQ(EngineObjects->Model().Settings.Info.Genre, u"second");
    EXPECT_TRUE(Rig.Project().IsUntitled());
    EXPECT_EQ(Rig.Project().ProjectChanged(), 0);
}

// Autosaved or overwritten, each backup makes the browser read its folder again.
TEST(ProjectCommandsAutoSave, TheBrowserRereadsTheBackupFolderAfterEachBackup)
{
    struct TRescanRecorder final : TBrowserLinks {
        std::vector<std::u16string> Folders;
        TRescanRecorder() { InstallBrowserLinks(this); }
        ~TRescanRecorder() override { InstallBrowserLinks(nullptr); }
        void RescanFolderIfListed(const std::u16string& Folder) override { Folders.push_back(Folder); }
    };
    TAutoSaveRig Rig;
    // Declared after Rig, so the recorder is uninstalled before the program shuts down.
    TRescanRecorder Browser;
    Rig.Edit(u"changed");
    Rig.Advance(AutoSaveIntervals[2]);
    EXPECT_EQ(Browser.Folders, std::vector<std::u16string>{BackupFolder()});

    const std::u16string Song = Rig.Env.Temp.Path16("Song.vnp");
    TProjectCommands& Commands = *Rig.Start.Main().ProjectCommands;
    // The first write finds no old file and makes no backup. The second overwrites the song and
    // copies the old one to the backup folder, so the two writes together add a single rescan.
    ASSERT_TRUE(Commands.WriteProjectFile(Song));
    ASSERT_TRUE(Commands.WriteProjectFile(Song));
    EXPECT_EQ(Browser.Folders, (std::vector<std::u16string>{BackupFolder(), BackupFolder()})) << "the old song's copy";
}

TEST(ProjectCommandsAutoSave, OnlyTheMostCarefulModeSavesWhilePlayingAndBeforeRisks)
{
    for (const int32_t Mode : {1, 3, 4}) {
        SCOPED_TRACE(Mode);
        // A new rig for each mode starts with an empty backup folder, so the counts below do not
        // carry over.
        TAutoSaveRig Rig;
        Rig.AutoSave().SetAutoSaveInterval(Mode);
        // The hook other parts of the program call before a risky step. Only mode 4 saves there.
        const auto BeforeRisk = EngineObjects->MainWindowLinks().AutoSaveProject;
        ASSERT_TRUE(BeforeRisk);
        Rig.Edit(u"risky");
        BeforeRisk(AutoSaveBeforeRisk);
        EXPECT_EQ(Rig.Backups().size(), Mode == 4 ? 1u : 0u) << "before a plugin loads";

        // In mode 4 the save before the risk has already covered the first edit, so a second one
        // is needed to have something to save.
        Rig.Edit(u"playing");
        EngineObjects->Play(false);
        Rig.Advance(AutoSaveIntervals[size_t(Mode)]);
        EXPECT_EQ(Rig.Backups().size(), Mode == 4 ? 2u : 0u) << "while playing";
        // In modes 1 and 3 the timer runs out during playback and only sets this mark. The stop
        // then makes the one backup and clears it, whereas mode 4 has saved already and adds none.
        EXPECT_EQ(EngineObjects->Transport().AutoSavePending, Mode < 4);
        EngineObjects->Stop();
        Application->ProcessMessages();
        EXPECT_EQ(Rig.Backups().size(), Mode == 4 ? 2u : 1u) << "at the stop";
        EXPECT_FALSE(EngineObjects->Transport().AutoSavePending);
    }
}

TEST(ProjectCommandsAutoSave, AFailedAutosaveSaysSoAndTouchesNothing)
{
    TAutoSaveRig Rig;
    // A file where the backup folder goes: nothing can be written there.
    fs::create_directories(Rig.Env.Temp.Path("program/Data"));
    // BackupFolder now names a plain file, so neither the folder nor a backup in it can be
    // created.
    std::ofstream(Rig.Env.Temp.Path("program/Data/Backup")) << "in the way";
    Rig.Edit(u"changed");
    Rig.Advance(600000);
    EXPECT_EQ(Rig.Hint(), u"^hFailed autosaving");
    EXPECT_EQ(Rig.Start.Posts().DebugLog.back(), "\uE446Failed autosaving to Untitled (autosaved at 9h41).vnp\uE4FF");
    // The mark goes to 2 even though nothing was written, which is why the timer stays off until
    // the next edit.
    EXPECT_EQ(Rig.Project().ProjectChanged(), 2);
    EXPECT_FALSE(Rig.AutoSave().AutoSaveTimer->Enabled()) << "no retry before the next change";
    EXPECT_EQ(BackupList().Count(), 0);
}
