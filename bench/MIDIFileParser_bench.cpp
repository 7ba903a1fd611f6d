// Reading a 20 MB format-1 MIDI file into the model: our reader loading the file against the
// midicsv tool reading the same file (its text goes to /dev/null). Both read from the disk
// cache, in the whole time of the load.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "bench/RunProcess.h"
#include "engine/files/MIDIFileParser.h"
#include "platform/win/CodePage.h"

namespace {

void PutVarLen(std::vector<uint8_t>& B, uint32_t V)
{
    uint8_t Groups[5];
    int N = 0;
    do {
        Groups[N++] = uint8_t(V & 0x7F);
        V >>= 7;
    } while (V);
    while (N-- > 1)
        B.push_back(Groups[N] | 0x80);
    B.push_back(Groups[0]);
}

void Put32(std::vector<uint8_t>& B, uint32_t V)
{
    for (int I = 3; I >= 0; --I)
        B.push_back(uint8_t(V >> (8 * I)));
}

// Sixteen tracks of notes (with running status), controllers, pitch bends and some SysEx; the
// first also carries a few tempo and meter changes.
const std::vector<uint8_t>& File()
{
    static const std::vector<uint8_t> Bytes = [] {
        constexpr int Tracks = 16;
        constexpr size_t TrackBytes = (20u << 20) / Tracks;
        std::vector<uint8_t> F{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, Tracks, 0x03, 0xC0};
        for (int T = 0; T < Tracks; ++T) {
            std::vector<uint8_t> E{0x00, 0xFF, 0x03, 0x05, 'T', 'r', 'a', 'c', uint8_t('A' + T)};
            const uint8_t Ch = uint8_t(T);
            for (uint32_t I = 0; E.size() < TrackBytes; ++I) {
                if (T == 0 && I % 4096 == 0) {
                    const uint32_t Us = 400000 + (I % 7) * 20000;
                    E.insert(E.end(), {0x00, 0xFF, 0x51, 0x03, uint8_t(Us >> 16), uint8_t(Us >> 8), uint8_t(Us)});
                    E.insert(E.end(), {0x00, 0xFF, 0x58, 0x04, uint8_t(3 + I % 4), 0x02, 0x18, 0x08});
                }
                const uint8_t Note = uint8_t(36 + (I * 7) % 48);
                E.insert(E.end(), {0x00, uint8_t(0x90 | Ch), Note, uint8_t(64 + I % 63)});
                E.insert(E.end(), {0x00, uint8_t(Note + 4), 0x50, 0x00, uint8_t(Note + 7), 0x48}); // running status
                PutVarLen(E, 120 + I % 600);
                E.insert(E.end(), {Note, 0x00, 0x00, uint8_t(Note + 4), 0x00, 0x00, uint8_t(Note + 7), 0x00});
                if (I % 8 == 0)
                    E.insert(E.end(), {0x10, uint8_t(0xB0 | Ch), 0x07, uint8_t(I % 128), 0x05, 0x0A, uint8_t(I % 128)});
                if (I % 16 == 0)
                    E.insert(E.end(), {0x08, uint8_t(0xE0 | Ch), uint8_t(I % 128), 0x40, 0x08, 0x00, 0x40});
                if (I % 512 == 0)
                    E.insert(E.end(), {0x00, 0xF0, 0x07, 0x7E, 0x7F, 0x09, 0x01, 0x00, 0x00, 0xF7});
            }
            E.insert(E.end(), {0x00, 0xFF, 0x2F, 0x00});
            F.insert(F.end(), {'M', 'T', 'r', 'k'});
            Put32(F, uint32_t(E.size()));
            F.insert(F.end(), E.begin(), E.end());
        }
        return F;
    }();
    return Bytes;
}

// The file on disk, written once.
const std::string& FilePath()
{
    static const std::string Path = [] {
        const std::string P = "/tmp/vn_bench_" + std::to_string(getpid()) + ".mid";
        std::ofstream(P, std::ios::binary).write(reinterpret_cast<const char*>(File().data()), std::streamsize(File().size()));
        return P;
    }();
    return Path;
}

void BM_MidiStream(benchmark::State& State)
{
    const std::u16string Path = Utf8ToUtf16(FilePath());
    for (auto _ : State) {
        TMidiStream Stream;
        Stream.LoadFromFile(Path);
        benchmark::DoNotOptimize(Stream.Tracks(Stream.TrackCount() - 1)->EventCount());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(File().size()));
}

void BM_Midicsv(benchmark::State& State)
{
    const std::vector<std::string> Args{"midicsv", FilePath(), "/dev/null"};
    for (auto _ : State)
        if (!RunProcess(Args)) {
            State.SkipWithError("midicsv failed or is missing");
            break;
        }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(File().size()));
}

// A load takes about a second: a few of each.
BENCHMARK(BM_MidiStream)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Midicsv)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    // Real time: the tool's work is in another process.
    TRatioReporter Reporter(TRatioReporter::ctReal);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("MIDIFileParser_vs_midicsv", "BM_MidiStream/min_time:2.000/real_time",
                        "BM_Midicsv/min_time:2.000/real_time");
    std::remove(FilePath().c_str());
    return 0;
}
