// A layer channel's children: taken from the selection, and split over the keyboard.
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixResources.h"

#include <algorithm>

namespace {
constexpr int32_t ChanLayerHighestNote = 119;
}

void TPublicChannel::LayerWithSelected()
{
    {
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        LayerList.clear();
        for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
            TPublicChannel& Other = *Rack.ChanList.GetChannel(I);
            if (&Other == this || !Other.Selected)
                continue;
            // A layer inside a layer would play itself.
            if (Other.ChanType == ChanType_Layer)
                Other.Select(false);
            else
                LayerList.push_back(&Other);
        }
        UpdateLevels_Crossfade();
    }
    Rack.Links.ValidateChannels();
}

void TPublicChannel::SplitChildren()
{
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    int32_t Note = WAVSample->MiddleNote;
    for (TChannel* Child : LayerList) {
        Child->WAVSample->MiddleNote = Note;
        Child->LayerMinKey = Child->LayerMaxKey = Note;
        Child->UpdateLevels_Pitch();
        Note = std::min(Note + 1, ChanLayerHighestNote);
    }
}
