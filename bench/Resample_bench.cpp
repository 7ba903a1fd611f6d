// The playback interpolator against libsamplerate (speed on noise, SNR of both on the same
// sweep), its kernels against each other, the voices one core renders in real time, and
// whole-sample rate conversion against soxr (target: at 90 dB SNR or more, at least half of
// soxr VHQ's speed).
#include <benchmark/benchmark.h>

#include <samplerate.h>
#include <soxr.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "Units/audio/DSP_Resample.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVResample.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Speed = 1.0595;        // about a semitone up
constexpr int32_t InFrames = 44100;     // one second of stereo source per iteration
constexpr int32_t VoiceBlock = 512;

// Stereo float noise, the same frames for every contender.
const std::vector<float>& Source()
{
    static const std::vector<float> S = [] {
        std::vector<float> V(2 * size_t(InFrames));
        std::mt19937 Rng(7);
        std::uniform_real_distribution<float> Dist(-0.5f, 0.5f);
        for (float& X : V)
            X = Dist(Rng);
        return V;
    }();
    return S;
}

std::unique_ptr<TWAVSample> SourceSample()
{
    auto S = std::make_unique<TWAVSample>(2, WF_32F, InFrames, false);
    std::copy(Source().begin(), Source().end(), reinterpret_cast<float*>(S->WAVP));
    return S;
}

const int32_t OutFrames = int32_t(InFrames / Speed) - 64;
std::map<std::string, double> Seconds;  // real time per iteration, by benchmark

void ResampleOnce(benchmark::State& State, TIPMethod Method)
{
    auto S = SourceSample();
    TResampler R;
    R.SetWAVSample(S.get(), false);
    R.SetIPMethod(Method);
    std::vector<float> Out(2 * size_t(OutFrames));
    for (auto _ : State) {
        R.Pos = 0;
        R.SetStep(Speed);
        R.Process_32F(Out.data(), OutFrames, false);
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetItemsProcessed(State.iterations() * OutFrames);
}

void BM_Sinc12(benchmark::State& State) { ResampleOnce(State, IP_Sinc12); }
void BM_Linear(benchmark::State& State) { ResampleOnce(State, IP_Linear); }
void BM_Hermite(benchmark::State& State) { ResampleOnce(State, IP_Hermite); }
BENCHMARK(BM_Sinc12);
BENCHMARK(BM_Linear);
BENCHMARK(BM_Hermite);

void BM_SrcSincFastest(benchmark::State& State)
{
    int Error = 0;
    SRC_STATE* Src = src_new(SRC_SINC_FASTEST, 2, &Error);
    std::vector<float> Out(2 * size_t(InFrames));
    long Produced = 0;
    for (auto _ : State) {
        src_reset(Src);
        SRC_DATA D{};
        D.data_in = Source().data();
        D.input_frames = InFrames;
        D.data_out = Out.data();
        D.output_frames = OutFrames;
        D.src_ratio = 1.0 / Speed;
        src_process(Src, &D);
        Produced = D.output_frames_gen;
        benchmark::DoNotOptimize(Out.data());
    }
    src_delete(Src);
    State.SetItemsProcessed(State.iterations() * Produced);
    State.counters["frames"] = double(Produced);
}
BENCHMARK(BM_SrcSincFastest);

// A logarithmic sweep from 20 Hz to High over the second of source; frame positions are in
// source frames. Both tops stay below the band the kernel keeps at this speed: 8 kHz is well
// inside both contenders' pass bands, 16 kHz tests how far up they stay clean.
constexpr double SweepLow = 20;

double SweepAt(double Frame, double High)
{
    const double T = Frame / 44100.0, K = std::log(High / SweepLow);
    return 0.5 * std::sin(2 * Pi * SweepLow / K * (std::exp(T * K) - 1));
}

std::vector<float> SweepSource(double High)
{
    std::vector<float> V(2 * size_t(InFrames));
    for (int32_t I = 0; I < InFrames; ++I)
        V[2 * I] = V[2 * I + 1] = float(SweepAt(I, High));
    return V;
}

// SNR in dB of the left channel against the sweep read exactly at k x Speed, edges left out.
double SweepSNR(const float* Out, int64_t Frames, double High)
{
    double Signal = 0, Noise = 0;
    for (int64_t K = 200; K < Frames - 200; ++K) {
        const double Want = SweepAt(K * Speed, High);
        Signal += Want * Want;
        Noise += (Out[2 * K] - Want) * (Out[2 * K] - Want);
    }
    return 10 * std::log10(Signal / Noise);
}

double Sinc12SweepSNR(double High)
{
    const std::vector<float> In = SweepSource(High);
    TWAVSample S(2, WF_32F, InFrames, false);
    std::copy(In.begin(), In.end(), reinterpret_cast<float*>(S.WAVP));
    TResampler R;
    R.SetWAVSample(&S, false);
    R.SetIPMethod(IP_Sinc12);
    R.SetStep(Speed);
    std::vector<float> Out(2 * size_t(OutFrames));
    R.Process_32F(Out.data(), OutFrames, false);
    return SweepSNR(Out.data(), OutFrames, High);
}

double SrcSweepSNR(double High)
{
    const std::vector<float> In = SweepSource(High);
    int Error = 0;
    SRC_STATE* Src = src_new(SRC_SINC_FASTEST, 2, &Error);
    std::vector<float> Out(2 * size_t(InFrames));
    SRC_DATA D{};
    D.data_in = In.data();
    D.input_frames = InFrames;
    D.data_out = Out.data();
    D.output_frames = OutFrames;
    D.src_ratio = 1.0 / Speed;
    src_process(Src, &D);
    src_delete(Src);
    return SweepSNR(Out.data(), D.output_frames_gen, High);
}

// One voice: 512-frame blocks of a looped stereo sample at a semitone up, as the mixer renders.
void BM_Sinc12VoiceBlock(benchmark::State& State)
{
    auto S = SourceSample();
    S->LoopRegion.SampleStart = 0;
    S->LoopRegion.SampleEnd = InFrames - 1;
    TResampler R;
    R.SetWAVSample(S.get(), true);
    R.SetIPMethod(IP_Sinc12);
    R.SetStep(Speed);
    std::vector<float> Out(2 * VoiceBlock);
    for (auto _ : State) {
        R.ProcessFileMap_32F(Out.data(), VoiceBlock, false);
        benchmark::DoNotOptimize(Out.data());
    }
    State.SetItemsProcessed(State.iterations() * VoiceBlock);
}
BENCHMARK(BM_Sinc12VoiceBlock);

// Whole-sample conversion of one minute of stereo, a 1 kHz sine, from 44.1 to 48 kHz.
constexpr int32_t MinuteFrames = 60 * 44100;

std::vector<float> MinuteSine()
{
    std::vector<float> V(2 * size_t(MinuteFrames));
    for (int32_t I = 0; I < MinuteFrames; ++I)
        V[2 * I] = V[2 * I + 1] = float(0.5 * std::sin(2 * Pi * 1000 * I / 44100.0));
    return V;
}

// SNR in dB of the left channel against the best-fitting 1 kHz sine at 48 kHz, edges left out.
double SineSNR(const float* X, int64_t Frames)
{
    double Ss = 0, Sc = 0, Cc = 0, Xs = 0, Xc = 0;
    for (int64_t I = 1000; I < Frames - 1000; ++I) {
        const double A = 2 * Pi * 1000 * I / 48000.0, Sn = std::sin(A), Cs = std::cos(A);
        Ss += Sn * Sn, Sc += Sn * Cs, Cc += Cs * Cs, Xs += X[2 * I] * Sn, Xc += X[2 * I] * Cs;
    }
    const double Det = Ss * Cc - Sc * Sc, a = (Xs * Cc - Xc * Sc) / Det, b = (Xc * Ss - Xs * Sc) / Det;
    double Signal = 0, Noise = 0;
    for (int64_t I = 1000; I < Frames - 1000; ++I) {
        const double A = 2 * Pi * 1000 * I / 48000.0, Fit = a * std::sin(A) + b * std::cos(A);
        Signal += Fit * Fit;
        Noise += (X[2 * I] - Fit) * (X[2 * I] - Fit);
    }
    return 10 * std::log10(Signal / Noise);
}

std::map<TIPMethod, double> OurSNR;
double SoxrSNR = 0;

void ScaleAllMinute(benchmark::State& State, TIPMethod Method)
{
    const std::vector<float> In = MinuteSine();
    for (auto _ : State) {
        State.PauseTiming();
        TWAVSample S(2, WF_32F, MinuteFrames, false);
        std::copy(In.begin(), In.end(), reinterpret_cast<float*>(S.WAVP));
        S.Looped = false;
        State.ResumeTiming();
        ScaleAll(S, 48000.0 / 44100, Method, nullptr);
        State.PauseTiming();
        OurSNR[Method] = SineSNR(reinterpret_cast<const float*>(S.WAVP), S.Length);
        State.ResumeTiming();
    }
    State.counters["snr_db"] = OurSNR[Method];
}

void BM_ScaleAllSinc64(benchmark::State& State) { ScaleAllMinute(State, IP_Sinc64); }
void BM_ScaleAllSinc256(benchmark::State& State) { ScaleAllMinute(State, IP_Sinc256); }
BENCHMARK(BM_ScaleAllSinc64)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScaleAllSinc256)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SoxrVeryHigh(benchmark::State& State)
{
    const std::vector<float> In = MinuteSine();
    const size_t OutLength = size_t(std::lround(MinuteFrames * 48000.0 / 44100));
    std::vector<float> Out(2 * OutLength);
    for (auto _ : State) {
        const soxr_io_spec_t Io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t Quality = soxr_quality_spec(SOXR_VHQ, 0);
        size_t Done = 0;
        soxr_oneshot(44100, 48000, 2, In.data(), MinuteFrames, nullptr, Out.data(), OutLength, &Done, &Io,
                     &Quality, nullptr);
        State.PauseTiming();
        SoxrSNR = SineSNR(Out.data(), int64_t(Done));
        State.ResumeTiming();
    }
    State.counters["snr_db"] = SoxrSNR;
}
BENCHMARK(BM_SoxrVeryHigh)->Unit(benchmark::kMillisecond)->Iterations(3);

// Whole-sample conversion SNR on a second of sweep to 18 kHz, 44.1 to 48 kHz, against the
// sweep read exactly at the output frames' times.
double ScaledSweepSNR(const float* Out, int64_t Frames)
{
    double Signal = 0, Noise = 0;
    for (int64_t K = 500; K < Frames - 500; ++K) {
        const double Want = SweepAt(K * 44100.0 / 48000.0, 18000);
        Signal += Want * Want;
        Noise += (Out[2 * K] - Want) * (Out[2 * K] - Want);
    }
    return 10 * std::log10(Signal / Noise);
}

double ScaleAllSweepSNR(TIPMethod Method)
{
    const std::vector<float> In = SweepSource(18000);
    TWAVSample S(2, WF_32F, InFrames, false);
    std::copy(In.begin(), In.end(), reinterpret_cast<float*>(S.WAVP));
    S.Looped = false;
    ScaleAll(S, 48000.0 / 44100, Method, nullptr);
    return ScaledSweepSNR(reinterpret_cast<const float*>(S.WAVP), S.Length);
}

double SoxrSweepSNR()
{
    const std::vector<float> In = SweepSource(18000);
    const size_t OutLength = size_t(std::lround(InFrames * 48000.0 / 44100));
    std::vector<float> Out(2 * OutLength);
    const soxr_io_spec_t Io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t Quality = soxr_quality_spec(SOXR_VHQ, 0);
    size_t Done = 0;
    soxr_oneshot(44100, 48000, 2, In.data(), InFrames, nullptr, Out.data(), OutLength, &Done, &Io, &Quality,
                 nullptr);
    return ScaledSweepSNR(Out.data(), int64_t(Done));
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override
    {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            const std::string Name = R.benchmark_name();
            Seconds[Name.substr(0, Name.find('/'))] = R.real_accumulated_time / double(R.iterations);
        }
    }
};

double Ratio(const std::string& Slow, const std::string& Fast)
{
    return Seconds.count(Slow) && Seconds.count(Fast) && Seconds[Fast] > 0 ? Seconds[Slow] / Seconds[Fast] : 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Throughput ratios (above 1: the second is faster). Both sinc renders produce the same
    // number of frames from the same source.
    std::printf("ratio sinc12_vs_src_sinc_fastest: %.2f (sweep SNR to 8 kHz %.1f dB, libsamplerate %.1f dB; "
                "to 16 kHz %.1f dB, libsamplerate %.1f dB)\n",
                Ratio("BM_SrcSincFastest", "BM_Sinc12"), Sinc12SweepSNR(8000), SrcSweepSNR(8000),
                Sinc12SweepSNR(16000), SrcSweepSNR(16000));
    std::printf("ratio linear_vs_sinc12: %.2f\n", Ratio("BM_Sinc12", "BM_Linear"));
    std::printf("ratio sixpoint_vs_sinc12: %.2f\n", Ratio("BM_Sinc12", "BM_Hermite"));
    if (Seconds.count("BM_Sinc12VoiceBlock"))
        std::printf("sinc12 stereo voices in real time on one core (44.1 kHz, 512-frame blocks): %.0f\n",
                    VoiceBlock / 44100.0 / Seconds["BM_Sinc12VoiceBlock"]);
    const double SoxrSweep = SoxrSweepSNR();
    std::printf("ratio scaleall_sinc64_vs_soxr_vhq: %.2f (1 kHz SNR %.1f dB, soxr %.1f dB; sweep SNR %.1f dB, "
                "soxr %.1f dB)\n",
                Ratio("BM_SoxrVeryHigh", "BM_ScaleAllSinc64"), OurSNR[IP_Sinc64], SoxrSNR,
                ScaleAllSweepSNR(IP_Sinc64), SoxrSweep);
    std::printf("ratio scaleall_sinc256_vs_soxr_vhq: %.2f (1 kHz SNR %.1f dB, soxr %.1f dB; sweep SNR %.1f dB, "
                "soxr %.1f dB)\n",
                Ratio("BM_SoxrVeryHigh", "BM_ScaleAllSinc256"), OurSNR[IP_Sinc256], SoxrSNR,
                ScaleAllSweepSNR(IP_Sinc256), SoxrSweep);
    benchmark::Shutdown();
}
