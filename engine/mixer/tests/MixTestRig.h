#pragma once
// A fresh set of mixing resources with recording fakes for everything built elsewhere.
#include "engine/mixer/MixResources.h"

struct TMixTestRig {
    TRecordingMixEngineLinks Links;
    TRecordingGUIPosts Posts;
    TRecordingScopeView Scope;
    TMixResources Mix{Links, Posts, Scope};

    // The start-up order: pools, rate, buffer length.
    explicit TMixTestRig(int32_t Rate = 44100, int32_t BufferLength = 4096)
    {
        Mix.CreateVoicePools();
        Mix.SetMixSampleRate(Rate);
        Mix.SetMixBufferLength(BufferLength, false, false);
        Links.Calls.clear();
    }
};
