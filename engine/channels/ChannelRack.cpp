/*
 * Keeps the lists derived from the rack's channel list and applies rack-wide changes to each
 * channel. OwnedChannels holds the channels, while the other lists only point at them, so the
 * derived lists must be rebuilt after a channel is added, removed or changes type.
 */
#include "engine/channels/ChannelRack.h"

#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixResources.h"

TChannelRack::TChannelRack(TPluginHosting& SetHosting, TSongState& SetSong, TChannelLinks& SetLinks)
    : Hosting(SetHosting), Song(SetSong), Links(SetLinks)
{
}

// The owned channels go last, once no list points at them.
TChannelRack::~TChannelRack()
{
    ChanList.Clear();
    FilteredChanList.Clear();
    for (TQuickList& List : ChannelTypeLists)
        List.Clear();
    OwnedChannels.clear();
}

void TChannelRack::RebuildChannelTypeLists()
{
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    // The lists keep their room: a load rebuilds them for every channel it adds.
    for (TQuickList& List : ChannelTypeLists)
        List.SetCount(0);
    for (int32_t I = 0; I < ChanList.Count(); ++I) {
        TPublicChannel* Channel = ChanList.GetChannel(I);
        if (!IsValidChannelType(Channel->ChanType))
            continue;
        ChannelTypeLists[Channel->ChanType].Add(Channel);
        // List 0 collects every channel of a valid type, not just samplers, in rack order.
        if (Channel->ChanType != ChanType_Sampler)
            ChannelTypeLists[0].Add(Channel);
    }
    RebuildFilteredChanList();
}

// Takes no lock itself; RebuildChannelTypeLists calls it with the mixer lock held. A channel
// outside the filter loses its selection, so commands on selected channels cannot touch hidden
// ones.
void TChannelRack::RebuildFilteredChanList()
{
    FilteredChanList.SetCount(0);
    for (int32_t I = 0; I < ChanList.Count(); ++I) {
        TPublicChannel* Channel = ChanList.GetChannel(I);
        if (Channel->IsInChanFilter())
            FilteredChanList.Add(Channel);
        else
            Channel->Selected = false;
    }
}

void TChannelRack::UpdateAllChannelLevels()
{
    for (int32_t I = 0; I < ChanList.Count(); ++I)
        ChanList.GetChannel(I)->UpdateLevels();
}

void TChannelRack::UpdateAllChannelTimes()
{
    for (int32_t I = 0; I < ChanList.Count(); ++I)
        ChanList.GetChannel(I)->UpdateTimes();
}

void TChannelRack::SetMasterPitch(int32_t Cents)
{
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    // Stored before the loop because UpdateLevels_Pitch reads it from the rack. The lock spans
    // both, so its other holders never find channels at different master pitches.
    MasterPitch = Cents;
    for (int32_t I = 0; I < ChanList.Count(); ++I)
        ChanList.GetChannel(I)->UpdateLevels_Pitch();
}

void TChannelRack::ResetChannelSmoothers()
{
    for (int32_t I = 0; I < ChanList.Count(); ++I)
        ChanList.GetChannel(I)->ResetActivity();
}
