// Saving 10 million stereo frames as a 16-bit and as a float WAV file against libsndfile
// writing the same frames. Our save writes a temporary file, syncs it and renames it over the
// target; the reference's file is synced too, so both leave the same data safely on disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

#include <sndfile.h>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVWriter.h"
#include "bench/RatioReporter.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t Frames = 10000000;

// The process id keeps two runs at the same time apart: process 812 asking for "ours16.wav" gets
// "/tmp/vn_bench_812_ours16.wav".
std::string Target(const char* Name) { return "/tmp/vn_bench_" + std::to_string(getpid()) + "_" + Name; }

// Makes the frames of a format on the first request and hands back the same sample afterwards. The
// library may call a benchmark function several times while it settles the iteration count, and
// the fill of 20 million values is not repeated then. Both sides fetch it before their timed loop,
// so they write identical data and the fill is not measured.
TWAVSample& Noise(TWAVFormat Format) {
    static std::map<TWAVFormat, TWAVSample*> Samples;
    // A reference into the map: a new format's entry starts as null, and assigning S below stores
    // the sample there.
    TWAVSample*& S = Samples[Format];
    if (!S) {
        S = new TWAVSample(2, Format, Frames, false);
        // The fixed seed gives the same noise in each run, so times can be compared between runs.
        std::mt19937 Random(3);
        // The two channels are interleaved, hence two values per frame. The 16-bit case keeps the
        // low 16 bits of a random number; the float case scales a signed 32-bit one by 2^-31, so
        // 1073741824 becomes 0.5 and the values stay within -1 to 1.
        for (int64_t i = 0; i < int64_t(Frames) * 2; ++i)
            if (Format == WF_16I)
                reinterpret_cast<int16_t*>(S->WAVP)[i] = int16_t(Random());
            else
                reinterpret_cast<float*>(S->WAVP)[i] = float(int32_t(Random())) * (1.0f / 2147483648.0f);
    }
    return *S;
}

void Ours(benchmark::State& State, TWAVFormat Format, const char* Name) {
    TWAVSample& S = Noise(Format);
    // Converted ahead of the loop, so that the save alone is timed.
    const std::u16string Path = Utf8ToUtf16(Target(Name));
    for (auto _ : State)
        SaveWAVFileFromTo(S, Path, 0, Frames - 1, 0);
    State.SetBytesProcessed(State.iterations() * S.GetSize());
    std::remove(Target(Name).c_str());
}

void Sndfile(benchmark::State& State, TWAVFormat Format, const char* Name) {
    TWAVSample& S = Noise(Format);
    const std::string Path = Target(Name);
    for (auto _ : State) {
        // Filled anew for each file, because sf_open takes a pointer it may write through.
        SF_INFO Info = {};
        Info.samplerate = 44100;
        Info.channels = 2;
        Info.format = SF_FORMAT_WAV | (Format == WF_16I ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
        SNDFILE* f = sf_open(Path.c_str(), SFM_WRITE, &Info);
        if (!f) {
            State.SkipWithError("sf_open failed");
            // With no handle the calls below cannot run, so the loop has to be left here.
            break;
        }
        const sf_count_t Written = Format == WF_16I
                                       ? sf_writef_short(f, reinterpret_cast<const short*>(S.WAVP), Frames)
                                       : sf_writef_float(f, reinterpret_cast<const float*>(S.WAVP), Frames);
        sf_write_sync(f);
        sf_close(f);
        if (Written != Frames)
            State.SkipWithError("short write");
    }
    State.SetBytesProcessed(State.iterations() * S.GetSize());
    std::remove(Path.c_str());
}

void BM_SaveWAV16_Ours(benchmark::State& State) { Ours(State, WF_16I, "ours16.wav"); }
void BM_SaveWAV16_Sndfile(benchmark::State& State) { Sndfile(State, WF_16I, "sndfile16.wav"); }
void BM_SaveWAVFloat_Ours(benchmark::State& State) { Ours(State, WF_32F, "oursf.wav"); }
void BM_SaveWAVFloat_Sndfile(benchmark::State& State) { Sndfile(State, WF_32F, "sndfilef.wav"); }
// Wall-clock time counts the wait for the disk, which CPU time would miss. UseRealTime also puts
// "/real_time" at the end of the reported names, and main looks them up in that form.
BENCHMARK(BM_SaveWAV16_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveWAV16_Sndfile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveWAVFloat_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveWAVFloat_Sndfile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Above 1.0 our save is the faster.
    Reporter.PrintRatio("wav_save_16_vs_sndfile", "BM_SaveWAV16_Sndfile/real_time", "BM_SaveWAV16_Ours/real_time");
    Reporter.PrintRatio("wav_save_float_vs_sndfile", "BM_SaveWAVFloat_Sndfile/real_time", "BM_SaveWAVFloat_Ours/real_time");
    benchmark::Shutdown();
}
