// AIFF loading against libsndfile reading the same file in-process into 32-bit integers (the
// 24-bit values whole): five minutes of 24-bit stereo (target: a time ratio of at most 1).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <sndfile.h>

#include "bench/RatioReporter.h"
#include "Units/audio/SmpLoader_AIFF.h"
#include "Units/audio/WAV.h"
#include "platform/win/CodePage.h"

namespace {

// Appends the low Bytes bytes of v with the most significant first, the order AIFF uses: v = 18
// with Bytes = 4 gives 0, 0, 0, 18.
void PutBE(std::vector<uint8_t>& b, uint32_t v, int Bytes) {
    for (int i = Bytes - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// The static initialiser writes the file on the first call, and later calls just return its path,
// so both benchmarks read the same bytes. The process ID in the name keeps two concurrent runs
// apart.
const std::string& FiveMinutes() {
    static const std::string Path = [] {
        const std::string P = "/tmp/vn_bench_" + std::to_string(getpid()) + "_5min.aiff";
        // 13,230,000 frames of 2 channels times 3 bytes make 79,380,000 data bytes; the count is
        // even, so the chunk needs no pad byte.
        const uint32_t Frames = 44100 * 300, DataBytes = Frames * 6;
        std::vector<uint8_t> h = {'F', 'O', 'R', 'M'};
        // The FORM size leaves out its own 8-byte header: 4 for the form type, 26 for COMM (8 +
        // 18), 16 for the SSND header with its two leading fields, then the audio.
        PutBE(h, 4 + 26 + 16 + DataBytes, 4);
        h.insert(h.end(), {'A', 'I', 'F', 'F', 'C', 'O', 'M', 'M'});
        // The COMM body is 2 bytes of channels, 4 of frames, 2 of bits per sample and 10 of sample
        // rate.
        PutBE(h, 18, 4);
        PutBE(h, 2, 2);
        PutBE(h, Frames, 4);
        PutBE(h, 24, 2);
        h.insert(h.end(), {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0, 'S', 'S', 'N', 'D'});
        PutBE(h, 8 + DataBytes, 4);
        PutBE(h, 0, 8);
        FILE* f = std::fopen(P.c_str(), "wb");
        std::fwrite(h.data(), 1, h.size(), f);
        std::mt19937 Random(1);
        std::vector<uint8_t> Block(1 << 18);
        // 302 whole blocks and a last piece of 212,512 bytes; the min at the write keeps the audio
        // at the length the SSND header declares.
        for (uint64_t Done = 0; Done < DataBytes; Done += Block.size()) {
            for (uint8_t& v : Block)
                v = uint8_t(Random());
            std::fwrite(Block.data(), 1, std::min<uint64_t>(Block.size(), DataBytes - Done), f);
        }
        std::fclose(f);
        return P;
    }();
    return Path;
}

void BM_LoadAIFF_Ours(benchmark::State& State) {
    TWAVSample S;
    // Making the file and converting its path happen before the loop, so neither is timed.
    const std::u16string Path = Utf8ToUtf16(FiveMinutes());
    for (auto _ : State) {
        if (LoadAIFFFile(Path, S) != 0)
            State.SkipWithError("load failed");
        benchmark::DoNotOptimize(S.WAVP);
    }
}
BENCHMARK(BM_LoadAIFF_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAIFF_Sndfile(benchmark::State& State) {
    for (auto _ : State) {
        // libsndfile wants the format field zeroed before it opens a file for reading.
        SF_INFO Info = {};
        SNDFILE* f = sf_open(FiveMinutes().c_str(), SFM_READ, &Info);
        if (!f) {
            State.SkipWithError("libsndfile cannot open the file");
            // SkipWithError records the error but does not leave the loop, so the break keeps a
            // null handle from the calls below.
            break;
        }
        // Allocating and clearing the buffer counts in each iteration's time, as does opening the
        // file.
        std::vector<int> Data(size_t(Info.frames) * Info.channels);
        sf_readf_int(f, Data.data(), Info.frames);
        sf_close(f);
        benchmark::DoNotOptimize(Data.data());
    }
}
BENCHMARK(BM_LoadAIFF_Sndfile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // The names must match the registered ones, including the "/real_time" that UseRealTime
    // appends.
    Reporter.PrintRatio("AIFFLoad_vs_sndfile", "BM_LoadAIFF_Ours/real_time", "BM_LoadAIFF_Sndfile/real_time");
    std::remove(FiveMinutes().c_str());
    return 0;
}
