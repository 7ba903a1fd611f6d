#pragma once
// The built-in bass synth of a bass-synth channel, and the synth voices' view of the rack: the
// rack's bass-synth channels with their synths, gains and mixer tracks.
#include "engine/channels/ChannelLinks.h"
#include "engine/mixer/KV720.h"
#include "engine/mixer/KV720Voices.h"

class TChannelRack;
class TMixerTracks;

class TEngineBassSynth : public TChannelBassSynth {
public:
    void Reset() override { FSynth.Reset(); }
    TKV720* Synth() override { return &FSynth; }
    void StartEnvelope() override { FSynth.StartEnvelope(); }
    void ReleaseEnvelope() override;

private:
    TKV720 FSynth;
};

class TEngineKV720Links : public TKV720Links {
public:
    TEngineKV720Links(TChannelRack& Rack, TMixerTracks& Mixer) : Rack(Rack), Mixer(Mixer) {}
    int32_t KV720ChannelCount() override;
    TKV720Channel KV720Channel(int32_t Index) override;
    TKV720Track KV720Track(int32_t FXTrack) override;

private:
    TChannelRack& Rack;
    TMixerTracks& Mixer;
};
