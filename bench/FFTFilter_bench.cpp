// The FFT filter's convolution of 60 s of stereo with the impulse of a 4097-point curve against
// a direct FFTW overlap-add of the same data with the same impulse, in the same run.
#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "Units/audio/FFTFilter.h"
#include "bench/HeapReuse.h"

namespace {

// Measures the filter and a plain FFTW convolution on identical input and prints the quotient of
// their real times. Noise supplies the signal and MakeCurve the response curve to both sides, and
// the reference takes its impulse from a TFFTFilter set up with that same curve. RatioReporter
// picks the two times out of the finished runs and leaves them in OursTime and ReferenceTime,
// which main reads once all benchmarks are done.
constexpr int32_t Frames = 60 * 44100;
constexpr int32_t CurvePoints = 4097;

std::vector<float> MakeNoise()
{
    // Left and right samples are interleaved, which makes 2 * 2646000 = 5292000 floats. The fixed
    // seed gives the same noise in every run.
    std::vector<float> V(2 * size_t(Frames));
    std::mt19937 Rng(2);
    std::uniform_real_distribution<float> Dist(-0.5f, 0.5f);
    for (float& X : V)
        X = Dist(Rng);
    return V;
}

const std::vector<float>& Noise()
{
    static const std::vector<float> V = MakeNoise();
    return V;
}

std::unique_ptr<TWAVSample> MakeCurve()
{
    auto C = std::make_unique<TWAVSample>(1, WF_32F, CurvePoints, true);
    for (int32_t I = 0; I < CurvePoints; ++I)
        C->SetSampleAt(I, 0, I < CurvePoints / 3 ? 1.0f : 0.2f);
    return C;
}

std::unique_ptr<TWAVSample> MakeStereo()
{
    auto S = std::make_unique<TWAVSample>(2, WF_32F, Frames, false);
    std::copy(Noise().begin(), Noise().end(), reinterpret_cast<float*>(S->WAVP));
    return S;
}

double OursTime = 0, ReferenceTime = 0;

void BM_FFTFilter(benchmark::State& State)
{
    auto Curve = MakeCurve();
    for (auto _ : State) {
        // Every iteration filters a new copy of the noise, and making that copy is kept out of the
        // time. Setting up the filter and its curve is inside it.
        State.PauseTiming();
        auto S = MakeStereo();
        State.ResumeTiming();
        TFFTFilter F;
        F.Init(S.get());
        F.SetEQ(*Curve, false);
        int32_t x1 = 0, x2 = Frames - 1;
        F.Process(x1, x2);
        F.Mix(x1, x2);
        benchmark::DoNotOptimize(S->WAVP);
    }
}
BENCHMARK(BM_FFTFilter)->Unit(benchmark::kMillisecond);

// Overlap-add with FFTW: blocks of the same FFT length as the filter's, the impulse's spectrum
// once, per channel forward, multiply, inverse, add into a fresh result block.
void BM_FFTWOverlapAdd(benchmark::State& State)
{
    auto Curve = MakeCurve();
    auto Dummy = MakeStereo();
    TFFTFilter Design;
    Design.Init(Dummy.get());
    Design.SetEQ(*Curve, false);
    const int32_t G = Design.ImpulseWAVSample().Length;
    // A block of Hop samples convolved with G impulse samples gives Hop + G - 1 = N samples, which
    // just fills the transform, so nothing wraps round to its start. With G = 4097 and N = 65536,
    // Hop would be 61440.
    const int32_t N = 1 << GetFFTOrder(G + 32768), Hop = N - G + 1, Bins = N / 2 + 1;
    float* Time = fftwf_alloc_real(N);
    fftwf_complex* Spectrum = fftwf_alloc_complex(Bins);
    fftwf_complex* ImpSpec = fftwf_alloc_complex(Bins);
    // Both plans are tied to these arrays, so the impulse and later each signal block must pass
    // through Time and Spectrum.
    fftwf_plan Fwd = fftwf_plan_dft_r2c_1d(N, Time, Spectrum, FFTW_ESTIMATE);
    fftwf_plan Inv = fftwf_plan_dft_c2r_1d(N, Spectrum, Time, FFTW_ESTIMATE);
    std::fill(Time, Time + N, 0.0f);
    const auto* Imp = reinterpret_cast<const float*>(Design.ImpulseWAVSample().WAVP);
    std::copy(Imp, Imp + G, Time);
    fftwf_execute(Fwd);
    // Keeps the impulse's spectrum, since Spectrum is overwritten by every block. Each bin is two
    // floats, hence 2 * Bins.
    std::copy(Spectrum[0], Spectrum[0] + 2 * Bins, ImpSpec[0]);
    for (auto _ : State) {
        // A fresh result block per run, as the filter makes its output sample per run.
        std::vector<float> Out(2 * (size_t(Frames) + N));
        for (int32_t C = 0; C < 2; ++C)
            for (int32_t B = 0; B < Frames; B += Hop) {
                const int32_t Count = std::min(Hop, Frames - B);
                for (int32_t I = 0; I < Count; ++I)
                    Time[I] = Noise()[2 * size_t(B + I) + C];
                // Time still holds the previous inverse transform, so everything after the new
                // samples must be cleared, most of all after the short last block.
                std::fill(Time + Count, Time + N, 0.0f);
                fftwf_execute(Fwd);
                for (int32_t K = 0; K < Bins; ++K) {
                    const float Re = Spectrum[K][0] * ImpSpec[K][0] - Spectrum[K][1] * ImpSpec[K][1];
                    const float Im = Spectrum[K][0] * ImpSpec[K][1] + Spectrum[K][1] * ImpSpec[K][0];
                    // FFTW does not normalise: a forward and an inverse transform together scale
                    // the data by N, which is divided out here.
                    Spectrum[K][0] = Re / N;
                    Spectrum[K][1] = Im / N;
                }
                fftwf_execute(Inv);
                // All N samples are added, not stored, because the last G - 1 of them overlap the
                // start of the next block's result.
                for (int32_t I = 0; I < N; ++I)
                    Out[2 * size_t(B + I) + C] += Time[I];
            }
        benchmark::DoNotOptimize(Out.data());
    }
    fftwf_destroy_plan(Fwd);
    fftwf_destroy_plan(Inv);
    fftwf_free(Time);
    fftwf_free(Spectrum);
    fftwf_free(ImpSpec);
}
BENCHMARK(BM_FFTWOverlapAdd)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            // The comparison is exact, so a suffix from an argument or a fixed iteration count
            // would keep the time from being picked up. Both benchmarks report in milliseconds, so
            // the unit cancels in the ratio.
            if (R.benchmark_name() == "BM_FFTFilter")
                OursTime = R.GetAdjustedRealTime();
            else if (R.benchmark_name() == "BM_FFTWOverlapAdd")
                ReferenceTime = R.GetAdjustedRealTime();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    KeepFreedBlocksInHeap();
    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Stays 0 when a command-line filter leaves the reference out, and then no ratio is printed.
    if (ReferenceTime > 0)
        std::printf("ratio fft_filter_vs_fftw_overlap_add: %.2f\n", OursTime / ReferenceTime);
    benchmark::Shutdown();
}
