// Solo: a soloed track keeps on every track it reaches (the master, buses) and, with its
// sources, every track that feeds it. It switches the tracks' Enabled flags without the lock.
#include "engine/mixer/MixerTracks.h"

#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/PluginHosting.h"

bool TMixerTracks::InSoloSet(int32_t Index, int32_t T) const
{
    return Index >= 0 ? T == Index : T <= LastInsertFXTrack && IsCurrentOrSelected(T);
}

bool TMixerTracks::SoloFXTrack(int32_t Index, int32_t Mode, bool WithSources)
{
    TFXReachMatrix Reach;
    for (int32_t S = 0; S < FXTrackCount; ++S)
        for (int32_t D = 0; D < FXTrackCount; ++D)
            if (Track(S).RouteSends[size_t(D)].Active)
                Reach.AddSend(S, D);
    for (int32_t T = 0; T <= LastInsertFXTrack; ++T) {
        bool Wanted = Mode == 0;
        for (int32_t S = 0; S <= LastInsertFXTrack && !Wanted; ++S)
            Wanted = InSoloSet(Index, S) && (S == T || Reach.Reaches(S, T) || (WithSources && Reach.Reaches(T, S)));
        if (Mode == -1) {
            if (Track(T).Enabled != Wanted)
                return false;
        } else {
            Track(T).Enabled = Wanted;
        }
    }
    return true;
}

void TMixerTracks::SetFXTrackSolo(int32_t Index, int32_t Value, bool WithSources)
{
    const bool Solo = Value < 0 ? !IsFXTrackSoloed(Index, WithSources) : Value > 0;
    SoloFXTrack(Index, Solo ? 1 : 0, WithSources);
    Links.RefreshMixerControls();
    Links.RepaintCables();
    Hosting.Posts.SetProjectChanged();
}
