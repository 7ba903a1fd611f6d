// Opening and saving a project of 200 channels (step data in four patterns) and 999 patterns of
// 1,000 notes through the main window's open and save commands, in the started program with its
// window shown, against the state file's load and save alone on the same engine and file.
#include "RatioReporter.h"
#include "engine/app/BrivoIntf.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/ProjectState.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/StepLines.h"
#include "engine/channels/SongPatterns.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateReader.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/ProjectCommands.h"
#include "engine/mixer/AudioOutput.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int32_t ChannelCount = 200;
constexpr int32_t NotesPerPattern = 1000;
constexpr int32_t StepPatterns = 4;
// Each open or save takes a good part of a second: a fixed count keeps the run short.
constexpr int32_t Runs = 5;

struct TQuietHost final : TEngineHostRecord {
    void HostNotify(int32_t, int32_t, int32_t) override {}
    void HostMIDIOut(int32_t, int32_t) override {}
};

// The open dialog confirms the bench's file.
struct TFixedOpenDialog final : TProjectFileDialogs {
    std::u16string FileName;
    bool ExecuteOpen(TProjectFileDialog& D) override
    {
        D.FileName = FileName;
        return true;
    }
};

// The program started as a host starts it, on a home of its own, with the big project saved.
struct TStartedProgram {
    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Temp;
    TQuietHost Host;
    TBrivoComInstance* Instance = nullptr;
    TFixedOpenDialog Dialog;
    std::u16string File = Temp.Path16("Big.vnp");

    TStartedProgram()
    {
        setenv("TMPDIR", Temp.Folder.c_str(), 1);
        setenv("VELVONA_AUDIO", "null", 1);
        InstallMainWindow();
        Host.Flags = hfHosted | hfNoSplash | hfNoStartSound;
        if (StartBrivoInstance(&Host, &Instance) != BrivoStarted)
            std::abort();
        Instance->ShowMainWindow(1);
        InstallProjectFileDialogs(&Dialog);
        Dialog.FileName = File;
        FillProject();
        if (SaveStateFile(File, sfProject, TStateTarget{}, false, EngineObjects->Model()) != 0)
            std::abort();
        // Nothing to save: the open command opens at once.
        EngineObjects->Project().SetProjectChanged(0);
    }
    ~TStartedProgram()
    {
        InstallProjectFileDialogs(nullptr);
        Instance->DestroyObject();
    }
    TProjectCommands& Commands() { return *dynamic_cast<TTamborelMainForm&>(*AppForm(TAppForm::MainForm)).ProjectCommands; }

    static void FillProject()
    {
        TEngineObjects& E = *EngineObjects;
        for (int32_t C = E.Rack().ChanList.Count(); C < ChannelCount; ++C) {
            TPublicChannel& Chan = InsertChannel(E.Rack(), InsertAtEnd, false);
            for (int32_t Pat = 1; Pat <= StepPatterns; ++Pat)
                for (int32_t Step = 0; Step < 16; Step += 2) {
                    Chan.SSGrid.Lines.SetFX(Pat, Step, spDot, 1);
                    Chan.SSGrid.Lines.SetFX(Pat, Step, spVelocity, uint8_t(64 + Step));
                }
        }
        for (int32_t Pat = 1; Pat <= LastPatNum; ++Pat) {
            TNoteRecChannel& Notes = E.Patterns().GetPatNoteRecChan(Pat, false);
            Notes.SetCapacity(NotesPerPattern);
            for (int32_t I = 0; I < NotesPerPattern; ++I)
                Notes.AddNoteEvent(I * 24, 0x14000, 20, 48 + I % 36, 0, MakeNoteLevels(100));
            E.Patterns().Pattern(Pat).Name = u"Pattern";
        }
    }
};

TStartedProgram& Program()
{
    static TStartedProgram* P = new TStartedProgram;
    return *P;
}

void BM_OpenThroughCommands(benchmark::State& State)
{
    TStartedProgram& P = Program();
    for (auto _ : State)
        P.Commands().OpenMenuClick(true);
    if (EngineObjects->Project().ProjectFileName != P.File || EngineObjects->Rack().ChanList.Count() != ChannelCount)
        State.SkipWithError("the project did not open");
}

// On a quiet output, as the open command loads: an audio thread mixing meanwhile would slow
// the reference, not the commands.
void BM_LoadStateFile(benchmark::State& State)
{
    TStartedProgram& P = Program();
    EngineObjects->Output().SuspendAudioOutput();
    for (auto _ : State)
        if (LoadStateFile(P.File, sfProject, TStateTarget{}, EngineObjects->Model()) != StateLoadOK)
            State.SkipWithError("the project did not load");
    EngineObjects->Output().ResumeAudioOutput();
}

void BM_SaveThroughCommands(benchmark::State& State)
{
    TStartedProgram& P = Program();
    P.Commands().OpenProject(P.File);
    for (auto _ : State)
        if (!P.Commands().SaveMenuClick(false))
            State.SkipWithError("the project was not saved");
}

// With the backup the save command keeps, as the command asks for it.
void BM_SaveStateFile(benchmark::State& State)
{
    TStartedProgram& P = Program();
    for (auto _ : State)
        if (SaveStateFile(P.File, sfProject, TStateTarget{}, true, EngineObjects->Model()) != 0)
            State.SkipWithError("the project was not saved");
}

BENCHMARK(BM_OpenThroughCommands)->Unit(benchmark::kMillisecond)->Iterations(Runs)->UseRealTime();
BENCHMARK(BM_LoadStateFile)->Unit(benchmark::kMillisecond)->Iterations(Runs)->UseRealTime();
BENCHMARK(BM_SaveThroughCommands)->Unit(benchmark::kMillisecond)->Iterations(Runs)->UseRealTime();
BENCHMARK(BM_SaveStateFile)->Unit(benchmark::kMillisecond)->Iterations(Runs)->UseRealTime();

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctReal);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("project_open_command_vs_LoadStateFile", "BM_OpenThroughCommands/iterations:5/real_time",
                        "BM_LoadStateFile/iterations:5/real_time");
    Reporter.PrintRatio("project_save_command_vs_SaveStateFile", "BM_SaveThroughCommands/iterations:5/real_time",
                        "BM_SaveStateFile/iterations:5/real_time");
    delete &Program();
    return 0;
}
