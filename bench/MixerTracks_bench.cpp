// 32 mixer tracks, each with a CPU-heavy effect, processed through the threading map on the
// worker bank against the same mix on the mix thread alone (W = 1).
#include "RatioReporter.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"
// Compares processing a slice of the mixer with and without worker threads, and prints the
// speed-up. One TBenchMixer, built in main, serves both benchmarks; Run switches the threading
// setting, rebuilds the map and then times RunSlice alone. Each loaded track carries its own
// THeavyEffect, whose cost is fixed, so the difference comes from how the tracks are spread over
// threads. The plugin name is defined ahead of the header that follows.
#define VN_PLUG_NAME "Heavy"
#include "Units/host/tests/plugins/TestPlug.h"

#include <memory>

namespace {

constexpr int32_t HeavyTracks = 32;
constexpr int32_t Slice = 256;

// Passes its input through after a fixed amount of arithmetic per frame.
class THeavyEffect : public TTestPlug {
public:
    THeavyEffect() : TTestPlug(nullptr, 0, 0) {}
    void Eff_Render(PWAV32FS Src, PWAV32FS Dst, int32_t Length) override
    {
        float Work = 0;
        for (int32_t I = 0; I < Length; ++I) {
            // Each round needs the result of the one before. A slice of 256 frames takes 51200
            // rounds per track.
            for (int32_t Round = 0; Round < 200; ++Round)
                Work = Work * 0.999f + Src[I * 2] + 1e-7f;
            Dst[I * 2] = Src[I * 2];
            Dst[I * 2 + 1] = Src[I * 2 + 1];
        }
        Sink = Work;
    }
    // Being volatile, it forces the result to be stored, so the compiler can't drop the
    // arithmetic.
    volatile float Sink = 0;
};

struct TBenchMixer {
    TRecordingMixEngineLinks EngineLinks;
    TRecordingGUIPosts Posts;
    TRecordingScopeView Scope;
    TMixResources Mix{EngineLinks, Posts, Scope};
    TPluginLinks PluginLinks;
    TPluginHosting Hosting{Mix, Posts, PluginLinks};
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Hosting, TrackLinks};
    TMixerProcessing Proc{Mixer};
    THeavyEffect Effects[HeavyTracks];

    TBenchMixer()
    {
        Mix.CreateVoicePools();
        Mix.SetMixBufferLength(Slice, false, false);
        Mix.AllocMixBuffers(Slice, true);
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        // The effects go on tracks 1 to 32, track T using Effects[T - 1]; track 0 gets none.
        for (int32_t T = 1; T <= HeavyTracks; ++T) {
            TPluginRack* Slot = Mixer.Track(T).PluginsT[0];
            Slot->BrivoPlug = &Effects[T - 1];
            Slot->PluginType = PluginType_Native;
            Mixer.Track(T).EnabledPluginsT.assign(1, Slot);
        }
        Mixer.RebuildMixerRouting();
        // Empty callbacks go in after the routing is rebuilt, so nothing set there before this
        // point runs in the timed slices.
        for (int32_t T = 0; T < FXTrackCount; ++T)
            Mixer.Track(T).MixProc = [](int32_t) {};
        Proc.Slice.SliceLength = Slice;
    }
    // The racks hold plain pointers into Effects, which is the last member and so destroyed first.
    // They are detached here, while everything still exists.
    ~TBenchMixer()
    {
        for (int32_t T = 1; T <= HeavyTracks; ++T) {
            TPluginRack* Slot = Mixer.Track(T).PluginsT[0];
            Mixer.Track(T).EnabledPluginsT.clear();
            Slot->BrivoPlug = nullptr;
            Slot->PluginType = PluginType_None;
        }
        Proc.FreeThreadingMap();
        Mix.FreeVoicePools();
    }
    // Fills the inputs and marks the tracks used again before each pass, so every slice starts
    // alike. Track 0's buffer is cleared at the end, so one slice's output isn't carried into the
    // next.
    void RunSlice()
    {
        for (int32_t T = 1; T <= HeavyTracks; ++T) {
            float* B = Mixer.Track(T).Buffer();
            for (int32_t I = 0; I < 2 * Slice; ++I)
                B[I] = 0.01f;
            Mixer.Track(T).Used = 2;
        }
        Proc.ProcessMixerTracks();
        ClearStereoBuffer(Mixer.Track(0).Buffer(), Slice);
    }
};

TBenchMixer* Bench = nullptr;

void Run(benchmark::State& State, bool Threaded)
{
    Bench->Hosting.Settings.MultithreadedMixer = Threaded;
    // Must follow the change of setting, and stays outside the timed loop.
    Bench->Proc.RebuildMixerThreadingMap();
    for (auto _ : State)
        Bench->RunSlice();
}

void BM_MixerThreaded(benchmark::State& State) { Run(State, true); }
void BM_MixerOneThread(benchmark::State& State) { Run(State, false); }
// Wall-clock time, since the main thread's CPU time would miss the workers' share. It also adds
// "/real_time" to the name looked up in main.
BENCHMARK(BM_MixerThreaded)->UseRealTime();
BENCHMARK(BM_MixerOneThread)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    auto Mixer = std::make_unique<TBenchMixer>();
    // The benchmarks reach the mixer through this pointer, so it is set before they run.
    Bench = Mixer.get();
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    std::printf("workers W: %d\n", int(Bench->Mix.Renderers.size()));
    // Above 1 means that threading helps: 8 ms on one thread against 2 ms threaded gives 4.
    Reporter.PrintRatio("mixer speed-up (one thread / threaded)", "BM_MixerOneThread/real_time", "BM_MixerThreaded/real_time");
    Bench = nullptr;
    return 0;
}
