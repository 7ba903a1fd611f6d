#pragma once
// Which tracks reach which through active sends, and which sends are allowed: none from a
// track to itself, none from the current-track view, none from the master but to itself, and
// none that would close a loop.
#include "engine/mixer/FXTrack.h"

#include <bitset>
#include <functional>

using TFXTrackSet = std::bitset<FXTrackCount>;

// Reach[S] holds every track S reaches, directly or through other tracks.
struct TFXReachMatrix {
    TFXTrackSet Reach[FXTrackCount];

    bool Reaches(int32_t Source, int32_t Dest) const { return Reach[Source][size_t(Dest)]; }
    // Adds the send Source -> Dest to every track that reaches Source.
    void AddSend(int32_t Source, int32_t Dest);
};

// Tracks is the table of FXTrackCount records.
bool FXTrackReaches(const TFXTrack* Tracks, int32_t Source, int32_t Dest);
bool CanRouteFXTrack(const TFXTrack* Tracks, int32_t Source, int32_t Dest);
bool CanRouteFXTrack(const TFXReachMatrix& Matrix, int32_t Source, int32_t Dest);
// Switches off, source by source and destination by destination, every active send that would
// be refused given the sends kept before it (a project file can hold loops); Dropped hears of
// each. Gives the reach of the sends kept.
TFXReachMatrix KeepAllowedSends(TFXTrack* Tracks, const std::function<void(int32_t Source, int32_t Dest)>& Dropped);
