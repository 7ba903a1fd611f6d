#pragma once
// Renders the bass-synth channels into their mixer tracks once per slice, on the mix thread
// while the workers render voices. The channels and tracks are reached through TKV720Links,
// which the engine installs; tests install a fake.
#include "engine/mixer/KV720.h"
#include "engine/mixer/LocalRenderer.h"
#include "platform/win/PICriticalSection.h"

#include <atomic>
#include <cstdint>

// One channel with a bass synth: the synth, whether the channel plays, and the gains its output
// ramps from (the channel's own, kept between slices).
struct TKV720Channel {
    TKV720* Synth = nullptr;
    bool Enabled = false;
    float* LastLVol = nullptr;
    float* LastRVol = nullptr;
    int32_t TargetFXTrack = 0;
};

// What the synth adds into: the mixer track's stereo slice buffer, the lock of anyone adding
// into it from another thread, and its used mark.
struct TKV720Track {
    float* Buffer = nullptr;
    TPICriticalSection* BufferLock = nullptr;
    std::atomic<int32_t>* Used = nullptr;
};

class TKV720Links {
public:
    virtual ~TKV720Links() = default;
    // The channels that have a bass synth, in rack order; called on the mix thread.
    virtual int32_t KV720ChannelCount() = 0;
    virtual TKV720Channel KV720Channel(int32_t Index) = 0;
    virtual TKV720Track KV720Track(int32_t FXTrack) = 0;
};

// Length: the slice in frames, within the main context's slice capacity.
void RenderKV720Voices(TKV720Links& Links, TLocalRenderer& MainRenderer, int32_t Length);
