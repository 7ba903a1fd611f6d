/*
 * Passes the events of channels, mixer tracks and plugins on to their own writers and readers, and
 * owns the channels that a load creates. The channel and track writers also get this object, so
 * that a track's writer can come back to it for the plugins in its slots. On reading, the event id
 * alone picks the handler.
 */
#include "engine/files/StateEngineEvents.h"

#include <algorithm>

#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/files/StateChannelEvents.h"
#include "engine/files/StateFXTrackEvents.h"
#include "engine/files/StatePluginEvents.h"
#include "engine/files/StateReadContext.h"
#include "engine/mixer/PluginHosting.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t FirstNewFXTrack = 100;
constexpr int32_t LastOldSender = 99;

} // namespace

TStateEngineEvents::~TStateEngineEvents() = default;

int32_t TStateEngineEvents::WriteChannelEvents(TStreamFrameWriter& W, TPublicChannel& Chan, TStreamFormat Format)
{
    return WriteStateChannelEvents(W, Chan, Format, *this);
}

bool TStateEngineEvents::HasStepData(TPublicChannel& Chan, int32_t PatNum) { return HasChannelStepData(Chan, PatNum); }

void TStateEngineEvents::WriteStepEvents(TStreamFrameWriter& W, TPublicChannel& Chan, int32_t PatNum)
{
    WriteChannelStepEvents(W, Chan, PatNum);
}

int32_t TStateEngineEvents::WriteFXTrackEvents(TStreamFrameWriter& W, TChannelRack& Rack, int32_t Track, bool Project,
                                               TCtrlRecChannel& InitValues)
{
    return WriteStateFXTrackEvents(W, Rack.Hosting, Track, Project, InitValues, *this);
}

int32_t TStateEngineEvents::WritePluginEvents(TStreamFrameWriter& W, TExPlugin* Plugin)
{
    return Plugin ? WriteStatePluginEvents(W, *Plugin) : 0;
}

TPublicChannel& TStateEngineEvents::InsertChannel(TChannelRack& Rack)
{
    // FChannels owns the channel and the rack's list holds a bare pointer to it. The count passed
    // here is taken before Add, so it is the new channel's index: the fourth channel gets 3.
    FChannels.push_back(std::make_unique<TPublicChannel>(Rack, Rack.ChanList.Count()));
    TPublicChannel& C = *FChannels.back();
    Rack.ChanList.Add(&C);
    C.SetType(ChanType_Sampler, false); // also rebuilds the rack's type lists
    return C;
}

void TStateEngineEvents::ClearChannels(TChannelRack& Rack)
{
    // The rack must let go of the channels before FChannels destroys them. The derived lists are
    // rebuilt from the emptied one first, or they could still point to dead channels.
    Rack.ChanList.SetCount(0);
    Rack.RebuildChannelTypeLists();
    Rack.RebuildFilteredChanList();
    FChannels.clear();
}

void TStateEngineEvents::LoadChannelSample(TPublicChannel&, const std::u16string& FileName)
{
    LoadedSampleNames.push_back(FileName);
}

int32_t TStateEngineEvents::OpenPlugin(TExPlugin& Plugin, const std::u16string& Name)
{
    TPluginID ID;
    ID.Name = UnicodeToAnsi(Name);
    // States name native plugins (a wrapped one through the wrapper, itself native): the open
    // finds the file in the effects' folder, or the generators' for a channel. The identity's
    // default class is "no plugin", which opens nothing.
    ID.PlugClass = PlugClass_NativeEffect;
    return Plugin.OpenPlugin(ID);
}

void TStateEngineEvents::ShowPluginEditor(TExPlugin& Plugin) { Plugin.ShowEditor(1); }

TEventResult TStateEngineEvents::ReadEvent(TStateReadContext& Context)
{
    const int32_t ID = Context.Reader.ItemID;
    if (IsChannelEventID(ID))
        return ReadChannelEvent(Context, *this);
    if (IsPluginEventID(ID))
        return ReadPluginEvent(Context, *this);
    // An id that none of the three tests claims counts as done, so it does not stop the reading.
    if (IsFXTrackEventID(ID))
        return ReadFXTrackEvent(Context, Context.Model.Rack.Hosting);
    return TEventResult::Done;
}

void TStateEngineEvents::FinishLoad(TStateReadContext& Context)
{
    ResolveLayerChildren(Context);
    if (Context.Format == sfFXTrack)
        ApplyFXTrackStateInitValues(Context);
}

void TStateEngineEvents::SilenceSendsToNewTracks(TChannelRack& Rack)
{
    // Only the level goes to 0; whether the route is active stays as the file set it.
    for (int32_t T = 0; T <= LastOldSender; ++T)
        for (int32_t J = FirstNewFXTrack; J <= LastInsertFXTrack; ++J)
            Rack.Hosting.FXTracks[T].RouteSends[size_t(J)].Vol_I = 0;
}
