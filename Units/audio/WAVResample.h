#pragma once
// Rate changes of a whole sample: resampling by a ratio through the playback interpolator, and
// bringing two samples to common rate, channel count and format.
#include <cstdint>

#include "Units/audio/WAVTypes.h"

class TAudioRenderer;
class TWAVSample;

// Resamples every frame by Mul (new length = old length x Mul); the result is always float.
// An empty sample only has its regions rescaled; a failure leaves the sample empty. SetSmpRate
// resamples through it.
void ScaleAll(TWAVSample& Sample, double Mul, TIPMethod IPMethod, TAudioRenderer* AudioRenderer);

// With the sample's Resample flag set, brings it to the renderer's output rate (the original
// rate it was loaded at stays as it was).
void AutoResample(TWAVSample& Sample, TAudioRenderer* AudioRenderer);

// Mode bits: 4 both take the higher rate (resampled), 1 the larger channel count, 2 the larger
// format; a clear bit keeps each sample's own value.
void NormalizeFormat(TWAVSample& Sample, TWAVSample& WAVSample, int32_t Mode);
