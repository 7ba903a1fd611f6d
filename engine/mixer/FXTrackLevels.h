#pragma once
// The level law of tracks and sends, the four gains a track's volume, panning and stereo
// settings give, and the EQ bands' frequency law and filters.
#include "engine/mixer/FXTrack.h"

class TAudioRenderer;

// 0..16000 to a linear gain: (11^v - 1) / 10 with v = Value / 12800, exactly 1 at 12800.
float FXVolumeGain(int32_t Value);
// GoalVolT's LVol, RVol, LRVol, RLVol from Vol, Pan, StereoSep, FlipY and ReverseStereo, with
// the selected pan law.
void UpdateFXTrackLevels(TFXTrack& Track);
// 0..65536 to 10..16000 Hz.
double FXEQFrequency(int32_t Freq);
// The band's filter from Level, Freq and BW; a band set flat runs TailSamples more.
void UpdateFXEQBand(TFXTrack& Track, int32_t Band, const TAudioRenderer& Renderer, int32_t TailSamples);
