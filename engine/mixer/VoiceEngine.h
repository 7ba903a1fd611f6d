#pragma once
// What note triggers and voices share: the mixing resources (pool, trigger queue, declickers),
// the plugin slots with the mixer tracks voices add into, the song's time base, the outside
// links, and the mix routine's position that starts and ends are measured against. One per
// engine; the mix routine keeps the position fields up to date.
#include "Units/base/mt19937.h"
#include "engine/mixer/MixResources.h"

#include <cstdint>

class TPluginHosting;
class TSongState;
class TVoiceLinks;

inline constexpr int32_t DefaultResamplingQuality = 4;

class TVoiceEngine {
public:
    TVoiceEngine(TMixResources& Mix, TPluginHosting& Hosting, TSongState& Song, TVoiceLinks& Links);

    int32_t ActiveVoiceCount() const { return Mix.Voices->Count(); }
    TMixVoice* Voice(int32_t Index) const { return Mix.Voices->Get(Index); }
    // Interpolation points per side for the resampling-quality setting 1..9.
    int32_t InterpolationPoints() const;

    TMixResources& Mix;
    TPluginHosting& Hosting;
    TSongState& Song;
    TVoiceLinks& Links;
    TEngineGUIPosts& Posts;

    // The mix routine's position.
    int32_t MixTick = 0;
    int32_t TriggerQueueIndex = -1;  // the entry being started while the queue drains
    bool AtTick = true;              // the slice being rendered starts at a tick
    int32_t SliceLength = 0;         // frames of that slice
    double MixPos = 0;               // mix samples rendered, and those of the next tick
    double NextTickPos = 0;

    // Output, render and settings state.
    bool Rendering = false;
    bool RenderNoteMarkers = false;
    int32_t ResamplingQuality = DefaultResamplingQuality;
    Tmt19937* Random;  // the process's generator; tests seed their own
};
