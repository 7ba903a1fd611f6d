#pragma once
// The sample a sampler channel plays: a sample with the channel's five envelopes, which guesses
// a length in beats whenever new audio is uploaded into it and its tempo is not known.
#include "Units/audio/Envelope.h"
#include "Units/audio/WAV.h"

class TAudioRenderer;
class TSongState;

class TChanWAVSample : public TWAVSample {
public:
    // The mixing rate comes from Renderer, bars from Song's tempo and time base.
    TChanWAVSample(const TAudioRenderer& Renderer, const TSongState& Song);
    ~TChanWAVSample() override;

    void Upload() override;
    void GuessTempo();

    TEnvelopes Envelopes;
    bool IsTemporary = false;

private:
    const TAudioRenderer& FRenderer;
    const TSongState& FSong;
};
