// The lookahead peak follower over a 441-value window against a naive sliding maximum that
// scans the whole window for every value.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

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

double OursPerValue = 0, NaivePerValue = 0;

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

void BM_NaiveSlidingMax(benchmark::State& State)
{
    std::vector<float> Ring(Window, 0.0f), Out(Block);
    int32_t Pos = 0;
    for (auto _ : State) {
        for (int32_t I = 0; I < Block; ++I) {
            Ring[Pos] = std::fabs(Signal()[I]);
            if (++Pos == Window)
                Pos = 0;
            Out[I] = *std::max_element(Ring.begin(), Ring.end());
        }
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetItemsProcessed(State.iterations() * Block);
}
BENCHMARK(BM_NaiveSlidingMax);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            const double PerIteration = R.GetAdjustedRealTime();
            if (R.benchmark_name() == "BM_PeakLookahead")
                OursPerValue = PerIteration;
            else if (R.benchmark_name() == "BM_NaiveSlidingMax")
                NaivePerValue = PerIteration;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    if (OursPerValue > 0)
        std::printf("ratio peak_lookahead_speedup: %.2f\n", NaivePerValue / OursPerValue);
    benchmark::Shutdown();
}
