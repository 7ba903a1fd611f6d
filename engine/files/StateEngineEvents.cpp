#include "engine/files/StateEngineEvents.h"

#include <algorithm>

#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"

TStateEngineEvents::~TStateEngineEvents() = default;

TPublicChannel& TStateEngineEvents::InsertChannel(TChannelRack& Rack)
{
    FChannels.push_back(std::make_unique<TPublicChannel>(Rack, Rack.ChanList.Count()));
    TPublicChannel& C = *FChannels.back();
    Rack.ChanList.Add(&C);
    C.SetType(ChanType_Sampler, false);
    Rack.RebuildChannelTypeLists();
    return C;
}

void TStateEngineEvents::ClearChannels(TChannelRack& Rack)
{
    Rack.ChanList.SetCount(0);
    Rack.RebuildChannelTypeLists();
    Rack.RebuildFilteredChanList();
    FChannels.clear();
}

TEventResult TStateEngineEvents::ReadEvent(TStateReadContext&)
{
    ++SkippedEvents;
    return TEventResult::Done;
}
