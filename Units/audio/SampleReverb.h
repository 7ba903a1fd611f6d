#pragma once
// Two fixed reverberators (parallel feedback combs and series all-passes) that render a
// reverberated copy of a whole sample in place, with a tail.
#include <cstdint>

class TWAVSample;

// Which reverberator ApplySampleReverb runs: 0 or 1. Set by the channel code before each use.
extern int32_t ReverbType;
constexpr int32_t ReverbTailFrames = 22050;

// Feedback of a comb line of Length frames for a reverberation time of T seconds (-60 dB after T),
// in single precision and at 44100 Hz whatever the sample's rate.
float ReverbCombGain(int32_t Length, double T);

// T is the reverberation time in seconds. The sample becomes stereo 32-bit float, grows by the
// tail, is reverberated and loses its silent end (never below its loop end).
void ApplySampleReverb(TWAVSample& Sample, double T);
