// A click on the timeline of a large song: SetSongPos to the middle of a song of 999 patterns
// (a note and a controller value each) and 5,000 pattern clips, against one plain walk over the
// same playlist events reading what the seek reads of each. Target within 3x.
#include "bench/RatioReporter.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/Patterns.h"
#include "engine/channels/PLTracks.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongState.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t Patterns = 999, Clips = 5000, ClipTicks = 384;

TEngineObjects& BigSong()
{
    static TEngineObjects* E = [] {
        auto* Engine = new TEngineObjects;
        TSongState& Song = Engine->Song();
        for (int32_t P = 1; P <= Patterns; ++P) {
            Engine->Patterns().GetPatCtrlRecChan(P, false).AddEvent(P % 96, GlobalSwing, P % 128);
            Song.PatternTable[size_t(P)].PatLength = ClipTicks;
        }
        for (int32_t I = 0; I < Clips; ++I) {
            TPLEvent Clip{};
            Clip.ID = PatternItemBaseID + ((1 + I % Patterns) << 16);
            Clip.NoteNum = uint16_t(LastPLTrack - 1 - I % 50);
            Clip.Time = I / 50 * ClipTicks;
            Clip.Length = ClipTicks;
            Clip.ClipStart = Clip.ClipEnd = -1;
            Song.SongPlaylist.InsertTimedEvent(&Clip);
        }
        Engine->Play(true);
        return Engine;
    }();
    return *E;
}

const double SeekTick = double(Clips / 50 * ClipTicks / 2);

void BM_SetSongPos(benchmark::State& State)
{
    TTransport& T = BigSong().Transport();
    for (auto _ : State)
        T.SetSongPos(SeekTick, 0);
}
BENCHMARK(BM_SetSongPos)->Unit(benchmark::kMicrosecond);

void BM_PlainPlaylistWalk(benchmark::State& State)
{
    const TSongState& Song = BigSong().Song();
    for (auto _ : State) {
        int64_t Sum = 0;
        for (int32_t I = 0; I < Song.SongPlaylist.Count(); ++I) {
            const TPLEvent& Clip = Song.SongPlaylist.PLEvent(I);
            if (Clip.Time < SeekTick)
                Sum += Clip.ID + Clip.NoteNum + Song.PatternTable[size_t((Clip.ID >> 16) & 0x3FF)].PatLength;
        }
        benchmark::DoNotOptimize(Sum);
    }
}
BENCHMARK(BM_PlainPlaylistWalk)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    Reporter.PrintRatio("SetSongPos / plain walk (target <= 3)", "BM_SetSongPos", "BM_PlainPlaylistWalk");
    return 0;
}
