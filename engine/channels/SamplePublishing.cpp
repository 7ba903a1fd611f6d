/*
 * Prepares a channel's processed sample for direct playing, in place, and hands it to the bass
 * synth or the generator plugin. The request bits decide whether that happens at all; a public
 * channel then gets its views and playlist clips refreshed either way.
 */
#include "engine/channels/SamplePublishing.h"

#include "Units/audio/WAVResample.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SampleLinks.h"
#include "engine/mixer/MixResources.h"

namespace {

constexpr int32_t WaveformRequestBit = 8;
constexpr int32_t WaveformFrames = 16384;

// One cycle: the whole sample looped, so that the resampler wraps around its ends.
void MakeWaveform(TChannel& C)
{
    TWAVSample& S = *C.WAVSample;
    S.Looped = true;
    S.SetLoopPoints(0, S.Length - 1);
    // The factor brings any length to 16,384 frames: 512 frames are scaled by 32. Length changes
    // here, so the loop end set before is stale and is set again below.
    ScaleAll(S, double(WaveformFrames) / S.Length, IP_Sinc32, &C.Hosting.Mix.MainRenderer);
    S.ConvertToFormat(1, WF_32F, false, false);
    S.SetLoopPoints(0, S.Length - 1);
}

} // namespace

int32_t NeedsSample(TSampleWork& Work, TChannel& C)
{
    if (C.ChanType == ChanType_Generator)
        return Work.Links.PluginSampleRequestBits(C);
    return C.ChanType == ChanType_KV720 ? WaveformRequestBit : 0;
}

void PublishChannelSample(TSampleWork& Work, TChannel& C)
{
    const int32_t Bits = NeedsSample(Work, C);
    if (Bits != 0) {
        TWAVSample& S = *C.WAVSample;
        S.MoveToRAM();
        // An empty sample is still published but not scaled, as its zero length would be the
        // divisor.
        if ((Bits & WaveformRequestBit) && !S.IsEmpty())
            MakeWaveform(C);
        if (C.ChanType == ChanType_KV720)
            Work.Links.SetBassSynthWaveform(C, S);
        else
            Work.Links.PublishSampleToPlugin(C, S);
    }
    if (auto* Public = dynamic_cast<TPublicChannel*>(&C)) {
        C.WAVSample->Invalidate(false);  // mip-maps and the display view of the old audio
        Work.Links.CheckAudioClip(*Public);
    }
}
