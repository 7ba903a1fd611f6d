#pragma once
// The small buffer routines of every audio path: mixing with fixed or ramped gains, the stereo
// matrix, 16-bit conversions, splitting and joining stereo, peak and silence scans, clipping.
// Buffers are 32-bit float, a stereo frame is two interleaved values (left, right), counts are
// frames unless a routine says values. All routines are re-entrant, and all but AllocSplitBuffer
// and FreeSplitBuffer allocate nothing.
#include <cstdint>

// The engine-wide level of near silence, 2^-24.
inline constexpr float NearSilence = 5.9604644775390625e-8f;

// The 2x2 stereo gain matrix: outL = L x LVol + R x LRVol, outR = R x RVol + L x RLVol, with
// per-frame increments, then a second set that the matrix routines do not read.
struct TVolTable {
    float LVol = 0, RVol = 0, LRVol = 0, RLVol = 0;
    float LRamp = 0, RRamp = 0, LRRamp = 0, RLRamp = 0;
    float LVol2 = 0, RVol2 = 0, LRVol2 = 0, RLVol2 = 0;
    float LastLVol = 0, LastRVol = 0, LastLRVol = 0, LastRLVol = 0;
};

// Routine table, filled before any audio thread runs; this build's entries are its vector
// routines. A ramped routine uses the start gains on its first frame and start + i x increment
// on frame i.
using TAddGainLRProc = void (*)(const float* Src, float* Dst, int32_t Count, float GainL, float GainR);
using TAddRampLRProc = void (*)(const float* Src, float* Dst, int32_t Count, float GainL, float GainR,
                                float IncL, float IncR);
using TGainProc = void (*)(const float* Src, float* Dst, int32_t Count, float Gain);
using TRampProc = void (*)(const float* Src, float* Dst, int32_t Count, float Gain, float Inc);
using TApplyMatrixProc = int32_t (*)(const float* Src, float* Dst, int32_t Count, const TVolTable& Matrix);

extern TAddGainLRProc AddGainLR_32FS;        // stereo into stereo
extern TAddRampLRProc AddRampLR_32FS;
extern TAddGainLRProc AddGainLR_32FM_32FS;   // mono into stereo
extern TAddRampLRProc AddRampLR_32FM_32FS;
extern TGainProc AddGain_32FM;               // Count values: dst += src x gain
extern TGainProc CopyGain_32FM;              // Count values: dst = src x gain
extern TGainProc CopyGain_32FS;              // dst = src x gain
extern TRampProc CopyRamp_32FS;
extern TGainProc MixDownGain_32FS_32FM;      // mono dst = (L + R) x gain
// Src and Dst may be the same buffer. Returns 1 when the matrix was ramped, else 0; a unit
// diagonal in place costs nothing.
extern TApplyMatrixProc ApplyMatrix_32FS;

// Conversions. Results are rounded to nearest (ties to even) and saturate to the 16-bit range.
void FloatToInt16Stereo(const float* Src, int16_t* Dst, int32_t Frames, float Scale);
void FloatToInt16(const float* Src, int16_t* Dst, int32_t Count, float Scale);
void Int16ToFloat(const int16_t* Src, float* Dst, int32_t Count, float Scale);

// Two arrays in one zeroed block of 8 x n bytes: the left half, then the right half.
struct TSplitStereoBuffer {
    float* Left = nullptr;
    float* Right = nullptr;
};
// Raises std::bad_alloc when the block cannot be had.
void AllocSplitBuffer(TSplitStereoBuffer& Buffer, int32_t Frames);
void FreeSplitBuffer(TSplitStereoBuffer& Buffer);

void Int16StereoToSplit(const int16_t* Src, const TSplitStereoBuffer& Dst, int32_t Frames, float Scale);
void SplitStereo(const float* Src, const TSplitStereoBuffer& Dst, int32_t Frames);
void JoinStereo(float* Dst, const TSplitStereoBuffer& Src, int32_t Frames);
// Widens n mono values to n stereo frames; the buffer holds 2n values.
void MonoToStereoInPlace(float* Buffer, int32_t Frames);
void ClearStereoBuffer(float* Buffer, int32_t Frames);
void ApplyGainCurve_32FS(const float* Src, float* Dst, const float* Curve, int32_t Frames);
void AddRampSame_32FS(const float* Src, float* Dst, int32_t Frames, float Gain, float Inc);

// Level scans and clipping. Magnitudes are compared on the bit patterns of the values with the
// sign cleared, which orders non-negative floats as their values (a NaN counts above infinity).
void GetBufferPeak(const float* Buffer, int32_t Count, float& Peak);
void GetStereoPeak(const float* Buffer, int32_t Frames, float& PeakL, float& PeakR);
// Raises PeakL and PeakR to the buffer's peaks where those are higher.
void UpdatePeakLR(const float* Buffer, int32_t Frames, float& PeakL, float& PeakR);
void FramePeaks(const float* Src, float* Dst, int32_t Frames);
float MaxPositive(float A, float B);
bool IsBufferSilent(const float* Buffer, int32_t Count, float Threshold);
void MinInto(const float* Src, float* Dst, int32_t Count);
void MaxInto(const float* Src, float* Dst, int32_t Count);
// Values beyond the limit become the limit with their own sign. Returns bit 0 when a left value
// was clipped, bit 1 when a right one was.
int32_t ClipStereo(float* Buffer, int32_t Frames, float Limit);
void ClipMono(float* Buffer, int32_t Count, float Limit);
// Values of magnitude below 2^-24 become +0.
void FlushTiny_32F(float* Buffer, int32_t Count);
void FlushTiny_64F(double* Buffer, int32_t Count);
