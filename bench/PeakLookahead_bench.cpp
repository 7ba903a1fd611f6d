// The lookahead peak follower over a 441-value window against the standard sliding maximum: a
// monotonic deque, amortised O(1) per value (target: at least as fast, a time ratio of at most 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/RatioReporter.h"
#include "Units/audio/PeakLookahead.h"

namespace {

constexpr int32_t Window = 441;
constexpr int32_t Block = 4096;

const std::vector<float>& Signal()
{
    static const std::vector<float> S = [] {
        std::vector<float> V(Block);
        std::mt19937 Rng(1);
        std::uniform_real_distribution<float> Dist(-1.0f, 1.0f);
        for (float& X : V)
            X = Dist(Rng);
        return V;
    }();
    return S;
}

void BM_PeakLookahead(benchmark::State& State)
{
    TPeakLookahead L;
    L.SetBufferSize(Window);
    std::vector<float> Out(Block);
    for (auto _ : State) {
        L.Process_32FM(Signal().data(), Out.data(), Block);
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetItemsProcessed(State.iterations() * Block);
}
BENCHMARK(BM_PeakLookahead);

// Keeps (time, magnitude) pairs with falling magnitudes: each new value drops the smaller ones
// at the back, and the front leaves once it is older than the window.
void BM_MonotonicDequeMax(benchmark::State& State)
{
    struct TEntry {
        int64_t Time;
        float Value;
    };
    constexpr size_t Ring = 512;  // a power of two above Window: the deque never holds more
    static_assert(Ring > Window);
    std::vector<TEntry> Deque(Ring);
    size_t Front = 0, Count = 0;
    int64_t Time = 0;
    std::vector<float> Out(Block);
    for (auto _ : State) {
        for (int32_t I = 0; I < Block; ++I, ++Time) {
            const float V = std::fabs(Signal()[I]);
            while (Count > 0 && Deque[(Front + Count - 1) % Ring].Value <= V)
                --Count;
            Deque[(Front + Count) % Ring] = {Time, V};
            ++Count;
            if (Deque[Front].Time <= Time - Window) {
                Front = (Front + 1) % Ring;
                --Count;
            }
            Out[I] = Deque[Front].Value;
        }
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetItemsProcessed(State.iterations() * Block);
}
BENCHMARK(BM_MonotonicDequeMax);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("peak_lookahead_vs_monotonic_deque", "BM_PeakLookahead", "BM_MonotonicDequeMax");
    benchmark::Shutdown();
}
