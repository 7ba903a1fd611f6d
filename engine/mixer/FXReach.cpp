/*
 * Decides whether a send between two tracks is allowed, by the kind of the tracks and by whether
 * it would close a loop. Reachability comes either from searching the live sends or from a matrix
 * that AddSend keeps up to date. KeepAllowedSends builds such a matrix while it filters a whole
 * table.
 */
#include "engine/mixer/FXReach.h"

namespace {

bool KindMaySend(int32_t Source, int32_t Dest)
{
    // Track 0 takes sends from any other track but the view; all other destinations need an insert
    // track as source.
    if (Source == Dest || Source == CurrentFXTrackView)
        return false;
    return Dest < 1 || (Source >= 1 && Source <= LastInsertFXTrack);
}

} // namespace

void TFXReachMatrix::AddSend(int32_t Source, int32_t Dest)
{
    // Source gains Dest and all that Dest reaches, and so does every track that already reached
    // Source.
    const TFXTrackSet Gained = TFXTrackSet(Reach[Dest]).set(size_t(Dest));
    for (int32_t X = 0; X < FXTrackCount; ++X)
        if (X == Source || Reach[X][size_t(Source)])
            Reach[X] |= Gained;
}

bool FXTrackReaches(const TFXTrack* Tracks, int32_t Source, int32_t Dest)
{
    // Depth first with a visited set: without it, tracks that each send to many later ones
    // make the search exponential.
    TFXTrackSet Visited;
    // One entry per track is enough, since a track is marked visited when pushed and so is pushed
    // once at most.
    int32_t Stack[FXTrackCount];
    int32_t Depth = 0;
    Stack[Depth++] = Source;
    Visited.set(size_t(Source));
    while (Depth > 0) {
        const TFXTrack& T = Tracks[Stack[--Depth]];
        for (int32_t D = 0; D < FXTrackCount; ++D) {
            if (!T.RouteSends[size_t(D)].Active)
                continue;
            // Tested before the visited set, so asking whether a track reaches itself finds a loop
            // back to it.
            if (D == Dest)
                return true;
            if (!Visited[size_t(D)]) {
                Visited.set(size_t(D));
                Stack[Depth++] = D;
            }
        }
    }
    return false;
}

bool CanRouteFXTrack(const TFXTrack* Tracks, int32_t Source, int32_t Dest)
{
    return KindMaySend(Source, Dest) && !FXTrackReaches(Tracks, Dest, Source);
}

bool CanRouteFXTrack(const TFXReachMatrix& Matrix, int32_t Source, int32_t Dest)
{
    return KindMaySend(Source, Dest) && !Matrix.Reaches(Dest, Source);
}

TFXReachMatrix KeepAllowedSends(TFXTrack* Tracks, const std::function<void(int32_t, int32_t)>& Dropped)
{
    TFXReachMatrix Kept;
    // The order decides which send of a loop survives: with 3 -> 5 and 5 -> 3 active, 3 -> 5 is
    // kept and 5 -> 3 is dropped.
    for (int32_t S = 0; S < FXTrackCount; ++S)
        for (int32_t D = 0; D < FXTrackCount; ++D) {
            TFXRouteSend& Send = Tracks[S].RouteSends[size_t(D)];
            if (!Send.Active)
                continue;
            if (CanRouteFXTrack(Kept, S, D)) {
                Kept.AddSend(S, D);
            } else {
                Send.Active = false;
                Dropped(S, D);
            }
        }
    return Kept;
}
