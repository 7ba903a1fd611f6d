// The PPQ rescale over a million stored events in the song's registered channels (controller
// values, notes, playlist pattern items), run through the project-wide scan with its filter and
// cleaning, against a bare loop doing the same arithmetic on the same arrays. Each iteration
// doubles every time and halves it again, so the data stays the same.
#include <benchmark/benchmark.h>

#include "Units/base/Rounding.h"
#include "bench/RatioReporter.h"
#include "engine/channels/PPQRescale.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"

namespace {

// Together 1,000,000 events.
constexpr int32_t CtrlEvents = 200000, NoteEvents = 600000, PlaylistItems = 200000;

// Members are built in the order they are declared: Mix takes the three objects above it, and Song
// takes Mix, Links, Output and Clock. Moving Song or Mix up would hand them objects not yet built.
struct TBenchSong {
    TRecordingMixEngineLinks MixLinks;
    TRecordingGUIPosts Posts;
    TRecordingScopeView Scope;
    TMixResources Mix{MixLinks, Posts, Scope};
    TRecordingSongTimeLinks Links;
    TFakeOutputPosition Output;
    TFakeMillisecondClock Clock;
    TSongState Song{Mix, Links, Output, Clock};

    TBenchSong()
    {
        for (int32_t I = 0; I < CtrlEvents; ++I)
            Song.GlobalCtrlEvents.AddEvent(I * 2, 0x40000000 + I % 16, I);
        for (int32_t I = 0; I < NoteEvents; ++I)
            Song.RecNoteEvents.AddNoteEvent(I, 0x00014000, 3, int16_t(48 + I % 24), 0, DefaultNoteLevels);
        for (int32_t I = 0; I < PlaylistItems; ++I) {
            TPLEvent E{};
            Song.SongPlaylist.InitEvent(&E);
            E.Time = I * 4;
            E.ID = 0x50000000 + 1 + I % 999;
            E.Length = 4;
            E.ClipStart = 2;
            E.ClipEnd = 2;
            // Adds one slot at the end, which the next statement overwrites with the whole
            // prepared event.
            Song.SongPlaylist.AddEvents(1);
            *static_cast<TPLEvent*>(Song.SongPlaylist.Events(Song.SongPlaylist.Count() - 1)) = E;
        }
    }
};

// Built once on first use and shared by both benchmarks. That works because each iteration returns
// the times to their starting values.
TBenchSong& Bench()
{
    static TBenchSong B;
    return B;
}

void BM_PPQScan(benchmark::State& State)
{
    TSongState& Song = Bench().Song;
    for (auto _ : State) {
        // The ratio has to be set before each scan: 96 to 192 doubles the times, 192 to 96 halves
        // them again.
        SetPPQRescale(96, 192, &Song.ScoreLogNotes);
        Song.Scan.ScanAllRecChannels(PPQRescaleFilter);
        SetPPQRescale(192, 96, &Song.ScoreLogNotes);
        Song.Scan.ScanAllRecChannels(PPQRescaleFilter);
    }
    // The last note was added at time 599999, so any other value here means that the doubling and
    // halving did not cancel out. The check runs after the timed loop.
    if (Song.RecNoteEvents.Note(NoteEvents - 1).Time != NoteEvents - 1)
        State.SkipWithError("times did not round-trip");
}
BENCHMARK(BM_PPQScan)->Unit(benchmark::kMillisecond);

// Takes 64 bits so that a start plus a length can be passed without overflowing 32 bits.
int32_t Scaled(int64_t T, double C) { return int32_t(Round(double(T) * C)); }

void RescaleBare(TSongState& Song, double C)
{
    // Indexing from the first event relies on the channel keeping its events side by side in
    // memory.
    auto* Ctrl = static_cast<TRecEvent*>(Song.GlobalCtrlEvents.Events(0));
    for (int32_t I = 0; I < Song.GlobalCtrlEvents.Count(); ++I)
        Ctrl[I].Time = Scaled(Ctrl[I].Time, C);
    auto* Notes = static_cast<TNoteEvent*>(Song.RecNoteEvents.Events(0));
    for (int32_t I = 0; I < Song.RecNoteEvents.Count(); ++I) {
        // The end is scaled and the length derived from it, so events that touch still touch after
        // rounding. A note at 10 with length 6, halved, ends at 8 and starts at 5, giving length
        // 3. The end must be taken before Time is overwritten.
        const int32_t End = Scaled(int64_t(Notes[I].Time) + Notes[I].Length, C);
        Notes[I].Time = Scaled(Notes[I].Time, C);
        Notes[I].Length = End - Notes[I].Time;
    }
    auto* Items = static_cast<TPLEvent*>(Song.SongPlaylist.Events(0));
    for (int32_t I = 0; I < Song.SongPlaylist.Count(); ++I) {
        TPLEvent& E = Items[I];
        const int32_t End = Scaled(int64_t(E.Time) + E.Length, C);
        E.Time = Scaled(E.Time, C);
        E.Length = End - E.Time;
        // ClipEnd is scaled as a distance from ClipStart, so it needs the old ClipStart and has to
        // come first. With both at 2 and a factor of 2, it becomes 8 - 4 = 4, and ClipStart then
        // becomes 4.
        E.ClipEnd = Scaled(int64_t(E.ClipStart) + E.ClipEnd, C) - Scaled(E.ClipStart, C);
        E.ClipStart = Scaled(E.ClipStart, C);
    }
}

void BM_BareRescaleLoop(benchmark::State& State)
{
    TSongState& Song = Bench().Song;
    for (auto _ : State) {
        RescaleBare(Song, 2.0);
        RescaleBare(Song, 0.5);
        // Makes the compiler treat the arrays as read here, so the stores cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BareRescaleLoop)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("PPQ scan / bare loop", "BM_PPQScan", "BM_BareRescaleLoop");
    benchmark::Shutdown();
}
