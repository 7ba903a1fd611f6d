#pragma once
// A channel's processed sample: the work sample every load decodes into, the hidden preview
// channel that doubles as the cache of decoded sources, and the chain that turns a source into
// the sample the channel plays (resampling, stretching, then the sample effects), installed
// under the mixer lock. GUI thread only.
#include <cstdint>
#include <memory>

#include "Units/audio/Envelope.h"

class TChannel;
class TChannelRack;
class TChanWAVSample;
class TSampleLinks;
class TVoiceEngine;

class TSampleWork {
public:
    TSampleWork(TVoiceEngine& Engine, TChannelRack& Rack, TSampleLinks& Links);
    ~TSampleWork();
    TSampleWork(const TSampleWork&) = delete;
    TSampleWork& operator=(const TSampleWork&) = delete;

    // A channel that goes is no longer the owner of the preview channel's source.
    void ChannelDestroyed(const TChannel& Channel);

    TVoiceEngine& Engine;
    TChannelRack& Rack;
    TSampleLinks& Links;
    std::unique_ptr<TChanWAVSample> WorkSample;
    std::unique_ptr<TChannel> PreviewChannel;
    const TChannel* CacheOwner = nullptr;  // whose source the preview channel holds
    // The volume envelope the preview channel starts every new file with; start-up sets it
    // from the preview channel's template.
    TEnvelope DefaultVolumeEnvelope;
    // While a project, a state or a channel's own file is read: the sample keeps its key and
    // tuning settings and the file's loop and root key are not applied.
    bool Loading = false;
    // While the settings window sets its controls from the channel.
    bool SettingControls = false;
    // While a plugin's own state is loaded back over another file.
    bool RestoringState = false;
};

bool IsStretched(const TChannel& Channel);
// 2 for a synth preset that renders its riff or is stretched, 1 for any other channel
// stretched to a length, else 0.
int32_t IsTempoStretched(const TChannel& Channel);
bool AnyChannelTempoStretched(const TChannelRack& Rack);

// The stretch multiplier follows StretchMul; with Update a channel stretched now or at the last
// processing is processed again.
void SetStretchTime(TSampleWork& Work, TChannel& Channel, int32_t Value, bool Update);

// Runs the chain on the work sample and installs the result as the channel's sample.
void UpdateSampleEffects(TSampleWork& Work, TChannel& Channel);
// Fetches the channel's source again from the preview channel and runs the chain anew.
void UpdateSample(TSampleWork& Work, TChannel& Channel);
void GetFXSampleFromCache(TSampleWork& Work, TChannel& Channel);
