// WAV loading against libsndfile reading the same 16-bit file into 16-bit values, the type our
// loader keeps; opening a long file kept on disk; building display peaks against a plain min/max
// loop over the same frames (target for both: at least as fast, a time ratio of at most 1).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <sndfile.h>

#include "bench/RatioReporter.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "platform/win/CodePage.h"

namespace {

// Writes the low byte first, as RIFF needs whatever the machine's own order: 44100 (0xAC44)
// becomes 44 AC 00 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); }
void Put16(std::vector<uint8_t>& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }

// A 16-bit stereo 44.1 kHz file of Frames frames; with Sparse the data is a hole (all zero).
std::string MakeFile(const char* Name, int64_t Frames, bool Sparse) {
    const std::string Path = "/tmp/vn_bench_" + std::to_string(getpid()) + "_" + Name;
    // Four bytes a frame (two channels of 16 bits). The sizes in the header are 32-bit, so Frames
    // must stay below about 2^30; one hour is 158,760,000 frames or 635,040,000 bytes.
    const uint32_t DataBytes = uint32_t(Frames * 4);
    std::vector<uint8_t> h;
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's header make 36.
    Put32(h, 36 + DataBytes);
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(h, 16);
    // PCM, two channels, the rate, bytes per second, bytes per frame, bits per sample.
    Put16(h, 1); Put16(h, 2); Put32(h, 44100); Put32(h, 44100 * 4); Put16(h, 4); Put16(h, 16);
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    Put32(h, DataBytes);
    FILE* f = std::fopen(Path.c_str(), "wb");
    std::fwrite(h.data(), 1, h.size(), f);
    if (Sparse) {
        std::fclose(f);
        // Extends the file to the length its header gives without writing any samples.
        if (truncate(Path.c_str(), off_t(h.size() + DataBytes)) != 0)
            std::perror("truncate");
        return Path;
    }
    // A fixed seed, so each run loads the same noise.
    std::mt19937 Random(1);
    std::vector<int16_t> Block(1 << 16);
    // Done counts 16-bit values, not frames. Five minutes is 26,460,000 values: 403 full blocks
    // and a last one cut to 48,992, so that the data matches the header's size.
    for (int64_t Done = 0; Done < Frames * 2; Done += int64_t(Block.size())) {
        for (int16_t& v : Block)
            v = int16_t(Random());
        std::fwrite(Block.data(), 2, size_t(std::min<int64_t>(int64_t(Block.size()), Frames * 2 - Done)), f);
    }
    std::fclose(f);
    return Path;
}

// The file is made on the first call and later calls return the same path.
const std::string& FiveMinutes() {
    static const std::string Path = MakeFile("5min.wav", 44100LL * 300, false);
    return Path;
}
const std::string& OneHour() {
    static const std::string Path = MakeFile("1h.wav", 44100LL * 3600, true);
    return Path;
}

void BM_LoadWAV_Ours(benchmark::State& State) {
    TWAVSample S;
    // Fetching the path here keeps the making of the file out of the timed loop.
    const std::u16string Path = Utf8ToUtf16(FiveMinutes());
    for (auto _ : State) {
        if (LoadWAVFile(S, Path) != 0)
            State.SkipWithError("load failed");
        benchmark::DoNotOptimize(S.WAVP);
    }
}
BENCHMARK(BM_LoadWAV_Ours)->Unit(benchmark::kMillisecond);

void BM_LoadWAV_Sndfile(benchmark::State& State) {
    for (auto _ : State) {
        // libsndfile wants the format field zero when it opens a file for reading.
        SF_INFO Info = {};
        SNDFILE* f = sf_open(FiveMinutes().c_str(), SFM_READ, &Info);
        // Allocated inside the loop, so its cost counts in the time.
        std::vector<short> Data(size_t(Info.frames) * Info.channels);
        sf_readf_short(f, Data.data(), Info.frames);
        sf_close(f);
        benchmark::DoNotOptimize(Data.data());
    }
}
BENCHMARK(BM_LoadWAV_Sndfile)->Unit(benchmark::kMillisecond);

void BM_OpenOneHourOnDisk(benchmark::State& State) {
    TWAVSample S;
    const std::u16string Path = Utf8ToUtf16(OneHour());
    // A global switch, put back after the loop so that later loads don't inherit it.
    KeepLongSamplesOnDisk = true;
    for (auto _ : State) {
        // A sample that went into RAM would time a full read instead of an open, so it counts as
        // an error.
        if (LoadWAVFile(S, Path) != 0 || S.IsInRAM())
            State.SkipWithError("not kept on disk");
        benchmark::DoNotOptimize(S.Length);
    }
    KeepLongSamplesOnDisk = false;
}
BENCHMARK(BM_OpenOneHourOnDisk)->Unit(benchmark::kMillisecond);

TWAVSample& TenMillionFrames() {
    static TWAVSample S(2, WF_16I, 10000000, false);
    // The initializer runs once, after S exists; both peak benchmarks then share the same noise.
    static bool Filled = [] {
        std::mt19937 Random(2);
        auto* v = reinterpret_cast<int16_t*>(S.WAVP);
        for (int64_t i = 0; i < 20000000; ++i)
            v[i] = int16_t(Random());
        return true;
    }();
    (void)Filled;
    return S;
}

void BM_MipMap_Ours(benchmark::State& State) {
    TWAVSample& S = TenMillionFrames();
    for (auto _ : State) {
        // Drops the peaks built by the previous iteration, so that each one times a full build.
        S.Invalidate(false);
        benchmark::DoNotOptimize(S.GetMipMap(256, -1).Max.data());
    }
}
BENCHMARK(BM_MipMap_Ours)->Unit(benchmark::kMillisecond);

void BM_MipMap_ScalarLoop(benchmark::State& State) {
    TWAVSample& S = TenMillionFrames();
    const auto* v = reinterpret_cast<const int16_t*>(S.WAVP);
    for (auto _ : State) {
        // Fresh block arrays each time, as ours gets after the edit that invalidates it.
        std::vector<int16_t> Min((S.Length + 255) / 256), Max(Min.size());
        for (size_t b = 0; b < Min.size(); ++b) {
            int16_t Lo = INT16_MAX, Hi = INT16_MIN;
            // A block is 256 frames, or 512 interleaved values with both channels merged.
            // 10,000,000 frames give 39,063 blocks, and the last stops at value 20,000,000 after
            // 128 frames.
            const int64_t End = std::min<int64_t>(int64_t(b + 1) * 512, int64_t(S.Length) * 2);
            for (int64_t i = int64_t(b) * 512; i < End; ++i) {
                Lo = std::min(Lo, v[i]);
                Hi = std::max(Hi, v[i]);
            }
            // The shift halves and rounds down: -32768 becomes -16384, 32767 becomes 16383 and -1
            // stays -1.
            Min[b] = int16_t(Lo >> 1);
            Max[b] = int16_t(Hi >> 1);
        }
        benchmark::DoNotOptimize(Max.data());
    }
}
BENCHMARK(BM_MipMap_ScalarLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("wav_load_vs_sndfile", "BM_LoadWAV_Ours", "BM_LoadWAV_Sndfile");
    Reporter.PrintRatio("mipmap_vs_scalar", "BM_MipMap_Ours", "BM_MipMap_ScalarLoop");
    // The figure is in the benchmark's own unit, so the label holds only while that is registered
    // as milliseconds.
    std::printf("open one hour on disk: %.3f ms\n", Reporter.Times["BM_OpenOneHourOnDisk"]);
    // Removed only after all runs, as the benchmarks share the files.
    std::remove(FiveMinutes().c_str());
    std::remove(OneHour().c_str());
    benchmark::Shutdown();
}
