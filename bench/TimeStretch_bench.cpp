// Stretching a minute of stereo by 1.25 through TTimeStretcher (block by block through the
// stretch engine, with its conversions) against Rubber Band called directly on the same frames
// with the options the engine gives it.
#include <benchmark/benchmark.h>

#include <rubberband/RubberBandStretcher.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "Units/audio/TimeStretcher.h"
#include "bench/RatioReporter.h"

namespace {

using RubberBand::RubberBandStretcher;

constexpr double Rate = 44100;
constexpr int32_t Frames = 60 * 44100;
constexpr double Factor = 1.25;
// 2,646,000 frames times 1.25 is exactly 3,307,500, so the cast drops nothing.
constexpr int32_t DestFrames = int32_t(Frames * Factor);
constexpr size_t Chunk = 512; // the engine's feed size

// A chord with a little noise, interleaved stereo.
const std::vector<float>& Source()
{
    static const std::vector<float> S = [] {
        std::vector<float> V(2 * size_t(Frames));
        // The generator's seed is fixed, so both sides stretch the same noise in every run.
        std::mt19937 Rng(5);
        std::uniform_real_distribution<float> Noise(-0.02f, 0.02f);
        for (int32_t i = 0; i < Frames; ++i)
            for (int32_t c = 0; c < 2; ++c) {
                const double t = i / Rate;
                // The second tone is 330 Hz on the left and 331 Hz on the right, so the channels
                // differ. The peak stays under 0.3 + 0.2 + 0.02 = 0.52.
                V[2 * size_t(i) + c] = float(0.3 * std::sin(2 * std::numbers::pi * 220 * t) +
                                             0.2 * std::sin(2 * std::numbers::pi * (330 + c) * t)) +
                                       Noise(Rng);
            }
        return V;
    }();
    return S;
}

void OurStretch(benchmark::State& State, int32_t Mode)
{
    // Two floats per output frame, allocated before the loop so that the allocation isn't timed.
    std::vector<float> Dest(2 * size_t(DestFrames));
    for (auto _ : State) {
        // A new stretcher for each pass starts without the state of the last one. Its creation is
        // timed, as Rubber Band's is below.
        TTimeStretcher T;
        if (T.CreateInstance(256, 2, Rate, Mode) != 0) {
            State.SkipWithError("no stretch engine");
            return;
        }
        T.TimeStretchWave_32F(Source().data(), Dest.data(), Frames, DestFrames, 1.0, 2, WF_32F);
        benchmark::DoNotOptimize(Dest.data());
    }
    // Items are source frames, not stretched ones; RubberBandStretch counts the same way, so the
    // two rates can be compared.
    State.SetItemsProcessed(State.iterations() * Frames);
}

// Rubber Band alone: planar input ready, the same real-time options, fed and drained in chunks.
void RubberBandStretch(benchmark::State& State, RubberBandStretcher::Options Engine)
{
    // The channels are split before timing starts, so this side pays for no conversion while
    // OurStretch hands over interleaved samples.
    std::vector<float> L(Frames), R(Frames);
    for (int32_t i = 0; i < Frames; ++i) {
        L[size_t(i)] = Source()[2 * size_t(i)];
        R[size_t(i)] = Source()[2 * size_t(i) + 1];
    }
    // The 65536 spare frames leave room for output that passes DestFrames during the last drain.
    std::vector<float> OutL(size_t(DestFrames) + 65536), OutR(OutL.size());
    for (auto _ : State) {
        RubberBandStretcher S(size_t(Rate), 2,
                              RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionThreadingNever |
                                  RubberBandStretcher::OptionPitchHighConsistency | Engine);
        // The largest block has to be announced before the first process call, and no call below
        // passes more than Chunk frames.
        S.setMaxProcessSize(Chunk);
        S.setTimeRatio(Factor);
        size_t Out = 0;
        for (size_t In = 0; In < size_t(Frames) && Out < size_t(DestFrames); In += Chunk) {
            const size_t N = std::min(Chunk, size_t(Frames) - In);
            const float* Planes[2] = {L.data() + In, R.data() + In};
            // The last argument marks the final block. After 5167 full chunks In is 2,645,504 and
            // N is 496, which together reach Frames, so the flag is set there.
            S.process(Planes, N, In + N >= size_t(Frames));
            // The count is signed because available() returns -1 once everything has been
            // processed and retrieved, which ends the drain just as 0 does.
            for (int Avail = S.available(); Avail > 0 && Out < OutL.size(); Avail = S.available()) {
                float* Dest[2] = {OutL.data() + Out, OutR.data() + Out};
                // The request is capped by the room left in the buffers, and Out advances by what
                // retrieve really delivered.
                Out += S.retrieve(Dest, std::min(size_t(Avail), OutL.size() - Out));
            }
        }
        benchmark::DoNotOptimize(OutL.data());
        benchmark::DoNotOptimize(OutR.data());
    }
    State.SetItemsProcessed(State.iterations() * Frames);
}

// Each of our modes is paired with one engine option: TS_E3Generic with Finer, TS_E2Generic with
// Faster.
void BM_TimeStretchV3(benchmark::State& State) { OurStretch(State, TS_E3Generic); }
void BM_RubberBandFiner(benchmark::State& State) { RubberBandStretch(State, RubberBandStretcher::OptionEngineFiner); }
void BM_TimeStretchV2(benchmark::State& State) { OurStretch(State, TS_E2Generic); }
void BM_RubberBandFaster(benchmark::State& State) { RubberBandStretch(State, RubberBandStretcher::OptionEngineFaster); }
BENCHMARK(BM_TimeStretchV3)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RubberBandFiner)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TimeStretchV2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RubberBandFaster)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Our throughput over Rubber Band's alone (1: as fast; the target is 0.85 and above).
    Reporter.PrintRatio("timestretch_v3_throughput_vs_rubberband_finer", "BM_RubberBandFiner/iterations:3",
                        "BM_TimeStretchV3/iterations:3");
    // Throughput is the inverse of time, so Rubber Band's time goes first: 80 ms against our 100
    // ms gives 0.8.
    Reporter.PrintRatio("timestretch_v2_throughput_vs_rubberband_faster", "BM_RubberBandFaster/iterations:3",
                        "BM_TimeStretchV2/iterations:3");
    benchmark::Shutdown();
}
