// The voice filter's biquad on one stereo voice's block (64 and 512 frames) against the general
// biquad running the same low-pass coefficients over the same frames; target no slower.
#include "RatioReporter.h"
#include "Units/audio/FilterEx.h"
#include "Units/audio/VoiceFilter.h"

#include <random>
#include <string>
#include <vector>

namespace {

// Noise in, the filtered block out; the source stays the same, so no block decays to denormals.
struct TBlock {
    explicit TBlock(int32_t Frames) : Src(2 * Frames), Dst(2 * Frames)
    {
        std::mt19937 Random(7);
        std::uniform_real_distribution<float> Noise(-0.5f, 0.5f);
        for (float& X : Src)
            X = Noise(Random);
    }
    std::vector<float> Src, Dst;
};

// A resonant low-pass as a voice sets it up, and the same coefficients for the general filter.
TIIRParams VoiceLowPass()
{
    IIR_SetVoiceRate(44100);
    TIIRParams P;
    P.FType = IIR_LowPass;
    IIR_SetupBiquad(P, 0.6f, 0.4f);
    return P;
}

void BM_VoiceBiquad(benchmark::State& State)
{
    const int32_t Frames = int32_t(State.range(0));
    TBlock B(Frames);
    TIIRParams P = VoiceLowPass();
    for (auto _ : State) {
        IIR_Biquad_32FS(P, P.Mem, B.Src.data(), B.Dst.data(), Frames);
        benchmark::DoNotOptimize(B.Dst.data());
    }
    State.SetItemsProcessed(State.iterations() * Frames);
}

void BM_FilterEx(benchmark::State& State)
{
    const int32_t Frames = int32_t(State.range(0));
    TBlock B(Frames);
    const TIIRParams Voice = VoiceLowPass();
    TFilterExParams P;
    P.b0 = Voice.b0, P.b1 = Voice.b1, P.b2 = Voice.b2, P.a1 = Voice.a1, P.a2 = Voice.a2;
    for (auto _ : State) {
        FilterEx_32FS(P, P.State, B.Src.data(), B.Dst.data(), Frames);
        benchmark::DoNotOptimize(B.Dst.data());
    }
    State.SetItemsProcessed(State.iterations() * Frames);
}

// A short block as between two note events, and a full one; medians of five, as the machine is shared.
BENCHMARK(BM_VoiceBiquad)->Arg(64)->Arg(512)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FilterEx)->Arg(64)->Arg(512)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    for (const char* Frames : {"64", "512"})
        Reporter.PrintRatio((std::string("voice_biquad_stereo_") + Frames + "_vs_filter_ex").c_str(),
                            std::string("BM_VoiceBiquad/") + Frames + "/repeats:5_median",
                            std::string("BM_FilterEx/") + Frames + "/repeats:5_median");
    return 0;
}
