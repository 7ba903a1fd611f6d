// Rendering on a host's demand: the graph's sampler song pulled in 256-frame blocks through the
// plugin output device into a host's interleaved buffer, against the engine's own offline render
// of the same song to a float WAV file, in the same run; the hosted blocks' throughput should be
// at least 0.95 of the offline render's.
#include "GraphRenderSong.h"
#include "RatioReporter.h"
#include "engine/app/EngineStart.h"
#include "engine/app/HostBlockRender.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/FXTrackRecordingFile.h"
#include "engine/mixer/PluginDevice.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int32_t HostBlock = 256;
constexpr int32_t SongTicks = 768;

void BM_HostedBlocks(benchmark::State& State)
{
    PluginMode = true;
    TGraphRender Song;
    TEngineObjects& E = Song.E;
    E.PluginDevice().HostBlockLength = HostBlock;
    E.OpenAudioOutput({}, true);
    if (E.Output().OutputDeviceKind != OutputKind_Plugin) {
        State.SkipWithError("the plugin output did not open");
        PluginMode = false;
        return;
    }
    std::vector<float> Buffer(2 * HostBlock);
    float* Buffers[1] = {Buffer.data()};
    const int64_t Frames = int64_t(SongTicks * E.Song().SamplesPerTick);
    for (auto _ : State) {
        E.Play(true);
        for (int64_t Done = 0; Done < Frames; Done += HostBlock) {
            StartHostBlock(E, Buffers, 0, HostBlock, 0);
            RenderHostBlock(E, HostBlock);
            EndHostBlock(E);
        }
        benchmark::DoNotOptimize(Buffer.data());
        E.Stop();
    }
    E.CloseAudioOutput();
    PluginMode = false;
}

void BM_OfflineRender(benchmark::State& State)
{
    TGraphRender Song;
    TRenderOptions Options;
    Options.WAV = true;
    Options.WAVFormat = RecordFormatFloat;
    for (auto _ : State)
        Song.RenderToEnd(Options);
}

BENCHMARK(BM_HostedBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OfflineRender)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctReal);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Throughput: the offline render's time over the hosted blocks'.
    Reporter.PrintRatio("hosted 256-frame blocks' throughput over the offline render's (target >= 0.95)",
                        "BM_OfflineRender/real_time", "BM_HostedBlocks/real_time");
    benchmark::Shutdown();
    return 0;
}
