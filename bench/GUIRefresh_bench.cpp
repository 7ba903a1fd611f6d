// The GUI refresh: a refresh request on its common path (the kind already pending) against a
// relaxed atomic load, and one frame of the main window's refresh with 500 sounding channels
// and every pattern's lamp lit against the same frame with neither.
#include "RatioReporter.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/GUIRefreshLinks.h"
#include "engine/mainwindow/MainWindowOps.h"

#include <atomic>
#include <memory>
#include <vector>

namespace {

constexpr int32_t PostsPerRun = 1000;
constexpr int32_t BenchChannels = 500;

void BM_PostVisualUpdatePending(benchmark::State& State)
{
    TVisualUpdates Updates;
    Updates.PostVisualUpdate(7);
    for (auto _ : State)
        for (int32_t I = 0; I < PostsPerRun; ++I) {
            Updates.PostVisualUpdate(7);
            benchmark::ClobberMemory();
        }
}
BENCHMARK(BM_PostVisualUpdatePending);

void BM_RelaxedAtomicLoad(benchmark::State& State)
{
    std::atomic<uint8_t> Flag{0};
    for (auto _ : State)
        for (int32_t I = 0; I < PostsPerRun; ++I) {
            benchmark::DoNotOptimize(Flag.load(std::memory_order_relaxed));
            benchmark::ClobberMemory();
        }
}
BENCHMARK(BM_RelaxedAtomicLoad);

struct TFrameBench {
    TEngineObjects E;
    TGUIRefreshLinks Links;
    TMainWindowOps Ops{E};
    TGUIRefresh Refresh{E, E.VisualUpdates(), Ops, Links};
    std::vector<std::unique_ptr<TPublicChannel>> Chans;
    int32_t ShownBefore = E.Rack().ChanList.Count();

    explicit TFrameBench(bool Busy)
    {
        Refresh.SetFrameInterval(16);
        if (!Busy)
            return;
        for (int32_t I = 0; I < BenchChannels; ++I) {
            Chans.push_back(std::make_unique<TPublicChannel>(E.Rack(), ShownBefore + I));
            Chans.back()->Activity.Ref = 1;
            E.Rack().ChanList.Add(Chans.back().get());
        }
    }
    ~TFrameBench() { E.Rack().ChanList.SetCount(ShownBefore); }

    // Every pattern pulses again before the frame, so each frame lights and decays them all.
    void LightPatterns()
    {
        for (int32_t P = 1; P < PatternCount; ++P)
            E.VisualUpdates().VisMsgQueue.PushMsg(7, P, 0);
    }
};

void BM_RefreshFrame(benchmark::State& State)
{
    const bool Busy = State.range(0) != 0;
    TFrameBench B(Busy);
    for (auto _ : State) {
        State.PauseTiming();
        if (Busy)
            B.LightPatterns();
        State.ResumeTiming();
        B.Refresh.VisualTimerTimer();
    }
}
BENCHMARK(BM_RefreshFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("PostVisualUpdate pending over a relaxed atomic load (target <= 2)",
                        "BM_PostVisualUpdatePending", "BM_RelaxedAtomicLoad");
    // The idle frame takes about a microsecond, so the loaded one is held against a fixed budget.
    const auto Busy = Reporter.Times.find("BM_RefreshFrame/1");
    if (Busy != Reporter.Times.end())
        std::printf("ratio refresh_frame_%d_channels_%d_lit_patterns_ms: %.3f\n", BenchChannels, PatternCount - 1,
                    Busy->second);
    return 0;
}
