// A project of 999 patterns of 1,000 notes each, a 10,000-item playlist, 200 channels with step
// data in four patterns and the 105 mixer tracks: loading it from
// memory against a bare walk of the same stream that copies every data event, saving it
// against writing the same bytes through a temporary file. Apart from it, a project generated in
// the layouts of 3.0.0 (so that every upgrade of the finishing runs) against the same project
// generated as current. The load's heap allocations per channel are printed: the generated
// project's load with twice the channels less its load with the plain count, over the channels
// added.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Units/base/FileTools.h"
#include "bench/HeapCounter.h"
#include "bench/RatioReporter.h"
#include "engine/channels/PublicChannel.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateReader.h"
#include "engine/files/StateWriter.h"
#include "engine/files/tests/HeadlessStateProject.h"
#include "engine/files/tests/StateStreamBuilder.h"
#include "engine/files/StateEventIDs.h"
#include "engine/files/StateChannelEventIDs.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"
#include "testing/TempFolder.h"

namespace {

// Loading and saving of a large project are timed, and the heap allocations of a load are counted.
// Every load goes into the one project that Project() holds, through LoadInto, and ForgetLoad
// clears its records afterwards. The bytes come either from Saved(), which serialises that project
// once, or from Generated, which writes a stream event by event. Order matters, as Saved() keeps
// the bytes of its first call: BM_LoadProject is registered first and asks for them before its own
// first load.
constexpr int32_t NotesPerPattern = 1000;
constexpr int32_t PlaylistItems = 10000;
constexpr int32_t ChannelCount = 200;
constexpr int32_t StepPatterns = 4;

using TBenchProject = TBasicHeadlessStateProject<TQuietPatternLinks>;

// Built on first use and kept until the process ends; every caller gets the same object and sees
// what earlier loads did to it.
TBenchProject& Project()
{
    static TBenchProject* P = [] {
        auto* Made = new TBenchProject;
        for (int32_t C = 0; C < ChannelCount; ++C) {
            TPublicChannel& Chan = Made->Engine.InsertChannel(Made->Channels.Rack);
            for (int32_t Pat = 1; Pat <= StepPatterns; ++Pat)
                for (int32_t Step = 0; Step < 16; Step += 2) {
                    // Every second of 16 steps is set, which makes 8 steps a pattern and 32 a
                    // channel, with velocities from 64 to 78.
                    Chan.SSGrid.Lines.SetFX(Pat, Step, spDot, 1);
                    Chan.SSGrid.Lines.SetFX(Pat, Step, spVelocity, uint8_t(64 + Step));
                }
        }
        for (int32_t Pat = 1; Pat <= LastPatNum; ++Pat) {
            TNoteRecChannel& Notes = Made->Patterns.GetPatNoteRecChan(Pat, false);
            // Room for all the notes is asked for up front, as their number is known.
            Notes.SetCapacity(NotesPerPattern);
            for (int32_t I = 0; I < NotesPerPattern; ++I)
                Notes.AddNoteEvent(I * 24, 0x14000, 20, 48 + I % 36, 0, MakeNoteLevels(100));
            Made->Patterns.Pattern(Pat).Name = u"Pattern";
        }
        TPLRecChannel& Items = Made->Song.SongPlaylist;
        for (int32_t I = 0; I < PlaylistItems; ++I) {
            TPLEvent Item{};
            Item.Time = I * 384;
            Item.ID = PLTrackItemBaseID;
            // Time and ID are set before InitEvent sees the item; the note number and length are
            // written after it, so they hold whatever it fills in.
            Items.InitEvent(&Item);
            // Pattern numbers are stored counting down from LastPatNum: with 999 patterns, item 0
            // (pattern 1) gets 998, item 998 gets 0 and item 999 starts over at 998.
            Item.NoteNum = int16_t(LastPatNum - (1 + I % LastPatNum));
            Item.Length = 384;
            Items.InsertTimedEvent(&Item);
        }
        return Made;
    }();
    return *P;
}

const std::vector<uint8_t>& Saved()
{
    static const std::vector<uint8_t> Bytes = [] {
        TMemoryStream S;
        SaveStateToStream(S, sfProject, {}, Project().Model);
        const auto* P = static_cast<const uint8_t*>(S.Memory());
        // The bytes are copied out because the stream that holds them ends with this function.
        return std::vector<uint8_t>(P, P + S.GetSize());
    }();
    return Bytes;
}

void LoadRepeatedly(benchmark::State& State, const std::vector<uint8_t>& Bytes);

// Saved() is evaluated before the timed loop is entered, so building and serialising the project
// is not counted.
void BM_LoadProject(benchmark::State& State) { LoadRepeatedly(State, Saved()); }

// A project written event by event in the layouts of its version: patterns of notes and
// automation, channels with step data, a playlist. Stamped 3.0.0 every upgrade of the
// finishing runs over it; stamped 12.0.0 none does.
std::vector<uint8_t> Generated(const std::string& Version, int32_t Channels = ChannelCount)
{
    // Old picks only the record layouts; the version stamp itself goes to the builder. The two
    // must agree, since a reader can tell the layouts apart only by the version.
    const bool Old = Version == "3.0.0";
    TStateStreamBuilder B(Version);
    for (int32_t Pat = 1; Pat <= LastPatNum; ++Pat) {
        std::vector<uint8_t> Notes, Ctrl;
        // Half the notes, each with a controller event beside it, at twice the spacing: 500 x 48
        // ticks covers the same 24,000 ticks as 1000 x 24 in Project().
        for (int32_t I = 0; I < NotesPerPattern / 2; ++I) {
            const int32_t Note = 48 + I % 36;
            // The old record has five 32-bit values with the note in the low byte of the fourth,
            // so note 48 gives 0x40007830. The current one has six, with the note in a value of
            // its own.
            const auto Rec = Old ? LE32s({I * 48, 0x14000, 20, 0x40007800 | Note, int32_t(0x80806440)})
                                 : LE32s({I * 48, 0x14000, 20, Note, 0x40004078, int32_t(0x80806440)});
            Notes.insert(Notes.end(), Rec.begin(), Rec.end());
            // Every fourth event, 125 of the 500, has 274 in the low half of its second value; the
            // others have 0 there.
            const auto Event = LE32s({I * 48, (1 << 16) + (I % 4 == 0 ? 274 : 0), 100});
            Ctrl.insert(Ctrl.end(), Event.begin(), Event.end());
        }
        // The pattern number is written first because the two data blocks that follow do not carry
        // it.
        B.Word(ID_NewPat, uint16_t(Pat)).Data(ID_PatNoteEvents, Notes).Data(ID_PatCtrlEvents, Ctrl);
    }
    for (int32_t C = 0; C < Channels; ++C) {
        B.Word(ID_NewChan, uint16_t(C));
        for (int32_t Pat = 1; Pat <= StepPatterns; ++Pat) {
            B.Word(ID_NewPat, uint16_t(Pat));
            // The step is in the low byte and a 1 in the high byte, so step 14 is 0x010E. A
            // channel takes 37 events: its own number, 4 pattern numbers and 32 steps.
            for (int32_t Step = 0; Step < 16; Step += 2)
                B.Word(ID_StepOn, uint16_t(1 << 8 | Step));
        }
    }
    std::vector<uint8_t> Items;
    for (int32_t I = 0; I < PlaylistItems; ++I) {
        const int32_t Pat = LastPatNum - (1 + I % LastPatNum);
        // Five values a record in the old layout and eight in the current one: 10,000 items take
        // 200,000 bytes against 320,000.
        const auto Rec = Old ? LE32s({I * 384, 0x50000000, 384, Pat, int32_t(0x80806440)})
                             : LE32s({I * 384, PLTrackItemBaseID, 384, Pat, 0x40004078, int32_t(0x80806440), -1, -1});
        Items.insert(Items.end(), Rec.begin(), Rec.end());
    }
    return B.Data(ID_PLItems, Items).Bytes();
}

const std::vector<uint8_t>& GeneratedAt300()
{
    // Generated once and kept, so later runs of the benchmark reuse the same bytes.
    static const std::vector<uint8_t> Bytes = Generated("3.0.0");
    return Bytes;
}

const std::vector<uint8_t>& GeneratedAtCurrent()
{
    static const std::vector<uint8_t> Bytes = Generated("12.0.0");
    return Bytes;
}

// A new stream is made for each load, so that every one reads from the first byte.
bool LoadInto(TBenchProject& P, const std::vector<uint8_t>& Bytes)
{
    TReadMemoryStream S(Bytes.data(), int64_t(Bytes.size()));
    return LoadStateFromStream(S, sfProject, {}, P.Model);
}

// Recorded calls and log lines would otherwise pile up from load to load and make later ones carry
// the memory of earlier ones.
void ForgetLoad(TBenchProject& P)
{
    P.ForgetRecordedCalls();
    P.Settings.DebugLog.clear();
}

void LoadRepeatedly(benchmark::State& State, const std::vector<uint8_t>& Bytes)
{
    // Fetched before the loop, so that a first call which builds the project is not timed.
    TBenchProject& P = Project();
    for (auto _ : State) {
        benchmark::DoNotOptimize(LoadInto(P, Bytes));
        // The clean-up belongs to the test project and not to loading, so the clock stands still
        // during it.
        State.PauseTiming();
        ForgetLoad(P);
        State.ResumeTiming();
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Bytes.size()));
}

double LoadAllocationsPerChannel()
{
    TBenchProject& P = Project();
    auto PerLoad = [&](const std::vector<uint8_t>& Bytes) {
        return AllocationsPerCall(
            [&] {
                LoadInto(P, Bytes);
                // Clearing is inside the counted call, for the plain and the doubled project
                // alike.
                ForgetLoad(P);
            },
            3);
    };
    const double Plain = PerLoad(GeneratedAtCurrent());
    const double Doubled = PerLoad(Generated("12.0.0", 2 * ChannelCount));
    // Allocations that do not depend on the number of channels cancel out. If the plain load made
    // 50,000 and the doubled one 54,000, the result would be 4,000 / 200 = 20 a channel.
    return (Doubled - Plain) / ChannelCount;
}

void BM_LoadGenerated300(benchmark::State& State) { LoadRepeatedly(State, GeneratedAt300()); }
void BM_LoadGeneratedCurrent(benchmark::State& State) { LoadRepeatedly(State, GeneratedAtCurrent()); }

void BM_BareWalk(benchmark::State& State)
{
    const std::vector<uint8_t>& Bytes = Saved();
    for (auto _ : State) {
        TReadMemoryStream S(Bytes.data(), int64_t(Bytes.size()));
        TEventsHandler_Read R(&S);
        // The walk reads events only, so it starts behind the stream header.
        R.FPos = StreamHeaderSize;
        // The list is made anew in each iteration, so allocating and freeing the copies is part of
        // the reference time.
        std::vector<std::vector<uint8_t>> Blobs;
        while (!R.HasEnded() && R.NextItem()) {
            if (R.ItemID >= 192)
                Blobs.emplace_back(R.ItemPtr(), R.ItemPtr() + R.ItemSize);
            // Every item's bytes have to be stepped over here, copied or not; otherwise NextItem
            // would go on from inside them.
            R.FPos += R.ItemSize;
        }
        benchmark::DoNotOptimize(Blobs.data());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Bytes.size()));
}

// Both saving benchmarks write into this one folder, and so to the same file system, under
// different names so that neither touches the other's file.
vntest::TTempFolder& BenchFolder()
{
    static vntest::TTempFolder Folder;
    return Folder;
}

void BM_SaveProject(benchmark::State& State)
{
    const std::u16string Name = Utf8ToUtf16(BenchFolder().Path("ours.vnp"));
    for (auto _ : State)
        benchmark::DoNotOptimize(SaveStateFile(Name, sfProject, {}, false, Project().Model));
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Saved().size()));
}

void BM_SaveBytesThroughTemp(benchmark::State& State)
{
    const std::string Name = BenchFolder().Path("bytes.vnp");
    const std::vector<uint8_t>& Bytes = Saved();
    for (auto _ : State)
        benchmark::DoNotOptimize(SaveFileThroughTemp(Name, Bytes.data(), Bytes.size()));
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Bytes.size()));
}

// The names must stay as main spells them: adding UseRealTime or a fixed iteration count would
// lengthen them and the ratios would not find their times.
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGenerated300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGeneratedCurrent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBytesThroughTemp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    // Wall-clock time includes waiting for the disk while saving, which processor time would leave
    // out.
    TRatioReporter Reporter(TRatioReporter::ctReal);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("StateFile_load_vs_bare_walk", "BM_LoadProject", "BM_BareWalk");
    Reporter.PrintRatio("StateFile_load_3_0_0_vs_current", "BM_LoadGenerated300", "BM_LoadGeneratedCurrent");
    Reporter.PrintRatio("StateFile_save_vs_bytes_through_temp", "BM_SaveProject", "BM_SaveBytesThroughTemp");
    // Heap allocations, not a ratio.
    std::printf("ratio StateFile_load_allocations_per_channel: %.2f\n", LoadAllocationsPerChannel());
    return 0;
}
