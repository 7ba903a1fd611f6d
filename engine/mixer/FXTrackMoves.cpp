// Moving tracks: the inserts 1..103 form a ring through which the selection moves; every
// reference to a track (sends, slots, stored event IDs, channels, voices) follows.
#include "engine/mixer/MixerTracks.h"

#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

#include <utility>
#include <vector>

namespace {

constexpr int32_t RingLength = LastInsertFXTrack;
constexpr int32_t ChannelMixerTrackItem = 8;

// Adding RingLength keeps the remainder from going negative: a step of -1 from track 1 gives 102 +
// 1 = 103, and +1 from 103 gives 1.
int32_t RingStep(int32_t T, int32_t Step) { return ((T - 1 + Step + RingLength) % RingLength) + 1; }

} // namespace

// Map gives the new number for each old one. A mixer ID holds the track from bit 22 up, six bits
// of slot from bit 16 and the item below.
void RenumberMixerEventID(const int32_t* Map, int32_t& ID, int32_t& Value)
{
    if (ID >= MixerEventIDBase && ID < 0x40000000) {
        const int32_t Track = (ID - MixerEventIDBase) >> 22;
        if (Track >= FXTrackCount)
            return;
        int32_t Low = ID & 0xFFFF;
        // A send item names its destination in the low part, so that track number has to be mapped
        // as well as the sending one.
        if (Low >= FXItemSend && Low < FXItemSend + FXTrackCount)
            Low = FXItemSend + Map[Low - FXItemSend];
        ID = FXEventID(Map[Track], (ID >> 16) & 63, Low);
    } else if (ID >= 0 && ID < MixerEventIDBase && (ID & 0xFFFF) == ChannelMixerTrackItem) {
        // For this channel item the track is the value, not a part of the ID, so the ID stays as
        // it is.
        if (Value >= 0 && Value < FXTrackCount)
            Value = Map[Value];
    }
}

bool TMixerTracks::MoveFXTracks(int32_t Direction)
{
    Links.LockProjectBrowser(true);
    TFXTrackPerm Perm;
    for (int32_t I = 0; I < FXTrackCount; ++I)
        Perm[size_t(I)] = I;
    int32_t Start = CurrentFXTrack, Places = RingLength - 1;
    // Starting at an unselected track gives a selected block a gap to move into, also across the
    // 103 to 1 seam. If all are selected, 102 neighbour swaps already turn the whole ring by one;
    // another would spoil it.
    for (int32_t T = 1; T <= LastInsertFXTrack; ++T)
        if (!IsCurrentOrSelected(T)) {
            Start = T - 1;
            Places = RingLength;
            break;
        }
    int32_t NewCurrent = CurrentFXTrack;
    for (int32_t Step = 0; Step < Places; ++Step) {
        // The walk runs against the direction of the move so that no track is carried twice. With
        // 2 and 3 selected and moving up, 3 swaps with 4 and then 2 with 3, leaving old tracks 4,
        // 2, 3 at places 2, 3, 4.
        const int32_t K = Direction >= 0 ? Places - Step : Step + 1;
        const int32_t T = ((K + Start + RingLength) % RingLength) + 1;
        if (!IsCurrentOrSelected(T))
            continue;
        const int32_t U = RingStep(T, Direction);
        std::swap(Perm[size_t(T)], Perm[size_t(U)]);
        if (T == CurrentFXTrack)
            NewCurrent = U;
    }
    // Set after the loop, because IsCurrentOrSelected and the comparison above work with the old
    // number.
    CurrentFXTrack = NewCurrent;
    ApplyFXTrackPermutation(Perm);
    Links.UpdateAll();
    Links.ScrollToTrack(CurrentFXTrack);
    Links.RefreshChannelControls();
    Hosting.Posts.SetProjectChanged();
    Links.TracksChangedOnControllers();
    for (int32_t I = 0; I < FXTrackCount; ++I)
        for (TPluginRack* Slot : Track(I).PluginsT)
            if (Slot)
                Slot->SetName(Slot->PluginName);  // names may show the track number
    Links.LockProjectBrowser(false);
    return true;
}

// Perm gives the old index for each new place and must hold every index once, since each state is
// moved out a single time. Map is its inverse: Perm[4] = 3 means Map[3] = 4.
void TMixerTracks::ApplyFXTrackPermutation(const TFXTrackPerm& Perm)
{
    int32_t Map[FXTrackCount];
    for (int32_t I = 0; I < FXTrackCount; ++I)
        Map[Perm[size_t(I)]] = I;
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    // All states are taken out before any is put back, as moving in place would overwrite tracks
    // still to be read.
    std::vector<TFXTrackState> Old(FXTrackCount);
    for (int32_t I = 0; I < FXTrackCount; ++I) {
        // These items hold destination numbers from before the move.
        Track(I).RouteItems.clear();
        Old[size_t(I)] = std::move(static_cast<TFXTrackState&>(Track(I)));
    }
    for (int32_t I = 0; I < FXTrackCount; ++I) {
        TFXTrack& T = Track(I);
        static_cast<TFXTrackState&>(T) = std::move(Old[size_t(Perm[size_t(I)])]);
        // The sends are indexed by destination, so they are reordered too, from a copy because the
        // reads and writes overlap.
        const auto Sends = T.RouteSends;
        for (int32_t D = 0; D < FXTrackCount; ++D)
            T.RouteSends[size_t(D)] = Sends[size_t(Perm[size_t(D)])];
        for (int32_t S = 0; S < FXSlotCount; ++S)
            if (T.PluginsT[S])
                T.PluginsT[S]->SetTrackIndex(I, S);
    }
    Links.RenumberStoredEventIDs([&Map](int32_t& ID, int32_t& Value) { RenumberMixerEventID(Map, ID, Value); });
    Links.MapVoiceFXTracks(Map);
    for (int32_t C = 0; C < Links.ChannelCount(); ++C) {
        const int32_t Target = Links.ChannelTargetFXTrack(C);
        if (Target >= 0 && Target < FXTrackCount)
            Links.SetChannelTargetFXTrack(C, Map[Target]);
    }
    Links.UpdateFXTrackDelays();
    ApplyFXTrackIOChanges();
}
