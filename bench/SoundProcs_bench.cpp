// Stereo mix-add over 512 frames with a fixed gain and with a gain ramp, for each kernel set,
// against memcpy of the same bytes (targets: at most 1.5x with AVX2, 2x with SSE2); float to
// 16-bit and back against plain scalar loops built without vectorisation (target: at least 2x
// faster, a ratio of at most 0.5), on blocks that stay in cache as the engine's blocks do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/RatioReporter.h"
#include "Units/audio/SoundProcs.h"
#include "Units/audio/SoundProcsKernels.h"

namespace {

constexpr int32_t MixFrames = 512;
constexpr int32_t ConvertValues = 16384;

std::vector<float> Signal(size_t N)
{
    std::vector<float> V(N);
    for (size_t i = 0; i < N; i++)
        V[i] = std::sin(0.001f * float(i)) * 1.1f;
    return V;
}

template <typename TMix> void MixBench(benchmark::State& State, TMix Mix)
{
    const std::vector<float> Src = Signal(2 * MixFrames);
    std::vector<float> Dst(2 * MixFrames, 0.0f);
    for (auto _ : State) {
        Mix(Src.data(), Dst.data());
        benchmark::DoNotOptimize(Dst.data());
        benchmark::ClobberMemory();
    }
}

void BM_AddGainLR(benchmark::State& State, const TSoundProcsKernels* K)
{
    MixBench(State, [K](const float* S, float* D) { K->AddGainLR_32FS(S, D, MixFrames, 0.5f, -0.5f); });
}

void BM_AddRampLR(benchmark::State& State, const TSoundProcsKernels* K)
{
    MixBench(State, [K](const float* S, float* D) {
        K->AddRampLR_32FS(S, D, MixFrames, 0.5f, -0.5f, 0.0001f, 0.0002f);
    });
}

void BM_MemcpyMixBytes(benchmark::State& State)
{
    MixBench(State, [](const float* S, float* D) { std::memcpy(D, S, sizeof(float) * 2 * MixFrames); });
}
BENCHMARK(BM_MemcpyMixBytes);

// The straightforward loops a first version would have: round with lrintf, clamp, store.
__attribute__((noinline, optimize("no-tree-vectorize"))) void ScalarToInt16(const float* Src, int16_t* Dst, int32_t N,
                                                                          float Scale)
{
    for (int32_t i = 0; i < N; i++) {
        long V = std::lrintf(Src[i] * Scale);
        Dst[i] = int16_t(V < -32768 ? -32768 : (V > 32767 ? 32767 : V));
    }
}

__attribute__((noinline, optimize("no-tree-vectorize"))) void ScalarToFloat(const int16_t* Src, float* Dst, int32_t N,
                                                                          float Scale)
{
    for (int32_t i = 0; i < N; i++)
        Dst[i] = float(Src[i]) * Scale;
}

struct TConvertData {
    std::vector<float> Src = Signal(ConvertValues), Back = std::vector<float>(ConvertValues);
    std::vector<int16_t> I16 = std::vector<int16_t>(ConvertValues);
};

template <typename TToInt16, typename TToFloat>
void ConvertBench(benchmark::State& State, int Directions, TToInt16 ToInt16, TToFloat ToFloat)
{
    TConvertData D;
    ToInt16(D.Src.data(), D.I16.data(), ConvertValues, 32767.0f);
    for (auto _ : State) {
        if (Directions & 1)
            ToInt16(D.Src.data(), D.I16.data(), ConvertValues, 32767.0f);
        if (Directions & 2)
            ToFloat(D.I16.data(), D.Back.data(), ConvertValues, 1.0f / 32768);
        benchmark::DoNotOptimize(D.I16.data());
        benchmark::DoNotOptimize(D.Back.data());
        benchmark::ClobberMemory();
    }
}

void BM_Convert(benchmark::State& State, int Directions)
{
    ConvertBench(State, Directions, FloatToInt16, Int16ToFloat);
}

void BM_ScalarConvert(benchmark::State& State, int Directions)
{
    ConvertBench(State, Directions, ScalarToInt16, ScalarToFloat);
}

BENCHMARK_CAPTURE(BM_Convert, ToInt16, 1);
BENCHMARK_CAPTURE(BM_ScalarConvert, ToInt16, 1);
BENCHMARK_CAPTURE(BM_Convert, ToFloat, 2);
BENCHMARK_CAPTURE(BM_ScalarConvert, ToFloat, 2);
BENCHMARK_CAPTURE(BM_Convert, RoundTrip, 3);
BENCHMARK_CAPTURE(BM_ScalarConvert, RoundTrip, 3);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    std::vector<const TSoundProcsKernels*> Sets = {&SSE2Kernels};
    if (ProcessorHasAVX2())
        Sets.push_back(&AVX2Kernels);
    for (const TSoundProcsKernels* K : Sets) {
        benchmark::RegisterBenchmark((std::string("BM_AddGainLR/") + K->Name).c_str(), BM_AddGainLR, K);
        benchmark::RegisterBenchmark((std::string("BM_AddRampLR/") + K->Name).c_str(), BM_AddRampLR, K);
    }
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    for (const TSoundProcsKernels* K : Sets) {
        const std::string Set = K->Name;
        Reporter.PrintRatio(("mix_gain_vs_memcpy_" + Set).c_str(), "BM_AddGainLR/" + Set, "BM_MemcpyMixBytes", 3);
        Reporter.PrintRatio(("mix_ramp_vs_memcpy_" + Set).c_str(), "BM_AddRampLR/" + Set, "BM_MemcpyMixBytes", 3);
    }
    // Below 1 is faster: the target speed-up of 2x is a ratio of at most 0.5.
    for (const char* Direction : {"ToInt16", "ToFloat", "RoundTrip"})
        Reporter.PrintRatio((std::string("int16_convert_vs_scalar_") + Direction).c_str(),
                            std::string("BM_Convert/") + Direction, std::string("BM_ScalarConvert/") + Direction, 3);
    benchmark::Shutdown();
    return 0;
}
