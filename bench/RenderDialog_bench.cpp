// The render dialog's cost to a render: the graph's sampler song rendered to a WAV file through
// the dialog, from its start button until it has closed (its gauge updated on the animation
// clock, pending paints dispatched, the main window's caption set), against the same render
// started without a window, same options, both on two cores on the headless window system's real
// clock; target within 1.05.
#include "GraphRenderSong.h"
#include "RatioReporter.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/FontCacheLibrary.h"
#include "engine/app/EngineRenderDialogLinks.h"
#include "engine/app/GUIUnits.h"
#include "engine/app/Transport.h"
#include "engine/mixer/WAVRenderForm.h"
#include "platform/fontcache/FontCache.h"
#include "platform/vcl/Application.h"
#include "platform/win/WindowBackend.h"

#include <benchmark/benchmark.h>

#include <sched.h>

namespace {

struct TDialogSong : TGraphRender {
    TDialogSong() { E.Transport().SetSongMode(1, 0); }
    std::u16string File() const { return Utf8ToUtf16(Folder + "/Song.wav"); }
    // The dialog as the save-as opener makes it, shown.
    TWAVRenderForm& Open()
    {
        TWAVRenderForm& F = *NewWAVRenderForm(Application, E);
        F.RenderFileName = File();
        F.CheckFormatOf(F.RenderFileName);
        F.Show();
        return F;
    }
};

// The program's loop until the render has ended and the dialog has closed.
void RunLoopUntilClosed(TDialogSong& Song)
{
    while (Song.E.Rendering() || WAVRenderForm) {
        Application->ProcessMessages();
        CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void BM_RenderThroughDialog(benchmark::State& State)
{
    TDialogSong Song;
    for (auto _ : State) {
        // From the start button on: making and showing the dialog is not the render's cost.
        State.PauseTiming();
        TWAVRenderForm& F = Song.Open();
        Application->ProcessMessages();
        State.ResumeTiming();
        F.OkBtn->Click();
        RunLoopUntilClosed(Song);
    }
}

void BM_RenderWithoutWindow(benchmark::State& State)
{
    TDialogSong Song;
    TWAVRenderForm& F = Song.Open();
    const TRenderOptions Options = F.RenderOptions();
    F.Close();
    RunLoopUntilClosed(Song);
    for (auto _ : State)
        Song.RenderToEnd(Options);
}

BENCHMARK(BM_RenderThroughDialog)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderWithoutWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    cpu_set_t TwoCores;
    CPU_ZERO(&TwoCores);
    CPU_SET(0, &TwoCores);
    CPU_SET(1, &TwoCores);
    sched_setaffinity(0, sizeof(TwoCores), &TwoCores);
    SetWindowBackend(std::make_unique<THeadlessBackend>(THeadlessBackend::RealClock));
    // The program's animation clock, as the font-cache library hands it out.
    FontCacheEntries().AcquireSharedAnimTimer = &AcquireSharedAnimTimer;
    {
        TApplication App(nullptr);
        StartGUIUnits();
        benchmark::Initialize(&argc, argv);
        TRatioReporter Reporter(TRatioReporter::ctReal);
        benchmark::RunSpecifiedBenchmarks(&Reporter);
        Reporter.PrintRatio("WAV render through the dialog over the render without a window (target <= 1.05)",
                            "BM_RenderThroughDialog/real_time", "BM_RenderWithoutWindow/real_time");
        benchmark::Shutdown();
        StopGUIUnits();
    }
    return 0;
}
