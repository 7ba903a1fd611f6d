#pragma once
// The track table with its processing, slices of a fixed length, and helpers to open test
// effects in slots and feed tracks.
#include "MixerTrackRig.h"
#include "engine/mixer/MixerProcessing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

struct TMixerProcRig : TMixerTrackRig {
    explicit TMixerProcRig(int32_t SliceLength = 256)
    {
        Rig.Mix.AllocMixBuffers(SliceLength, true);
        Proc.Slice.SliceLength = SliceLength;
    }

    TPluginRack& OpenEffect(int32_t Track, int32_t Slot, const char* File)
    {
        TPluginRack& S = *Mixer.Track(Track).PluginsT[Slot];
        EXPECT_EQ(S.OpenPlugin(NativePluginID(File, PlugClass_NativeEffect)), 0);
        return S;
    }
    // Adds Value to every sample of the track's buffer, as a producer would.
    void Feed(int32_t Track, float Value)
    {
        float* B = Mixer.Track(Track).Buffer();
        for (int32_t I = 0; I < 2 * Proc.Slice.SliceLength; ++I)
            B[I] += Value;
        Mixer.Track(Track).Used = 2;
    }
    std::vector<float> Samples(int32_t Track) const
    {
        const float* B = Mixer.Tracks()[Track].Buffer();
        return std::vector<float>(B, B + 2 * Proc.Slice.SliceLength);
    }
    void Process(int32_t Track) { Proc.ProcessFXTrack(Rig.Mix.MainRenderer, Track); }

    TMixerProcessing Proc{Mixer};
};

inline const char* GainFile = "Effects/Gain/Gain.dll";
inline const char* DelayFile = "Effects/Delay/Delay.dll";
inline const char* HeavyFile = "Effects/Heavy/Heavy.dll";
