#pragma once
// Pan laws, the stereo gain matrix of pan, volume and separation, and the gain-ramp rule: a gain
// change spreads linearly over a block, at most a given step per frame, and a ramp that ends
// near silence ends at exactly 0. The current gains live with the callers.
#include "Units/audio/SoundProcs.h"

#include <cstdint>

// Pan -1 (left) .. 1 (right), volume a linear gain.
void PanCircular(float& L, float& R, float Pan, float Vol);
void PanTriangular(float& L, float& R, float Pan, float Vol);
// Pan limited to -1..1, by the law PanLawIndex: the centre is Vol x sin(pi/4) under both laws.
void PanVolToLR(float& L, float& R, float Pan, float Vol);
void SetPanLaw(int32_t Law);

// Current becomes the gain reached after Length frames, Start the gain the block starts from,
// Inc the per-frame step.
void SetupRamp(float& Inc, float& Current, float& Start, float Target, float MaxStep, int32_t Length);
// The same for a gain the caller holds: Goal becomes the gain reached at the end of the block.
void SetupVoiceRamp(float& Inc, float& Goal, float Current, float MaxStep, int32_t Length);

struct TMatrixGains {
    float Target[4] = {0, 0, 0, 0};   // LVol, RVol, LRVol, RLVol to reach
    float Current[4] = {0, 0, 0, 0};  // the same, reached so far
};
// SetupRamp for each matrix value: the starts and increments go to Matrix.
void SetupMatrixRamp(TVolTable& Matrix, TMatrixGains& Gains, float MaxStep, int32_t Length);

// The gains LVol, RVol, LRVol, RLVol of Matrix; its other values are left alone. Separation
// -1..1: positive merges toward mono, negative widens.
void SetupPanMatrix(TVolTable& Matrix, float Pan, float Vol, int32_t PanLaw);
void SetupVolPanMatrix(TVolTable& Matrix, float Pan, float Vol, float Separation, int32_t PanLaw);

// Adds a source into a stereo destination, ramping each channel's gain from its current value
// toward its target.
void MixWave_32FM_32FS_Ramp(const float* Src, float* Dst, int32_t Frames, float TargetL, float TargetR,
                            float& CurrentL, float& CurrentR, float MaxStep);
void MixWave_32FS_32FS_Ramp(const float* Src, float* Dst, int32_t Frames, float TargetL, float TargetR,
                            float& CurrentL, float& CurrentR, float MaxStep);
