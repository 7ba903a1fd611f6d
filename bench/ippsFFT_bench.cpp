// A real FFT of 4096 points through the vector DSP layer (packed spectrum) against FFTW called
// directly with the same kind of plan. Target: at most 1.15x.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

constexpr int Order = 12;
// 1 << 12 = 4096 points.
constexpr int N = 1 << Order;

void BM_LayerForward(benchmark::State& State)
{
    IppsFFTSpec_R_32f* Spectrum = nullptr;
    // No scaling in either direction, as FFTW does none either; a division would be extra work on
    // one side.
    ippsFFTInitAlloc_R_32f(&Spectrum, Order, IPP_FFT_NODIV_BY_ANY, ippAlgHintFast);
    int BufSize = 0;
    ippsFFTGetBufSize_R_32f(Spectrum, &BufSize);
    std::vector<Ipp8u> Work(BufSize);
    // FFTW's allocator gives both sides memory aligned for vector instructions.
    float* Src = fftwf_alloc_real(N);
    float* Dst = fftwf_alloc_real(N);
    for (int i = 0; i < N; i++)
        Src[i] = std::sin(0.01f * i);
    for (auto _ : State) {
        ippsFFTFwd_RToPack_32f(Src, Dst, Spectrum, Work.data());
        benchmark::DoNotOptimize(Dst);
        // Makes the compiler treat the output as read, so the transform cannot be dropped.
        benchmark::ClobberMemory();
    }
    fftwf_free(Src);
    fftwf_free(Dst);
    ippsFFTFree_R_32f(Spectrum);
}
BENCHMARK(BM_LayerForward);

void BM_FftwForward(benchmark::State& State)
{
    float* Src = fftwf_alloc_real(N);
    // 2049 complex bins. The packed form on the other side fits into 4096 floats because the first
    // and last bins of a real signal have no imaginary part.
    fftwf_complex* Dst = fftwf_alloc_complex(N / 2 + 1);
    // FFTW_ESTIMATE picks a plan without timing trial transforms.
    fftwf_plan Plan = fftwf_plan_dft_r2c_1d(N, Src, Dst, FFTW_ESTIMATE);
    for (int i = 0; i < N; i++)
        Src[i] = std::sin(0.01f * i);
    for (auto _ : State) {
        fftwf_execute(Plan);
        benchmark::DoNotOptimize(Dst);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(Plan);
    fftwf_free(Src);
    fftwf_free(Dst);
}
BENCHMARK(BM_FftwForward);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("fft4096_vs_fftw", "BM_LayerForward", "BM_FftwForward", 3);
    benchmark::Shutdown();
    return 0;
}
