// Reading a 20 MB format-1 MIDI file from memory into the model: our reader against libsmf
// loading the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <smf.h>

#include "bench/RatioReporter.h"
#include "engine/files/MIDIFileParser.h"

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

void BM_MidiStream(benchmark::State& State)
{
    const std::vector<uint8_t>& F = File();
    for (auto _ : State) {
        TMidiStream Stream;
        TReadMemoryStream Memory(F.data(), int64_t(F.size()));
        Stream.LoadFromStream(Memory);
        benchmark::DoNotOptimize(Stream.Tracks(Stream.TrackCount() - 1)->EventCount());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(F.size()));
}

void BM_Libsmf(benchmark::State& State)
{
    const std::vector<uint8_t>& F = File();
    for (auto _ : State) {
        smf_t* Smf = smf_load_from_memory(F.data(), int(F.size()));
        if (!Smf) {
            State.SkipWithError("libsmf could not read the file");
            return;
        }
        benchmark::DoNotOptimize(Smf->number_of_tracks);
        smf_delete(Smf);
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(F.size()));
}

BENCHMARK(BM_MidiStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libsmf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Above 1: our reader is faster.
    Reporter.PrintRatio("MIDIFileParser_speed_vs_libsmf", "BM_Libsmf", "BM_MidiStream");
    return 0;
}
