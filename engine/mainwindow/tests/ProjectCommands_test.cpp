// The project commands in the started program: the save question never drops a changed
// project unasked, open and save by file kind, new versions, recent files and the caption.
#include "engine/mainwindow/ProjectCommands.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/ProgramPaths.h"
#include "Units/base/WindowTools.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/MsgBoxRecorder.h"
#include "engine/app/CloseSignals.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/app/MainForms.h"
#include "engine/app/ProjectState.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/app/Transport.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/SongState.h"
#include "engine/channels/UndoHistory.h"
#include "engine/mixer/MixRoutine.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateModel.h"
#include "engine/mainwindow/GlobalCommandLinks.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/VNHintBar.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Menus.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"
#include "testing/ScopedOverride.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>
#include <tuple>

#include <sys/resource.h>

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;

// Answers the dialogs from a script: a name confirms, nullopt cancels; none left cancels.
struct TScriptedDialogs final : TProjectFileDialogs {
    // Each is used up from the front, one entry per dialog shown, so answers must be queued in the
    // order the dialogs will appear.
    std::deque<std::optional<std::u16string>> Opens, Saves;
    // Counts each save dialog, cancelled ones and those behind TProjectRig::Saved included.
    int32_t SavesShown = 0;
    // D.FileName is written only on a confirmation; a cancelled dialog leaves it as the caller set
    // it.
    static bool Answer(std::deque<std::optional<std::u16string>>& Script, TProjectFileDialog& D)
    {
        if (Script.empty())
            return false;
        const std::optional<std::u16string> Name = Script.front();
        Script.pop_front();
        if (Name)
            D.FileName = *Name;
        return Name.has_value();
    }
    bool ExecuteOpen(TProjectFileDialog& D) override { return Answer(Opens, D); }
    bool ExecuteSave(TProjectFileDialog& D) override
    {
        ++SavesShown;
        return Answer(Saves, D);
    }
};

// Makes writes fail for real by capping the size of the files this process may write, while it
// lives or until Restore. The cap holds for the whole process, not just for the project file.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        // Has to come first: the hard limit read here goes into the new limit, and Restore puts
        // the whole pair back.
        getrlimit(RLIMIT_FSIZE, &Saved);
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write returns an error that the program can handle. Restore does not undo this.
        std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. A lowered hard limit could not be raised again without
        // privileges.
        const rlimit Limit{Bytes, Saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &Limit);
    }
    ~TFileSizeLimit() { Restore(); }
    // May run twice, by hand and then from the destructor, since it just sets the same saved
    // values again.
    void Restore() { setrlimit(RLIMIT_FSIZE, &Saved); }

private:
    rlimit Saved{};
};

// Reads in binary for exact comparison; a file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& Path)
{
    std::ifstream F(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(F), {}};
}

// The program's message loop until the main window handled a close; true when that ended it.
bool RunUntilClosed()
{
    // A close that fails to arrive ends as a test failure after ten seconds instead of hanging the
    // run.
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    TMsg M;
    while (std::chrono::steady_clock::now() < Until) {
        if (!PeekMessage(M, nullptr, 0, 0, PM_REMOVE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // The quit may also be met in the normal flow of messages; it counts as ended just the
        // same.
        if (M.message == WM_QUIT)
            return true;
        TranslateMessage(M);
        DispatchMessage(M);
        // Tested after the dispatch, when the window has finished with the close, any question
        // included. If it let go, a quit message is already waiting.
        if (M.message == WM_CLOSE) {
            TMsg Quit;
            // Looks for the quit message alone and leaves others in the queue. None there means
            // that the close was refused.
            return PeekMessage(Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        }
    }
    ADD_FAILURE() << "the window heard no close";
    return false;
}

// One started program with scripted dialogs. Tests that run through several cases build a new rig
// for each, so no state passes from one to the next.
struct TProjectRig {
    TStartEnvironment Env;
    TMainWindowStart Start;
    TScriptedDialogs Dialogs;
    TProjectRig() { InstallProjectFileDialogs(&Dialogs); }
    // Comes before the members are destroyed, so the program lets go of Dialogs while it still
    // exists.
    ~TProjectRig() { InstallProjectFileDialogs(nullptr); }
    TProjectCommands& Commands() { return *Start.Main().ProjectCommands; }
    TProjectState& Project() { return EngineObjects->Project(); }
    // An edit the project keeps, as the engine reports it.
    void Edit(int32_t Mark)
    {
        // The number is kept as text, so Edit(128) is later recognised by the genre u"128".
        Genre() = Utf8ToUtf16(std::to_string(Mark));
        EngineObjects->Posts().SetProjectChanged();
    }
    // Goes through the global EngineObjects, so it can be called without a rig at hand but only
    // while one is alive.
    static std::u16string& Genre() { return EngineObjects->Model().Settings.Info.Genre; }
    // Edits, then saves under Name through Save As, and returns the full path. The name is
    // appended to the script, so answers still left in Saves would be used before it.
    std::u16string Saved(const std::string& Name, int32_t Mark)
    {
        Edit(Mark);
        Dialogs.Saves.push_back(Env.Temp.Path16(Name));
        EXPECT_TRUE(Commands().SaveAsMenuClick());
        return Env.Temp.Path16(Name);
    }
    // Includes the channels that the started project brings, so tests compare against an earlier
    // count.
    int32_t ChannelCount() { return EngineObjects->Rack().ChanList.Count(); }
};

TEST(ProjectCommands, ASavedProjectReopensWithEqualBytesAndItsNameInTheCaption)
{
    TProjectRig Rig;
    // Both clocks held still: the project's times are the same in every save.
    EngineObjects->MainWindowLinks().Clock = [] { return 46000.5; };
    Rig.Project().TickCount = [] { return 1000u; };
    // Must follow the two lines above: the working time then starts from the held clocks and not
    // from real ones.
    Rig.Project().ResetProjectWorkTime();
    TTamborelMainForm& Main = Rig.Start.Main();
    EXPECT_EQ(Main.Caption(), u"Velvona 12") << "untitled gives no title";
    // 125 beats per minute in thousandths, and unlike the 140000 of a new project, so each value
    // seen below points to its source.
    Main.TempoSelect->UpdateValue(125000, true);
    const std::u16string Song = Rig.Saved("Song.vnp", 128);
    EXPECT_EQ(Rig.Project().ProjectChanged(), 0);
    EXPECT_EQ(Main.Caption(), u"Song.vnp - Velvona 12");
    // Taken before anything else is loaded, to be compared with the save after the round trip.
    const std::string First = ReadBytes(Utf16ToUtf8(Song));

    // Puts a different project in between; without it the checks after the open would pass even if
    // nothing had been read.
    Rig.Commands().NewProject({});
    EXPECT_EQ(Main.Caption(), u"Velvona 12");
    EXPECT_EQ(Main.TempoSelect->Value(), 140000) << "the tempo shown is the new project's";
    Rig.Commands().OpenProject(Song);
    EXPECT_EQ(TProjectRig::Genre(), u"128");
    EXPECT_EQ(Main.TempoSelect->Value(), 125000);
    // The control and the song state hold the tempo separately, so both are checked.
    EXPECT_EQ(EngineObjects->Song().ProjectTempo, 125000);
    EXPECT_EQ(Main.Caption(), u"Song.vnp - Velvona 12");
    // The dialog script is empty and would cancel, so success means that the known name was used
    // without asking.
    EXPECT_TRUE(Rig.Commands().SaveMenuClick(false));
    // Equal bytes after save, load and save show that neither loading nor saving changed what is
    // stored.
    EXPECT_EQ(ReadBytes(Utf16ToUtf8(Song)), First);
}

// Every way a changed project is left (New, Open, a recent file, the window's close and a
// termination signal) asks first, and only a save that happened lets it go.
TEST(ProjectCommands, AChangedProjectIsNeverDroppedUnasked)
{
    // The last three all press Yes and differ in what follows: the save works, Save As is
    // cancelled, or the write fails.
    enum TAnswer { Cancel, No, Yes, YesUntitled, YesFailing };
    struct TWay {
        const char* Name;
        // Tells the ways that end the program from those that only load another project.
        bool Closes;
        // True when the program ended.
        std::function<bool(TProjectRig&, const std::u16string& Other)> Leave;
    };
    const TWay Ways[] = {
        {"new", false, [](TProjectRig& R, const std::u16string&) {
             // Needs no other project, so the second argument is unused.
             R.Commands().NewMenuClick();
             return false;
         }},
        {"open", false, [](TProjectRig& R, const std::u16string& Other) {
             R.Dialogs.Opens.push_back(Other);
             R.Commands().OpenMenuClick(true);
             return false;
         }},
        {"recent", false, [](TProjectRig& R, const std::u16string& Other) {
             // The message carries the index into RecentFiles, so the slot filled here and the 3
             // sent with it must agree.
             R.Project().RecentFiles[3] = Other;
             SendMessage(R.Start.Main().Handle(), WM_ReopenRecentFile, 3, 0);
             return false;
         }},
        {"close button", true, [](TProjectRig& R, const std::u16string&) {
             const vntest::TScopedOverride<bool> Standalone(Hosted, false);
             SendMessage(R.Start.Main().Handle(), WM_CLOSE, 0, 0);
             TMsg Quit;
             // Takes the quit message off the queue as well, so it cannot end the loop of a later
             // case.
             return PeekMessage(Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
         }},
        {"SIGTERM", true, [](TProjectRig& R, const std::u16string&) {
             const vntest::TScopedOverride<bool> Standalone(Hosted, false);
             // Must exist before the signal is raised, because the default action of SIGTERM would
             // end the test process.
             const TCloseSignals Signals(R.Start.Main().Handle());
             raise(SIGTERM);
             // The signal reaches the window through the message queue, so the loop has to run
             // before there is any answer to see.
             return RunUntilClosed();
         }},
    };
    // Five ways with five answers give 25 cases, each in a program started afresh.
    for (const TWay& Way : Ways)
        for (TAnswer A : {Cancel, No, Yes, YesUntitled, YesFailing}) {
            SCOPED_TRACE(std::string(Way.Name) + " answer " + std::to_string(int(A)));
            TProjectRig Rig;
            // Saved first so that the open and recent cases have a project to go to; Song then
            // becomes the current one.
            const std::u16string Other = Rig.Saved("Other.vnp", 100);
            std::u16string Song;
            // Leaves a project without a file name, so that Yes has to go through Save As.
            if (A == YesUntitled)
                Rig.Commands().NewProject({});
            else
                Song = Rig.Saved("Song.vnp", 120);
            const std::string Before = Song.empty() ? "" : ReadBytes(Utf16ToUtf8(Song));
            // Files may not grow past 1 KiB meanwhile: the save's write fails.
            TFileSizeLimit Limit(A == YesFailing ? 1024 : RLIM_INFINITY);
            // 133 differs from the 100 and 120 already saved, so finding it again means that the
            // edited project is still loaded.
            Rig.Edit(133);
            ScriptMsgBoxAnswers({{A == Cancel ? IDCANCEL : A == No ? IDNO : IDYES}});
            if (A == YesUntitled)
                Rig.Dialogs.Saves.push_back(std::nullopt);
            // Drops what the preparation showed, which makes the first box below the save
            // question.
            TakePresentedMsgBoxes();
            const bool Ended = Way.Leave(Rig, Other);
            // Lifted at once, before results are read and any failure output is written.
            Limit.Restore();

            const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
            ASSERT_FALSE(Boxes.empty());
            // 35 is MB_YESNOCANCEL (3) plus MB_ICONQUESTION (32).
            EXPECT_EQ(Boxes[0].Flags, 35u);
            // Yes alone is not enough to let the project go: if Save As is cancelled or the write
            // fails, the edit exists only in memory.
            const bool Stays = A == Cancel || A == YesUntitled || A == YesFailing;
            // Changed (1), or changed and autosaved on the way (2): either keeps it.
            EXPECT_EQ(Rig.Project().ProjectChanged() != 0, Stays);
            EXPECT_EQ(Ended, Way.Closes && !Stays) << "the program ends only once nothing is lost";
            if (Stays) {
                EXPECT_EQ(TProjectRig::Genre(), u"133") << "the changed project is still loaded";
            }
            if (A == YesUntitled) {
                // The first was for saving Other.vnp during preparation, the second is the
                // cancelled one.
                EXPECT_EQ(Rig.Dialogs.SavesShown, 2) << "Save As asked for a name";
            }
            if (A == YesFailing) {
                // The question, then the message about the failed write.
                ASSERT_EQ(Boxes.size(), 2u);
                EXPECT_EQ(Boxes[1].Body, u"Could not save to the file |" + Song + u"|.");
                // The failed write must not have cut or emptied the file that was there before.
                EXPECT_EQ(ReadBytes(Utf16ToUtf8(Song)), Before);
            }
            if (A == Yes) {
                EXPECT_NE(ReadBytes(Utf16ToUtf8(Song)), Before) << "saved before going on";
            }
        }
}

TEST(ProjectCommands, OpeningGoesByTheFilesKind)
{
    TProjectRig Rig;
    const std::u16string Song = Rig.Saved("Song.vnp", 128);
    // The base for the counts below: opening a file that is no project may add channels but does
    // not replace these.
    const int32_t Channels = Rig.ChannelCount();
    TakePresentedMsgBoxes();

    Rig.Commands().OpenProject(Rig.Env.Temp.Path16("Gone.vnp"));
    std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Body, u"The file doesn't exist or has been moved.");
    EXPECT_EQ(Boxes[0].Flags, 16u);

    // These two kinds leave both the channels and the project's name alone. The second also has
    // its extension in capitals.
    for (const char* Name : {"Groove.dqg", "Beat.RBS"}) {
        std::ofstream(Rig.Env.Temp.Path(Name)) << "x";
        Rig.Commands().OpenProject(Rig.Env.Temp.Path16(Name));
        EXPECT_EQ(Rig.ChannelCount(), Channels) << Name;
        EXPECT_EQ(Rig.Project().ProjectZipName, Song) << Name;
    }

    // A score gets a channel of its own, made from the program's score track, selected alone.
    std::ofstream(Rig.Env.Temp.Path("Tune.bsc")) << "x";
    // The content is no real score; the channel is made all the same, so only the choice by
    // extension is tested.
    Rig.Commands().OpenProject(Rig.Env.Temp.Path16("Tune.bsc"));
    ASSERT_EQ(Rig.ChannelCount(), Channels + 1);
    TChannelRack& Rack = EngineObjects->Rack();
    // The added channel has index Channels, the last one; every earlier channel must have lost its
    // selection.
    for (int32_t I = 0; I <= Channels; ++I)
        EXPECT_EQ(Rack.ChanList.GetChannel(I)->Selected, I == Channels) << I;
    EXPECT_EQ(Rig.Project().ProjectZipName, Song);

    // A MIDI file goes to the editors, its channels after the last one.
    struct TMIDIImports final : TGlobalCommandLinks {
        // Records the arguments in place of a real import, so the test can check what the command
        // hands over.
        std::vector<std::tuple<std::u16string, int32_t, int32_t>> Calls;
        void ImportMIDIFileToEditor(const std::u16string& Name, int32_t ChanIndex, int32_t Flags) override
        {
            Calls.emplace_back(Name, ChanIndex, Flags);
        }
    } Imports;
    InstallGlobalCommandLinks(&Imports);
    std::ofstream(Rig.Env.Temp.Path("Tune.MID")) << "x";
    Rig.Commands().OpenProject(Rig.Env.Temp.Path16("Tune.MID"));
    // Taken out before the checks: a failing ASSERT leaves the test, and the program would be left
    // with a pointer to a local object.
    InstallGlobalCommandLinks(nullptr);
    ASSERT_EQ(Imports.Calls.size(), 1u);
    // The score above took index Channels, so the first free place is Channels + 1.
    EXPECT_EQ(Imports.Calls[0], std::make_tuple(Rig.Env.Temp.Path16("Tune.MID"), Channels + 1, 3));
    TakePresentedMsgBoxes();

    std::ofstream(Rig.Env.Temp.Path("Damaged.vnp")) << "not a project";
    Rig.Commands().OpenProject(Rig.Env.Temp.Path16("Damaged.vnp"));
    Boxes = TakePresentedMsgBoxes();
    // One bad file must give one message, not one per step that fails.
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Body, u"An error occurred while reading the VNP file.\r\rIt may be corrupted, or some "
                             u"plugin caused an error while opening.");
    EXPECT_EQ(Rig.Project().ProjectFileName, Song) << "the previous name is kept";

    // Has to lie in the program's own backup folder, since the place is what is being tested. It
    // is outside the temporary folder, so it is removed by hand below.
    const std::string Backup = Utf16ToUtf8(ProgramFolder) + "Data/Backup/ProjectCommandsTest.vnp";
    std::filesystem::create_directories(std::filesystem::path(Backup).parent_path());
    // Overwriting is allowed so that a copy left by an interrupted run does not make this throw.
    std::filesystem::copy_file(Utf16ToUtf8(Song), Backup, std::filesystem::copy_options::overwrite_existing);
    Rig.Commands().OpenProject(Utf8ToUtf16(Backup));
    EXPECT_TRUE(Rig.Project().IsUntitled()) << "a restored backup is never saved over";
    std::filesystem::remove(Backup);

    // Set by hand to imitate an open in progress. The project is untitled at this point, so taking
    // on Song's name would show that the second open went ahead.
    Rig.Project().OpeningProject = true;
    Rig.Commands().OpenProject(Song);
    EXPECT_TRUE(Rig.Project().IsUntitled()) << "a second open is refused";
}

// The previous project's history, takes, touched controls and play position must not reach the
// opened one: an undo there would act on the old project's steps.
TEST(ProjectCommands, OpeningAProjectLeavesNothingOfThePreviousOne)
{
    TProjectRig Rig;
    const std::u16string Song = Rig.Saved("Song.vnp", 128);
    TTamborelMainForm& Main = Rig.Start.Main();
    TUndoHistory& Undo = EngineObjects->Undo();
    // Two steps are recorded, so the single one expected later cannot be a leftover count.
    Undo.SaveProjectUndo(u"old edit", UF_Notes);
    Undo.SaveProjectUndo(u"older edit", UF_Notes);
    TSongState& S = EngineObjects->Song();
    // From here on each value is moved away from its rest state; otherwise the zero and default
    // checks after the open would prove nothing.
    S.RecNoteEvents.AddNoteEvent(0, 0x34000, 24, 60, 0, DefaultNoteLevels);
    S.RecCtrlEvents.AddEventAtTime(0, GlobalMainVol, 100);
    TTransport& T = EngineObjects->Transport();
    T.TouchEvent(GlobalMainVol, true);
    T.PerformanceMode = true;
    T.PerformanceStart = 384;
    EngineObjects->Routine().SongLoopStart = 192;
    T.SliderPos = 960;
    T.SetSongPosTicks(960);
    // Half the default for the volume and 100 above it for the pitch, so both controls have
    // something to go back from.
    Main.MainVolSlider->UpdateValue(Main.MainVolSlider->DefaultValue() / 2, true);
    Main.MainPitchSlider->UpdateValue(Main.MainPitchSlider->DefaultValue() + 100, true);

    // This file is already the current project; opening it again must clear the session state all
    // the same.
    Rig.Commands().OpenProject(Song);
    ASSERT_EQ(Rig.Project().ProjectFileName, Song);
    // An ASSERT, because the next line reads item 0.
    ASSERT_EQ(Undo.UndoCount, 1) << "only the reset step";
    EXPECT_EQ(Undo.GetUndoItem(0)->Name, u"Last reset");
    EXPECT_EQ(S.RecNoteEvents.Count(), 0);
    EXPECT_EQ(S.RecCtrlEvents.Count(), 0);
    EXPECT_FALSE(T.IsEventTouched(GlobalMainVol));
    EXPECT_FALSE(T.PerformanceMode);
    EXPECT_EQ(T.PerformanceStart, 0);
    EXPECT_EQ(EngineObjects->Routine().SongLoopStart, 0);
    EXPECT_EQ(T.SliderPos, 0);
    EXPECT_EQ(T.SongPosTicks(), 0);
    EXPECT_EQ(EngineObjects->Routine().PlayRangeStart, 0) << "the play range follows";
    EXPECT_EQ(Main.MainVolSlider->Value(), Main.MainVolSlider->DefaultValue());
    EXPECT_EQ(Main.MainPitchSlider->Value(), Main.MainPitchSlider->DefaultValue());
}

// A generator whose plugin is gone still plays its sample; a layer never holds a layer; every
// channel plays into a mixer track.
TEST(ProjectCommands, ChannelsAreMadeSoundAfterALoadAndALayerChange)
{
    TProjectRig Rig;
    TChannelRack& Rack = EngineObjects->Rack();
    TPublicChannel& Generator = InsertChannel(Rack, InsertAtEnd, false);
    // Set directly instead of through SetType and OpenPlugin, which leaves a generator without a
    // plugin for the file to store.
    Generator.ChanType = ChanType_Generator;  // no plugin opened: not valid
    // The index is kept because the channel is looked up afresh after the open; the reference is
    // used only up to that point.
    const int32_t GeneratorAt = Rack.ChanList.IndexOf(&Generator);
    const std::u16string Song = Rig.Saved("Song.vnp", 128);
    Rig.Commands().OpenProject(Song);
    ASSERT_EQ(Rig.Project().ProjectFileName, Song);
    EXPECT_EQ(Rack.ChanList.GetChannel(GeneratorAt)->ChanType, ChanType_Sampler);

    TPublicChannel& Inner = InsertChannel(Rack, InsertAtEnd, false);
    TPublicChannel& Outer = InsertChannel(Rack, InsertAtEnd, false);
    TPublicChannel& Sound = *Rack.ChanList.GetChannel(0);
    // Both are turned into layers, so Outer can be given one member that is not allowed and one
    // that is.
    Inner.ChanType = Outer.ChanType = ChanType_Layer;
    Outer.LayerList = {&Inner, &Sound};
    // -1 is no mixer track; ValidateChannels is expected to bring it to track 0.
    Sound.SetTargetFXTrack(-1);
    Rack.Links.ValidateChannels();
    // Only the layer is dropped from the list; the ordinary channel stays.
    EXPECT_EQ(Outer.LayerList, (std::vector<TChannel*>{&Sound}));
    EXPECT_EQ(Sound.TargetFXTrack(), 0);
}

// While a project loads the cursor is busy and the hint bar's second line says so; both go
// once the open is over, whether the file was read or not.
TEST(ProjectCommands, WhileAProjectOpensTheCursorIsBusyAndTheHintBarSaysSo)
{
    TProjectRig Rig;
    const std::u16string Song = Rig.Saved("Song.vnp", 128);
    std::ofstream(Rig.Env.Temp.Path("Damaged.vnp")) << "not a project";
    const vntest::TScopedOverride<int32_t> PlainCursor(FancyAnimationsLevel, 0);
    // A reference to the live hook, so assigning to it below changes what the program calls during
    // an open.
    std::function<void()>& Reset = EngineObjects->MainWindowLinks().ResetWindows;
    const std::function<void()> ProgramReset = Reset;
    HCURSOR CursorMeanwhile = IDC_ARROW;
    std::u16string TextMeanwhile;
    // Called in the middle of the open, the moment at which the cursor and the text can be seen.
    // It passes on to the program's own reset, so the open runs as usual.
    Reset = [&] {
        CursorMeanwhile = GetCursor();
        TextMeanwhile = HintBarLine2;
        ProgramReset();
    };
    // A known start: finding the arrow again later means that the busy cursor was taken back.
    SetCursor(IDC_ARROW);
    Rig.Commands().OpenProject(Song);
    EXPECT_NE(CursorMeanwhile, IDC_ARROW);
    EXPECT_EQ(TextMeanwhile, u"Загрузка проекта, ESC.. для отмены");
    EXPECT_EQ(GetCursor(), IDC_ARROW);
    EXPECT_EQ(HintBarLine2, u"");
    // The failing path leaves the open by another route and must clean up the same two things.
    Rig.Commands().OpenProject(Rig.Env.Temp.Path16("Damaged.vnp"));
    EXPECT_EQ(GetCursor(), IDC_ARROW) << "also after a file that could not be read";
    EXPECT_EQ(HintBarLine2, u"");
    // Needed before the test ends: the hook refers to locals that are destroyed before Rig, and
    // the program would still hold it while closing.
    Reset = ProgramReset;
    TakePresentedMsgBoxes();
}

TEST(ProjectCommands, SaveNewVersionNumbersTheName)
{
    struct TCase {
        const char* Current;
        // Null when no file stands in the way; otherwise a file that already has the next name.
        const char* Taken;
        const char* Written;
    };
    // A name without a number goes on with _2, and a taken name is passed over, so song gives
    // song_3 when song_2 exists. An existing number is raised by one. A bare trailing underscore
    // has no number yet and gets 1.
    const TCase Cases[] = {
        {"song.vnp", nullptr, "song_2.vnp"},
        {"song.vnp", "song_2.vnp", "song_3.vnp"},
        {"song_2.vnp", nullptr, "song_3.vnp"},
        {"mix_.vnp", nullptr, "mix_1.vnp"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Current);
        // A new folder for each case, so files written by one do not count as taken names in the
        // next.
        TProjectRig Rig;
        Rig.Saved(C.Current, 128);
        if (C.Taken)
            std::ofstream(Rig.Env.Temp.Path(C.Taken)) << "x";
        // No dialog answer is left in the script, so the new name comes from the command itself.
        EXPECT_TRUE(Rig.Commands().SaveMenuClick(true));
        // The project goes on under the new name, so a later plain save does not touch the earlier
        // version.
        EXPECT_EQ(Rig.Project().ProjectFileName, Rig.Env.Temp.Path16(C.Written));
        EXPECT_TRUE(std::filesystem::exists(Rig.Env.Temp.Path(C.Written)));
    }
}

// The tool bar's save button saves as; its right button saves a new version.
TEST(ProjectCommands, TheSaveAsButtonSavesAsAndItsRightButtonANewVersion)
{
    TProjectRig Rig;
    TQuickBtn& Button = *Rig.Start.Main().SaveAsBtn;
    Rig.Edit(128);
    Rig.Dialogs.Saves.push_back(Rig.Env.Temp.Path16("tune.vnp"));
    Button.OnClick(Button);
    EXPECT_TRUE(std::filesystem::exists(Rig.Env.Temp.Path("tune.vnp")));
    // A press of the left button comes before each click; if it saved a version too, every Save As
    // would write a second file.
    Button.OnMouseDown(Button, TMouseButton::mbLeft, {}, 0, 0);
    EXPECT_FALSE(std::filesystem::exists(Rig.Env.Temp.Path("tune_2.vnp")));
    Button.OnMouseDown(Button, TMouseButton::mbRight, {}, 0, 0);
    EXPECT_TRUE(std::filesystem::exists(Rig.Env.Temp.Path("tune_2.vnp")));
    // The number was added to the name given in the Save As before, so the button works on the
    // current project's name.
    EXPECT_EQ(Rig.Project().ProjectFileName, Rig.Env.Temp.Path16("tune_2.vnp"));
}

TEST(ProjectCommands, SavingIntoTheBackupFolderAsksFirst)
{
    TProjectRig Rig;
    Rig.Edit(128);
    const std::u16string Backup = ProgramFolder + u"Data/Backup/ProjectCommandsSave.vnp";
    TakePresentedMsgBoxes();
    ScriptMsgBoxAnswers({{IDCANCEL}});
    // The dialog itself is confirmed; it is the warning after it that gets cancelled.
    Rig.Dialogs.Saves.push_back(Backup);
    EXPECT_FALSE(Rig.Commands().SaveAsMenuClick());
    const std::vector<TMsgBoxContent> Boxes = TakePresentedMsgBoxes();
    ASSERT_EQ(Boxes.size(), 1u);
    // 49 is MB_OKCANCEL (1) plus MB_ICONWARNING (48).
    EXPECT_EQ(Boxes[0].Flags, 49u);
    // Refusing the folder is no save, so the project still counts as changed.
    EXPECT_EQ(Rig.Project().ProjectChanged(), 1);
    EXPECT_FALSE(std::filesystem::exists(Utf16ToUtf8(Backup)));
}

TEST(ProjectCommands, RecentFilesKeepTenNewestFirstWithTheirShortcuts)
{
    TProjectRig Rig;
    // Eleven saves for ten places: Song11 ends at index 0 and Song2 at index 9, while Song1 drops
    // out.
    for (int32_t I = 1; I <= 11; ++I)
        Rig.Saved("Song" + std::to_string(I) + ".vnp", 100 + I);
    const auto& Recent = Rig.Project().RecentFiles;
    EXPECT_EQ(Recent[0], Rig.Env.Temp.Path16("Song11.vnp"));
    EXPECT_EQ(Recent[9], Rig.Env.Temp.Path16("Song2.vnp")) << "the oldest fell off";
    // Song5 was at index 6. It moves to 0, Song11 to Song6 shift from 0-5 to 1-6, and the entries
    // from Song4 on stay where they were.
    Rig.Saved("Song5.vnp", 105);
    EXPECT_EQ(Recent[0], Rig.Env.Temp.Path16("Song5.vnp"));
    EXPECT_EQ(Recent[9], Rig.Env.Temp.Path16("Song2.vnp")) << "an entry moved up, none fell off";

    Application->ProcessMessages();  // the menu follows on the refresh
    TTamborelMainForm& Main = Rig.Start.Main();
    TMenuItem* File = Main.LastFilesMenu->Parent();
    // The recent files are items of the File menu itself, placed between LastFilesMenu and
    // ExitSepMenu.
    const int32_t First = File->IndexOf(Main.LastFilesMenu) + 1;
    ASSERT_EQ(File->IndexOf(Main.ExitSepMenu) - First, 10);
    EXPECT_TRUE(Main.LastFilesMenu->Visible());
    // The caption shows the bare name, although the list keeps full paths.
    EXPECT_EQ(File->Items(First)->Caption, u"Song5.vnp");
    // The tenth item gets the digit 0, as there is no single key for 10.
    EXPECT_EQ(File->Items(First + 9)->ShortCut, ShortCut('0', {ssCtrl}));

    // The list now begins Song5, Song11, Song10, so the third item is Song10, which was saved with
    // the mark 100 + 10.
    File->Items(First + 2)->Click();  // posts the reopen
    Application->ProcessMessages();
    EXPECT_EQ(Rig.Project().ProjectFileName, Rig.Env.Temp.Path16("Song10.vnp"));
    EXPECT_EQ(TProjectRig::Genre(), u"110");
}

TEST(ProjectState, APauseOfTenMinutesIsNoWorkingTime)
{
    TProjectRig Rig;
    TProjectState& P = Rig.Project();
    uint32_t Tick = 1000;
    // Reads Tick by reference, so raising the variable moves the program's clock without waiting.
    P.TickCount = [&Tick] { return Tick; };
    P.ResetProjectWorkTime();
    const double Start = EngineObjects->Model().MainWindow.WorkStart;
    // One millisecond short of the limit, so the time still counts as work and the start stays
    // where it is.
    Tick += WorkPauseMS - 1;
    P.UpdateProjectWorkTime();
    EXPECT_EQ(EngineObjects->Model().MainWindow.WorkStart, Start) << "a shorter pause counts";
    // Measured from the update just before, which makes this pause exactly the limit; the limit
    // itself already counts as a pause.
    Tick += WorkPauseMS;
    P.UpdateProjectWorkTime();
    // A pause is left out by moving the start forward by its length. WorkStart is in days, hence
    // the division by the 86400000 milliseconds of a day; a pause of 600000 ms would be about
    // 0.00694.
    EXPECT_NEAR(EngineObjects->Model().MainWindow.WorkStart - Start, double(WorkPauseMS) / 86400000, 1e-9);
}

} // namespace

// The shipped templates are listed by their folders; the one "New" opens is marked, and a
// template item asks about a changed project, starts a new one from it and takes the mark.
TEST(ProjectCommands, TheTemplatesMenuStartsANewProjectFromTheChosenTemplate)
{
    TProjectRig Rig;
    TTamborelMainForm& Main = Rig.Start.Main();
    TMenuItem& Menu = *Main.TemplatesMenu;
    ASSERT_EQ(Menu.Count(), 2);
    TMenuItem& Minimal = *Menu.Items(0);
    TMenuItem& Other = *Menu.Items(1);
    ASSERT_EQ(Minimal.Caption, u"Minimal");
    ASSERT_EQ(Other.Caption, u"Other");
    // Each folder must hold exactly one template, because the items are taken by index just below.
    ASSERT_EQ(Minimal.Count(), 1);
    ASSERT_EQ(Other.Count(), 1);
    TMenuItem& Basic = *Minimal.Items(0);
    TMenuItem& PatchBank = *Other.Items(0);
    EXPECT_EQ(PatchBank.Caption, u"Patch bank");
    // Reads the four marks afresh at each call, in menu order: each folder followed by its
    // template.
    const auto Marks = [&] {
        return std::vector<bool>{Minimal.Default, Basic.Default, Other.Default, PatchBank.Default};
    };
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, false, false}));
    // Kept to show that a cancelled choice leaves the current template as it was.
    const std::u16string Default = Rig.Project().CurrentTemplateFile;

    Rig.Edit(5);
    // Cancelling the question must undo the whole choice: the project, the current template, the
    // marks and the check.
    ScriptMsgBoxAnswers({{IDCANCEL}});
    PatchBank.Click();
    EXPECT_EQ(Rig.Project().ProjectChanged(), 1);
    EXPECT_EQ(TProjectRig::Genre(), u"5");
    EXPECT_EQ(Rig.Project().CurrentTemplateFile, Default);
    EXPECT_EQ(Marks(), (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(Basic.Checked()) << "the check goes back to the current template";

    // No gives up the edit, so this time the same click goes through.
    ScriptMsgBoxAnswers({{IDNO}});
    PatchBank.Click();
    EXPECT_TRUE(Rig.Project().CurrentTemplateFile.ends_with(u"Data/Projects/Templates/Other/Patch bank/Patch bank.vnp"));
    // A project fresh from a template counts as unchanged, so leaving it at once asks nothing.
    EXPECT_EQ(Rig.Project().ProjectChanged(), 0);
    EXPECT_EQ(TProjectRig::Genre(), u"") << "the new project is the template's";
    EXPECT_EQ(Main.InfoLabel->Caption(), u"Patch bank kit loaded");
    // The mark moves on both levels, from Minimal and its template to Other and its template.
    EXPECT_EQ(Marks(), (std::vector<bool>{false, false, true, true}));
    EXPECT_TRUE(PatchBank.Checked());
    EXPECT_FALSE(Basic.Checked());
    TakePresentedMsgBoxes();
}
