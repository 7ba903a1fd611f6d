// Stereo mix-add over 512 frames with a fixed gain and with a gain ramp, against memcpy of the
// same bytes (target: at most 1.5x); float to 16-bit and back over 10 M values against a plain
// scalar loop (target: at least 2x faster).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "Units/audio/SoundProcs.h"

namespace {

constexpr int32_t MixFrames = 512;
constexpr int32_t ConvertValues = 10000000;

std::vector<float> Signal(size_t N)
{
    std::vector<float> V(N);
    for (size_t i = 0; i < N; i++)
        V[i] = std::sin(0.001f * float(i)) * 1.1f;
    return V;
}

void BM_AddGainLR(benchmark::State& State)
{
    const std::vector<float> Src = Signal(2 * MixFrames);
    std::vector<float> Dst(2 * MixFrames, 0.0f);
    for (auto _ : State) {
        AddGainLR_32FS(Src.data(), Dst.data(), MixFrames, 0.5f, -0.5f);
        benchmark::DoNotOptimize(Dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AddGainLR);

void BM_AddRampLR(benchmark::State& State)
{
    const std::vector<float> Src = Signal(2 * MixFrames);
    std::vector<float> Dst(2 * MixFrames, 0.0f);
    for (auto _ : State) {
        AddRampLR_32FS(Src.data(), Dst.data(), MixFrames, 0.5f, -0.5f, 0.0001f, 0.0002f);
        benchmark::DoNotOptimize(Dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AddRampLR);

void BM_MemcpyMixBytes(benchmark::State& State)
{
    const std::vector<float> Src = Signal(2 * MixFrames);
    std::vector<float> Dst(2 * MixFrames, 0.0f);
    for (auto _ : State) {
        std::memcpy(Dst.data(), Src.data(), sizeof(float) * 2 * MixFrames);
        benchmark::DoNotOptimize(Dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyMixBytes);

// The straightforward loop a first version would have: round with lrintf, clamp, store.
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

void BM_ConvertRoundTrip(benchmark::State& State)
{
    const std::vector<float> Src = Signal(ConvertValues);
    std::vector<int16_t> I16(ConvertValues);
    std::vector<float> Back(ConvertValues);
    for (auto _ : State) {
        FloatToInt16(Src.data(), I16.data(), ConvertValues, 32767.0f);
        Int16ToFloat(I16.data(), Back.data(), ConvertValues, 1.0f / 32768);
        benchmark::DoNotOptimize(Back.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertRoundTrip)->Unit(benchmark::kMillisecond);

void BM_ScalarConvertRoundTrip(benchmark::State& State)
{
    const std::vector<float> Src = Signal(ConvertValues);
    std::vector<int16_t> I16(ConvertValues);
    std::vector<float> Back(ConvertValues);
    for (auto _ : State) {
        ScalarToInt16(Src.data(), I16.data(), ConvertValues, 32767.0f);
        ScalarToFloat(I16.data(), Back.data(), ConvertValues, 1.0f / 32768);
        benchmark::DoNotOptimize(Back.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScalarConvertRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("mix_gain_vs_memcpy", "BM_AddGainLR", "BM_MemcpyMixBytes", 3);
    Reporter.PrintRatio("mix_ramp_vs_memcpy", "BM_AddRampLR", "BM_MemcpyMixBytes", 3);
    // Below 1 is faster: the target speed-up of 2x is a ratio of at most 0.5.
    Reporter.PrintRatio("int16_convert_vs_scalar", "BM_ConvertRoundTrip", "BM_ScalarConvertRoundTrip", 3);
    benchmark::Shutdown();
    return 0;
}
