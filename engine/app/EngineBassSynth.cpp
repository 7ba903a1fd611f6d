/*
 * Lets the synth voices reach rack channels and mixer tracks through pointers into the live
 * objects, not copies.
 */
#include "engine/app/EngineBassSynth.h"

#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixerTracks.h"

// The envelope only moves forward: a mode already at or past KVEnvRelease stays as it is, so a
// second release does not set it back.
void TEngineBassSynth::ReleaseEnvelope()
{
    if (FSynth.EMode < KVEnvRelease)
        FSynth.EMode = KVEnvRelease;
}

namespace {

// Index counts within the bass-synth list, not the whole rack.
TChannel& BassChannel(TChannelRack& Rack, int32_t Index)
{
    return *static_cast<TPublicChannel*>(Rack.ChannelTypeLists[ChanType_KV720].Get(Index));
}

} // namespace

int32_t TEngineKV720Links::KV720ChannelCount() { return Rack.ChannelTypeLists[ChanType_KV720].Count(); }

TKV720Channel TEngineKV720Links::KV720Channel(int32_t Index)
{
    TChannel& C = BassChannel(Rack, Index);
    return {C.KV720 ? C.KV720->Synth() : nullptr, C.ChanEnabled, &C.LastLVol, &C.LastRVol, C.TargetFXTrack()};
}

TKV720Track TEngineKV720Links::KV720Track(int32_t FXTrack)
{
    TFXTrack& T = Mixer.Track(FXTrack);
    return {T.Buffer(), &T.BufferLock, &T.Used.Atomic()};
}
