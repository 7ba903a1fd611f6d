#include "engine/app/LoadedChannels.h"

#include "engine/app/EngineObjects.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"
#include "platform/vcl/Synchronize.h"

#include <algorithm>

void ValidateChannels(TEngineObjects& E)
{
    TChannelRack& Rack = E.Rack();
    bool TypesChanged = false;
    {
        // The audio thread reads the types and layers.
        TPICriticalSectionLock Lock(E.Mix().MixLock);
        for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
            TPublicChannel& C = *Rack.ChanList.GetChannel(I);
            // A plugin that did not open leaves a channel that still plays its sample.
            if (C.ChanType == ChanType_Generator && !C.IsValid()) {
                C.ChanType = ChanType_Sampler;
                TypesChanged = true;
            }
            // A layer inside a layer would play itself.
            std::erase_if(C.LayerList, [](const TChannel* Child) { return Child->ChanType == ChanType_Layer; });
            C.UpdateLevels_Crossfade();
        }
        if (TypesChanged)
            Rack.RebuildChannelTypeLists();
    }
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I) {
        TPublicChannel& C = *Rack.ChanList.GetChannel(I);
        if (C.TargetFXTrack() < 0 || C.TargetFXTrack() >= FXTrackCount)
            C.SetTargetFXTrack(0);
    }
    // A host may load on a thread of its own; the rack window belongs to the GUI thread.
    if (IsMainThread())
        Rack.Links.RearrangeRack(nullptr);
}

void FitChannelRack(TEngineObjects& E)
{
    TChannelRack& Rack = E.Rack();
    if (!IsMainThread())
        return;
    for (int32_t I = 0; I < Rack.ChanList.Count(); ++I)
        if (TPublicChannel& C = *Rack.ChanList.GetChannel(I); C.Selected) {
            Rack.Links.ScrollRackTo(C, 0);
            return;
        }
}
