#pragma once
// The effects a channel burns into its sample after decoding and stretching, in their fixed
// order: ping-pong unrolling, stereo delay, reverse, the per-value pass (time warp, sine
// modulation, resonant filter, attack, decay, preamp), colour filter, stereo fade, DC removal,
// polarity, normalisation, loop crossfade, channel swap, reverb and trimming. Every rate is
// tuned at 44,100 Hz and scaled to the sample's own.
#include <cstdint>

class TWAVSample;
struct TChannelParams;

// Runs the chain on Sample; returns its processed original length (the length before the
// stereo delay and trimming, less what trimming cut from the start).
int32_t ApplySampleEffects(TWAVSample& Sample, const TChannelParams& Settings);
