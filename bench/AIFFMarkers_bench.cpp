// Loading an AIFF with the format's largest marker count (65,535, out of order, in pairs that
// share a position: ties the sort keeps in file order) against loading the same audio without
// markers: one minute of 16-bit stereo.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "RatioReporter.h"
#include "Units/audio/SmpLoader_AIFF.h"
#include "Units/audio/WAV.h"
#include "platform/win/CodePage.h"

namespace {

// 65,535 is the largest value that the 2-byte marker count can hold.
constexpr uint32_t Frames = 44100 * 60, MarkerCount = 65535;

void PutBE(std::vector<uint8_t>& b, uint32_t v, int Bytes) {
    for (int i = Bytes - 1; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Writes a chunk as its four ID characters, its size and its body. An odd body gets a zero byte
// that the size does not count: 5 bytes are stored as size 5 and take 14 bytes in the file.
void PutChunk(std::vector<uint8_t>& File, const char* ID, const std::vector<uint8_t>& Body) {
    File.insert(File.end(), ID, ID + 4);
    PutBE(File, uint32_t(Body.size()), 4);
    File.insert(File.end(), Body.begin(), Body.end());
    if (Body.size() % 2)
        File.push_back(0);
}

// Builds the whole file in memory and writes it in one go. The two variants differ just in the
// MARK chunk and the file name, so the difference in load time comes from the markers.
std::string WriteFile(bool WithMarkers) {
    const std::string Path = "/tmp/vn_bench_" + std::to_string(getpid()) + (WithMarkers ? "_marked.aiff" : "_plain.aiff");
    std::vector<uint8_t> Comm;
    PutBE(Comm, 2, 2);
    PutBE(Comm, Frames, 4);
    PutBE(Comm, 16, 2);
    Comm.insert(Comm.end(), {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0});
    std::vector<uint8_t> Mark;
    PutBE(Mark, MarkerCount, 2);
    for (uint32_t i = 0; i < MarkerCount; ++i) {
        const std::string Name = "m" + std::to_string(i);
        // Marker IDs run from 1 to 65,535 and so fit the 2-byte field without reaching zero.
        PutBE(Mark, i + 1, 2);
        // Markers i and i + 1 of a pair share i / 2 and so a position. The step of 7919 wraps at
        // Frames / 2 = 1,323,000, which breaks the order: markers 334 and 335 land on 2,644,946,
        // markers 336 and 337 on 14,784. Doubling keeps the result even and below Frames. The last
        // marker, i = 65534, has no partner.
        PutBE(Mark, uint32_t(uint64_t(i / 2) * 7919 % (Frames / 2) * 2), 4);
        Mark.push_back(uint8_t(Name.size()));
        Mark.insert(Mark.end(), Name.begin(), Name.end());
        // The length byte and the text together must take an even number of bytes: "m0" takes 1 +
        // 2 and gets a pad byte, "m10" takes 1 + 3 and gets none.
        if (Name.size() % 2 == 0)
            Mark.push_back(0);
    }
    // The audio is preceded by two 4-byte fields, offset and block size, both zero here.
    std::vector<uint8_t> Ssnd(8);
    Ssnd.reserve(8 + size_t(Frames) * 4);
    // The product wraps at 32 bits and its upper 16 bits become the sample, which gives varied
    // audio that is the same on each run.
    for (uint32_t i = 0; i < Frames * 2; ++i)
        PutBE(Ssnd, uint32_t(i * 2654435761u >> 16), 2);
    std::vector<uint8_t> Body = {'A', 'I', 'F', 'F'};
    PutChunk(Body, "COMM", Comm);
    if (WithMarkers)
        PutChunk(Body, "MARK", Mark);
    PutChunk(Body, "SSND", Ssnd);
    std::vector<uint8_t> File = {'F', 'O', 'R', 'M'};
    // Body already starts with the form type, so its size is what FORM must declare, without the 8
    // bytes of ID and size.
    PutBE(File, uint32_t(Body.size()), 4);
    File.insert(File.end(), Body.begin(), Body.end());
    FILE* F = std::fopen(Path.c_str(), "wb");
    std::fwrite(File.data(), 1, File.size(), F);
    std::fclose(F);
    return Path;
}

// Written on the first call and kept by path for the later ones, like Plain below.
const std::string& Marked() {
    static const std::string Path = WriteFile(true);
    return Path;
}
const std::string& Plain() {
    static const std::string Path = WriteFile(false);
    return Path;
}

// The caller's argument has already written the file by the time this runs, so the loop times
// loading alone. A fresh sample per iteration puts its construction and destruction in the time
// too.
void Load(benchmark::State& State, const std::string& File, int32_t Regions) {
    const std::u16string Path = Utf8ToUtf16(File);
    for (auto _ : State) {
        TWAVSample S;
        // Checking the region count makes a load that drops or merges markers fail, among them the
        // pairs on one position, instead of passing as a fast one.
        if (LoadAIFFFile(Path, S) != 0 || S.RegionCount() != Regions)
            State.SkipWithError("load failed");
        benchmark::DoNotOptimize(S.WAVP);
    }
}

void BM_LoadAIFF_65535Markers(benchmark::State& State) { Load(State, Marked(), MarkerCount); }
// Without UseRealTime the name gets no suffix, which is why main asks for the bare names.
BENCHMARK(BM_LoadAIFF_65535Markers)->Unit(benchmark::kMillisecond);

void BM_LoadAIFF_NoMarkers(benchmark::State& State) { Load(State, Plain(), 0); }
BENCHMARK(BM_LoadAIFF_NoMarkers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TRatioReporter R(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&R);
    R.PrintRatio("AIFFMarkers", "BM_LoadAIFF_65535Markers", "BM_LoadAIFF_NoMarkers");
    // Must follow the runs, which read the files. If a filter left a benchmark out, this call
    // first writes its file and then removes it.
    std::remove(Marked().c_str());
    std::remove(Plain().c_str());
    return 0;
}
