/*
 * Keeps playback inside the play range: WrapSongPos folds a position past the end back into the
 * loop, and ApplyPlayRange finds where the current segment must stop, from the range, a pending
 * jump and the song's markers.
 */
#include "engine/channels/SongState.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/VoiceEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// The first time after Now whose place in the bar is the goal's.
int64_t NextBarAlignedTime(int32_t Now, int32_t Goal, int32_t BarTicks)
{
    const int64_t Bar = std::max(BarTicks, 1);
    const int64_t Offset = Goal % Bar;
    // The double remainder also finds the bar's start for a negative Now. With Now 1000, bars of
    // 384 and Goal 100, T starts at 868 and the loop moves it to 1252.
    int64_t T = int64_t(Now) - (int64_t(Now) % Bar + Bar) % Bar + Offset;
    while (T <= Now)
        T += Bar;
    return T;
}

} // namespace

double TMixRoutine::WrapSongPos(double Pos) const
{
    const TSongState& Song = Voices.Song;
    if (Pos < PlayRangeEnd || (Song.SongMode && !SongPosFree))
        return Pos;
    const int32_t Margin = PlayRangeEnd != PlayLength ? 1 : 0;
    const double Length = Song.SongMode && int64_t(PlayRangeEnd) >= int64_t(SongLoopStart) + Margin
                              ? double(PlayRangeEnd) - std::max(PlayRangeStart, SongLoopStart)
                              : double(PlayRangeEnd) - PlayRangeStart;
    if (Length <= 0)
        return PlayRangeEnd;
    // All the whole loops at once: the loop's start plus the remainder.
    const double LoopStart = PlayRangeEnd - Length;
    // With a loop from 200 to 1000, position 2700 is 2500 past the start; the remainder of 100
    // gives 300.
    return LoopStart + std::fmod(Pos - LoopStart, Length);
}

void TMixRoutine::ApplyPlayRange()
{
    const TSongState& Song = Voices.Song;
    SegmentEnd = PlayRangeEnd;
    if (PendingJump >= 0)
        SegmentEnd = int32_t(std::min<int64_t>(SegmentEnd, NextBarAlignedTime(Song.SongPos, PendingJump, Song.TicksPerBar)));
    if (!Song.SongMode || LiveLoopSelection)
        return;
    const auto& Markers = Song.SongMarkers.Markers;
    for (size_t I = 0; I < Markers.size(); ++I) {
        // The first marker that qualifies ends the search, which relies on the list being in time
        // order. Markers less than two ticks ahead are passed over.
        const TTimeMarker& M = Markers[I];
        if (int64_t(M.Time) < int64_t(Song.SongPos) + 2)
            continue;
        const bool AfterLoop = !Voices.Rendering && I > 0 && Markers[I - 1].Mode == MarkerModeLoop;
        if (MarkerEndsSegment(M.Mode, Voices.Rendering) || AfterLoop) {
            SegmentEnd = std::min(SegmentEnd, M.Time);
            return;
        }
    }
}
