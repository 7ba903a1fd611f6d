#pragma once
// Tracks that share one device output pair are summed: walking the processing order, the
// earliest track of a pair copies its buffer into its sum buffer, every later one adds to it,
// and the last one of the order writes the sum to the device. The device hooks of the callback
// output and of the plugin device share this.
#include <cstdint>
#include <functional>

class TMixerTracks;
struct TFXTrack;

// GroupOf(Track): the pair the track writes, or -1. OnWriter(Track, First, Pair) installs the
// device's hook on the track that writes the pair so far (First: the pair's earliest track, or
// -1 when the track is alone); a later track of the pair may take that role over.
void InstallOutputGroupHooks(TMixerTracks& Mixer, const int32_t& SliceLength,
                             const std::function<int32_t(int32_t Track)>& GroupOf,
                             const std::function<void(int32_t Track, int32_t First, int32_t Pair)>& OnWriter);

// The writer's step: adds its buffer to the group's sum when it has audio and returns the sum
// (its own buffer when alone); Produced tells whether any track of the group had audio.
float* SumOutputGroup(TMixerTracks& Mixer, TFXTrack& Writer, int32_t SliceLength, bool& Produced);
