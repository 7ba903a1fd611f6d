#pragma once
// Hands a channel's processed sample to whatever plays it directly: the bass synth's user
// waveform, or a generator plugin that asked the host for the channel's sample.
#include <cstdint>

class TChannel;
class TSampleWork;

// The plugin's sample-request info bits for a generator, 8 for the bass synth, else 0.
int32_t NeedsSample(TSampleWork& Work, TChannel& Channel);

// Under the mixer lock, after the channel's sample changed. With request bit 8 the sample
// becomes one looped cycle of 16,384 mono float frames first.
void PublishChannelSample(TSampleWork& Work, TChannel& Channel);
