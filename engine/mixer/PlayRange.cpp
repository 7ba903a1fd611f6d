#include "engine/channels/SongState.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/VoiceEngine.h"

#include <cmath>

namespace {

bool HasMarkerAction(int32_t Mode) { return Mode == 2 || Mode == 3; }

} // namespace

double TMixRoutine::WrapSongPos(double Pos) const
{
    const double Length = double(PlayRangeEnd) - PlayRangeStart;
    if (Length <= 0 || (Pos >= PlayRangeStart && Pos < PlayRangeEnd))
        return Pos;
    return PlayRangeStart + std::fmod(std::fmod(Pos - PlayRangeStart, Length) + Length, Length);
}

void TMixRoutine::ApplyPlayRange()
{
    const TSongState& Song = Voices.Song;
    LoopEndTick = PlayRangeEnd;
    if (!Song.SongMode || !MarkerActions)
        return;
    for (const TTimeMarker& M : Song.SongMarkers.Markers)
        if (HasMarkerAction(M.Mode) && M.Time > Song.SongPos && M.Time < LoopEndTick)
            LoopEndTick = M.Time;
}
