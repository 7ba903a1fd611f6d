// A layer channel's children: taken from the selection, given back to it, and split over the
// keyboard.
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
        // The crossfade levels depend on the children, so they are worked out once the new list is
        // complete.
        UpdateLevels_Crossfade();
    }
    Rack.Links.ValidateChannels();
}

void TPublicChannel::SelectChildren()
{
    const auto Hidden = [](TChannel* Child) { return !static_cast<TPublicChannel*>(Child)->IsInChanFilter(); };
    // One child outside the shown filter group is enough to switch the rack to all groups;
    // otherwise part of the new selection would be out of sight.
    if (std::any_of(LayerList.begin(), LayerList.end(), Hidden)) {
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        Rack.ShownFilterGroup = AllFilterGroups;
        Rack.RebuildFilteredChanList();
    }
    // Every channel is deselected first, so that the children alone end up selected.
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I)
        Rack.ChanList.GetChannel(I)->Select(false);
    for (TChannel* Child : LayerList) {
        auto& Shown = static_cast<TPublicChannel&>(*Child);
        Shown.Zip(false);
        Shown.Select(true);
    }
    Rack.Links.RearrangeRack(nullptr);
}

void TPublicChannel::SplitChildren()
{
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    // Each child gets a single key, starting at the layer's own middle note, and its middle note
    // moves to that key. From 60, three children get 60, 61 and 62. Children that would go past
    // 119 all share 119.
    int32_t Note = WAVSample->MiddleNote;
    for (TChannel* Child : LayerList) {
        Child->WAVSample->MiddleNote = Note;
        Child->LayerMinKey = Child->LayerMaxKey = Note;
        Child->UpdateLevels_Pitch();
        Note = std::min(Note + 1, ChanLayerHighestNote);
    }
}
