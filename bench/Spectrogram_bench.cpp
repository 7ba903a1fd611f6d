// The scope's spectrogram of 60 s of 44.1 kHz mono, 1024 columns by 512 lines through a
// 256-colour gradient: on the calling thread alone, and on a bank with a worker per processor.
// Reference in the same run: FFTW3 single-precision power spectra of the same 1024 windowed
// blocks of 1024 frames, log10 of each bin written through the same gradient into an image of
// the same size.
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Units/base/QuickThreads.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/DIBmp.h"
#include "bench/RatioReporter.h"

namespace {

// The same minute of sound is drawn as a spectrogram in three ways, and the wall-clock times are
// compared. LongSample and Gradient give every run the same input and colours. RunScope draws
// through the scope with whichever thread bank it is handed, while BM_SpecFFTW does the windowing,
// transform and colouring by hand on one thread. The bank hook is shared state, so RunScope sets
// it anew before each scope is made. main then looks the times up by benchmark name.
constexpr int32_t Rate = 44100, Frames = 60 * Rate, Columns = 1024, Lines = 512, FFTLength = 1024;

// A sweep over a low tone and a little noise, made once.
TWAVSample& LongSample()
{
    static std::unique_ptr<TWAVSample> S = [] {
        auto W = std::make_unique<TWAVSample>(1, WF_32F, Frames, true);
        float* F = W->Frames32F();
        uint32_t Seed = 1;
        for (int32_t i = 0; i < Frames; ++i) {
            const double t = double(i) / Rate;
            // Unsigned arithmetic wraps at 32 bits, so the noise is the same in every run. Its
            // upper 16 bits less 32768 give -1 to just under 1, scaled to 0.01.
            Seed = Seed * 1664525u + 1013904223u;
            const double Noise = double(int32_t(Seed >> 16) - 32768) / 32768 * 0.01;
            // The sweep's phase 100t + 150t² has the slope 100 + 300t, so it climbs from 100 Hz to
            // 18,100 Hz at 60 s, below the 22,050 Hz limit. The parts add up to 0.61 at most, so
            // nothing clips.
            F[i] = float(0.4 * std::sin(2 * M_PI * (100 * t + 150 * t * t)) + 0.2 * std::sin(2 * M_PI * 220 * t) + Noise);
        }
        return W;
    }();
    return *S;
}

std::vector<uint32_t> Gradient()
{
    std::vector<uint32_t> G(256);
    // Opaque ARGB from 0xFF0000FF at index 0 to 0xFFFF7F00 at index 255.
    for (uint32_t i = 0; i < 256; ++i)
        G[i] = 0xFF000000 | i << 16 | (i / 2) << 8 | (255 - i);
    return G;
}

TSharedThreadBank* AllWorkers(int32_t)
{
    static TSharedThreadBank* Bank = new TSharedThreadBank(std::max(ProcessorCount() - 1, 1), 0); // lives for the run
    // Every call hands out the same bank with one more reference counted. The requested number is
    // ignored.
    ++Bank->RefCount;
    return Bank;
}

void RunScope(benchmark::State& State, TAcquireSharedThreadBank Banks)
{
    // This has to be set before the scope exists, so that any bank it acquires comes from here.
    AcquireSharedThreadBank = Banks;
    THQWAVScope Scope(nullptr);
    Scope.SetOptions(wsThreadedSpec);
    Scope.SetSpecNumBands(Lines, 0);
    Scope.SetWAVSample(&LongSample());
    Scope.SpecGradient = Gradient();
    TDIB DIB(Columns, Lines, 32, true);
    for (auto _ : State) {
        // The division is done in double: 2,646,000 / 1024 is 2583.98 frames a column, and a whole
        // 2583 would lose 1008 frames by the right edge.
        Scope.DrawWaveData_Spec_Scale(DIB, 0, double(Frames) / Columns, 0, Lines);
        benchmark::ClobberMemory();
    }
    Scope.SetOptions(0);
}

void BM_SpecOneWorker(benchmark::State& State) { RunScope(State, nullptr); }
void BM_SpecAllWorkers(benchmark::State& State) { RunScope(State, &AllWorkers); }

void BM_SpecFFTW(benchmark::State& State)
{
    const float* Source = LongSample().Frames32F();
    float* In = fftwf_alloc_real(FFTLength);
    fftwf_complex* Out = fftwf_alloc_complex(FFTLength / 2 + 1);
    // The plan is tied to In and Out, so both must stay allocated until it is destroyed. It is
    // made once, outside the timed loop.
    fftwf_plan Plan = fftwf_plan_dft_r2c_1d(FFTLength, In, Out, FFTW_ESTIMATE);
    std::vector<float> Window(FFTLength), Power(FFTLength / 2 + 1);
    for (int32_t i = 0; i < FFTLength; ++i)
        Window[size_t(i)] = float(0.5 - 0.5 * std::cos(2 * M_PI * i / (FFTLength - 1)));
    const std::vector<uint32_t> G = Gradient();
    TDIB DIB(Columns, Lines, 32, true);
    const double Step = double(Frames) / Columns;
    for (auto _ : State) {
        for (int32_t c = 0; c < Columns; ++c) {
            // The block is centred on the middle of its column: column 0 has its centre at frame
            // 1292 and starts at 780.
            const int64_t Start = std::llround((c + 0.5) * Step) - FFTLength / 2;
            for (int32_t i = 0; i < FFTLength; ++i) {
                const int64_t f = Start + i;
                In[i] = f >= 0 && f < Frames ? Source[f] * Window[size_t(i)] : 0.0f;
            }
            fftwf_execute(Plan);
            for (int32_t k = 0; k <= FFTLength / 2; ++k)
                Power[size_t(k)] = Out[k][0] * Out[k][0] + Out[k][1] * Out[k][1];
            for (int32_t r = 0; r < Lines; ++r) {
                // Row 0 shows bin 512 and row 511 bin 1, so bin 0 is left out; Lines must not
                // exceed FFTLength / 2. The floor of 1e-14 keeps log10 away from zero.
                const float Level = std::log10(std::max(Power[size_t(Lines - r)] * 1e-4f, 1e-14f));
                // 96 dB are spread over the colours: level 0 gives 255, -3.2 (32 dB lower) gives
                // 170, and -9.6 or less gives 0.
                const int32_t Index = std::clamp(int32_t(std::lround(Level * 255 * 10 / 96 + 255)), 0, 255);
                DIB.DrawPixel(c, r, G[size_t(Index)]);
            }
        }
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(Plan);
    fftwf_free(Out);
    fftwf_free(In);
}

// UseRealTime also adds "/real_time" to the names, which the lookups in main depend on.
BENCHMARK(BM_SpecOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpecFFTW)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpecAllWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctReal);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("spectrogram_60s_1024x512_one_worker_vs_fftw", "BM_SpecOneWorker/real_time",
                        "BM_SpecFFTW/real_time");
    // How many times faster every worker is than one, held against 0.7 x the threads.
    const int32_t Threads = ProcessorCount();
    const auto One = Reporter.Times.find("BM_SpecOneWorker/real_time");
    const auto All = Reporter.Times.find("BM_SpecAllWorkers/real_time");
    // A benchmark filter can leave either time out. With 800 ms against 125 ms on 8 threads the
    // speed-up is 6.4, and 6.4 / 5.6 prints as 1.14; 1 or more meets the target.
    if (One != Reporter.Times.end() && All != Reporter.Times.end() && All->second > 0)
        std::printf("ratio spectrogram_60s_speedup_over_0.7_x_threads: %.2f (%d threads, speed-up %.2f)\n",
                    One->second / All->second / (0.7 * Threads), Threads, One->second / All->second);
    benchmark::Shutdown();
}
