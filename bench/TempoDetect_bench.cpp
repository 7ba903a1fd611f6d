// Tempo detection of 60 s of a stereo drum pattern (a hit on every beat, a kick under every
// other one): our exhaustive detector, and our detector on the stretching library's beat
// tracker, each against aubio's own beat tracker fed the same audio in the same run.
#include <benchmark/benchmark.h>

#include <aubio/aubio.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Units/audio/TempoDetector.h"
#include "Units/audio/TempoDetectorEx.h"
#include "Units/audio/WAV.h"
#include "bench/RatioReporter.h"

namespace {

// At this rate the 60 s pattern is 2,646,000 frames, and one beat at 123 BPM is about 21512.2 of
// them.
constexpr double Rate = 44100;
constexpr double BPM = 123.0;
constexpr int32_t Frames = int32_t(60 * Rate);

std::unique_ptr<TWAVSample> MakePattern()
{
    auto S = std::make_unique<TWAVSample>(2, WF_32F, Frames, true);
    S->FSmpRate = S->FOrigSmpRate = Rate;
    float* x = reinterpret_cast<float*>(S->WAVP);
    uint32_t Seed = 7;
    const int32_t Burst = int32_t(Rate * 0.05);
    for (int Beat = 0;; Beat++) {
        // Each hit is placed from its beat number, not from the hit before, so rounding never adds
        // up: beat 5 lands on 107561, where five steps of 21512 would give 107560.
        const int32_t At = int32_t(std::lrint(Beat * 60 / BPM * Rate));
        // Beat 123 falls exactly on frame 2,646,000, so the pattern holds beats 0 to 122.
        if (At >= Frames)
            break;
        for (int32_t i = 0; i < Burst && At + i < Frames; i++) {
            // A fixed seed and wrapping unsigned arithmetic give the same noise in every run.
            Seed = Seed * 1664525u + 1013904223u;
            // The upper 24 bits, less 2^23, divided by 2^23 give noise from -1 up to just below 1.
            const float Noise = float(int32_t(Seed >> 8) - (1 << 23)) / float(1 << 23);
            const float Env = float(std::exp(-6.0 * i / Burst));
            // The sine starts at phase 0 on each even beat. With noise at 0.4 and the kick at 0.6,
            // the sum stays within full scale.
            const float Kick = Beat % 2 ? 0.0f : 0.6f * float(std::sin(2 * M_PI * 60 * i / Rate));
            const float v = Env * (0.4f * Noise + Kick);
            x[2 * size_t(At + i)] = x[2 * size_t(At + i) + 1] = v;
        }
    }
    return S;
}

TWAVSample& Pattern()
{
    static const std::unique_ptr<TWAVSample> S = MakePattern();
    return *S;
}

void BM_TempoDetectorEx(benchmark::State& State)
{
    double Found = 0;
    for (auto _ : State) {
        TTempoDetectorEx D;
        D.Process(&Pattern());
        Found = D.Tempo;
    }
    State.counters["bpm"] = Found;
}
BENCHMARK(BM_TempoDetectorEx)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TempoDetector(benchmark::State& State)
{
    double Found = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // A fresh copy per pass also keeps one pass's result from being there when the next
        // begins; the pause leaves the copying out of the measured time.
        TWAVSample Copy(Pattern(), true); // the detector writes its result into the sample
        State.ResumeTiming();
        TTempoDetector D(&Copy);
        if (!D.AufTakt) {
            State.SkipWithError("the stretching library is missing");
            return;
        }
        D.Process(3);
        // The tempo is read from the copy whose address the detector was given.
        Found = Copy.Tempo;
    }
    State.counters["bpm"] = Found;
}
BENCHMARK(BM_TempoDetector)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AubioTempo(benchmark::State& State)
{
    const uint_t Window = 1024, Hop = 512;
    const float* x = reinterpret_cast<const float*>(Pattern().WAVP);
    double Found = 0;
    for (auto _ : State) {
        aubio_tempo_t* Tempo = new_aubio_tempo("default", Window, Hop, uint_t(Rate));
        fvec_t* In = new_fvec(Hop);
        fvec_t* Out = new_fvec(2);
        // Only whole hops are fed: 5167 of 512 frames, which leaves the last 496 frames out.
        for (int32_t b = 0; b + int32_t(Hop) <= Frames; b += int32_t(Hop)) {
            for (uint_t i = 0; i < Hop; i++)
                In->data[i] = 0.5f * (x[2 * size_t(b + int32_t(i))] + x[2 * size_t(b + int32_t(i)) + 1]);
            aubio_tempo_do(Tempo, In, Out);
        }
        Found = aubio_tempo_get_bpm(Tempo);
        del_fvec(Out);
        del_fvec(In);
        del_aubio_tempo(Tempo);
    }
    State.counters["bpm"] = Found;
}
BENCHMARK(BM_AubioTempo)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // The library appends the iteration count to each name, so a changed Iterations() above must
    // be changed in these strings too.
    Reporter.PrintRatio("tempo_detector_ex_vs_aubio_tempo", "BM_TempoDetectorEx/iterations:2", "BM_AubioTempo/iterations:5");
    Reporter.PrintRatio("tempo_detector_vs_aubio_tempo", "BM_TempoDetector/iterations:5", "BM_AubioTempo/iterations:5");
    benchmark::Shutdown();
}
