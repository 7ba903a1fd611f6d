// The host's mixer-track buffers: sends, a channel's tracks, a mixer slot's inputs and outputs.
#include "Units/host/engine/BrivoHostLinks.h"
#include "Units/host/engine/EngineBrivoHost.h"
#include "engine/mixer/FXTrack.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

#include <algorithm>

namespace {

constexpr int32_t SendCount = 104;
constexpr uint32_t ReleaseOutputBuffer = 1;
constexpr int32_t TrackHoldsData = 2;

// A channel's track Ofs away from its target; a mixer slot counts from its own track.
int32_t TrackFrom(TDSPPlugin& Slot, int64_t Ofs)
{
    int64_t Base = 0;
    if (auto* Channel = dynamic_cast<TChanPlugin*>(&Slot))
        Base = Channel->TargetFXTrack();
    else if (auto* Rack = dynamic_cast<TPluginRack*>(&Slot))
        Base = Rack->Track;
    return int32_t(std::clamp<int64_t>(Base + Ofs, MasterFXTrack, LastInsertFXTrack));
}

} // namespace

TFXTrack& TEngineBrivoHost::MarkedTrack(int32_t Num)
{
    TFXTrack& Track = Links->Hosting().FXTracks[Num];
    Track.Used = TrackHoldsData;
    return Track;
}

void* TEngineBrivoHost::GetSendBuffer(intptr_t Num)
{
    // Below -104 lies outside the track table.
    if (Num < -SendCount || Num >= 0)
        return nullptr;
    return MarkedTrack(int32_t(SendCount + Num)).Buffer();
}

void* TEngineBrivoHost::GetInsBuffer(intptr_t Sender, int32_t Ofs)
{
    return MarkedTrack(TrackFrom(*reinterpret_cast<TDSPPlugin*>(Sender), Ofs)).Buffer();
}

// Input I of a mixer slot is the I-th track sending to the slot's track (the list starts
// with the track itself).
void TEngineBrivoHost::GetInBuffer(intptr_t Sender, intptr_t Index, PIOBuffer IBuffer)
{
    IBuffer->Buffer = nullptr;
    auto* Rack = dynamic_cast<TPluginRack*>(reinterpret_cast<TDSPPlugin*>(Sender));
    if (!Rack || Index < 0)
        return;
    TFXTrack* Tracks = Links->Hosting().FXTracks;
    const std::vector<int32_t>& Sources = Tracks[Rack->Track].RouteInTracks;
    if (size_t(Index) + 1 >= Sources.size())
        return;
    const TFXTrack& Source = Tracks[Sources[size_t(Index) + 1]];
    IBuffer->Buffer = Source.Buffer();
    IBuffer->Flags = uint32_t(int32_t(Source.Used));
}

TFXTrack* TEngineBrivoHost::OutputTrack(TDSPPlugin& Slot, intptr_t Index)
{
    TFXTrack* Tracks = Links->Hosting().FXTracks;
    auto* Rack = dynamic_cast<TPluginRack*>(&Slot);
    if (!Rack)
        return &Tracks[TrackFrom(Slot, Index)];
    // The list starts with the track itself; past its end the last destination.
    const std::vector<int32_t>& Dests = Tracks[Rack->Track].RouteOutTracks;
    if (Dests.size() < 2)
        return nullptr;
    const size_t At = std::clamp<intptr_t>(Index, 0, intptr_t(Dests.size()) - 2) + 1;
    return &Tracks[Dests[At]];
}

void TEngineBrivoHost::GetOutBuffer(intptr_t Sender, intptr_t Index, PIOBuffer OBuffer)
{
    TFXTrack* Track = OutputTrack(*reinterpret_cast<TDSPPlugin*>(Sender), Index);
    if (!Track) {
        OBuffer->Buffer = nullptr;
        return;
    }
    if (OBuffer->Flags & ReleaseOutputBuffer) {
        Track->UnlockBuffer();
        return;
    }
    OBuffer->Buffer = Track->Buffer();
    Track->Used = TrackHoldsData;
    Track->LockBuffer();
}
