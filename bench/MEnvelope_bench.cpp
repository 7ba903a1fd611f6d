// Running evaluation of a 6-point envelope, one Params_Process call per block, against the
// cost of one exp call per evaluation. Target: at most 2x the exp call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "bench/RatioReporter.h"
#include "Units/audio/MEnvelope.h"

namespace {

// Bent attack, half-sine decay, a smooth sustain loop and a release: the shapes that call exp,
// sin or cos included.
void MakeEnvelope(TMEnvelope& Env)
{
    Env.ClearPoints();
    const struct { float Delta, Level, Tension; uint8_t Mode; } Points[] = {
        {0, 0, 0, 0}, {0.3f, 1, -0.4f, msSingleCurve}, {0.5f, 0.6f, 0.5f, msHalfSine},
        {0.4f, 0.8f, 0, msSmooth}, {0.4f, 0.6f, 0.3f, msDoubleCurve}, {1, 0, 0.2f, msSingleCurve3}};
    for (const auto& P : Points) {
        Env.Point_Append(P.Delta, P.Level, P.Tension);
        Env.Points.back().Mode = P.Mode;
    }
    Env.PointNums.Dec = 1;
    Env.SetSustain(2, 4);
}

constexpr double Block = 0.0029; // ~128 frames at 44.1 kHz, in seconds of envelope time

void BM_ParamsProcess(benchmark::State& State)
{
    TMEnvelope Env;
    MakeEnvelope(Env);
    TMEnvParams P;
    Env.Params_Init(P);
    int64_t Calls = 0;
    for (auto _ : State) {
        Env.Params_Process(P, Block);
        benchmark::DoNotOptimize(P.OutLevel);
        if (++Calls % 4096 == 0) { // through the release and back, so every segment is timed
            Env.Params_Release(P);
            if (Calls % 8192 == 0)
                Env.Params_Init(P);
        }
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ParamsProcess);

void BM_ExpReference(benchmark::State& State)
{
    double X = 0.1;
    for (auto _ : State) {
        double Y = std::exp(X);
        benchmark::DoNotOptimize(Y);
        X = X < 0.9 ? X + 0.0013 : 0.1;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_ExpReference);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("MEnvelope_ParamsProcess_vs_exp", "BM_ParamsProcess", "BM_ExpReference");
    return 0;
}
