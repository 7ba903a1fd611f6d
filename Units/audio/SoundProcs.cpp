/*
 * Supplies float-buffer arithmetic in two ways: through global function pointers that callers
 * invoke directly, and through ordinary functions. Five mixing pointers and two private conversion
 * pointers are filled from one kernel table during static initialisation; the other pointers start
 * out at plain loops defined here. The 16-bit conversions and AddRampSame_32FS forward to
 * installed kernels, so they need that step done first. The peak and silence scans and the
 * clippers share one technique, comparing floats as integers with the sign bit cleared.
 */
#include "Units/audio/SoundProcs.h"

#include <cstring>

#include "Units/audio/SoundProcsKernels.h"

// The mix-add and 16-bit conversion kernels are hand-vectorised per instruction set
// (SoundProcsKernels.h); the rest are plain loops written so that the compiler vectorises them.
// Ramped gains are formed from the start gain and multiples of the increment, not by adding the
// increment frame by frame: that vectorises and does not drift over a block.
namespace {

inline uint32_t Bits(float X)
{
    uint32_t U;
    std::memcpy(&U, &X, sizeof U);
    return U;
}

inline float FromBits(uint32_t U)
{
    float X;
    std::memcpy(&X, &U, sizeof X);
    return X;
}

constexpr uint32_t SignBit = 0x80000000u;
// With the sign cleared the pattern is at most 0x7FFFFFFF, so the casts to int32_t below stay
// non-negative and signed comparisons, which SSE2 has for 32-bit lanes, give the right order.
constexpr uint32_t MagnitudeMask = 0x7FFFFFFFu;

// Src may be Dst: each value is read before it is written.
void CopyGain_32FM_SSE(const float* Src, float* Dst, int32_t Count, float Gain)
{
    for (int32_t i = 0; i < Count; i++)
        Dst[i] = Src[i] * Gain;
}

void CopyGain_32FS_SSE(const float* Src, float* Dst, int32_t Count, float Gain)
{
    // One gain serves both channels, so the frames can be treated as a flat run of values; twice
    // the count must fit in int32_t.
    CopyGain_32FM_SSE(Src, Dst, 2 * Count, Gain);
}

void CopyRamp_32FS_SSE(const float* Src, float* Dst, int32_t Count, float Gain, float Inc)
{
#pragma GCC unroll 4
    for (int32_t i = 0; i < Count; i++) {
        const float G = Gain + float(i) * Inc;
        Dst[2 * i] = Src[2 * i] * G;
        Dst[2 * i + 1] = Src[2 * i + 1] * G;
    }
}

// The sum is not halved: L = R = 0.5 with Gain 1 gives 1.0, so a caller who wants the average puts
// the 0.5 into Gain. The buffers must not overlap.
void MixDownGain_32FS_32FM_SSE(const float* __restrict Src, float* __restrict Dst, int32_t Count, float Gain)
{
    for (int32_t i = 0; i < Count; i++)
        Dst[i] = (Src[2 * i] + Src[2 * i + 1]) * Gain;
}

// Each frame's two values are read before either is written, so Src may be Dst.
int32_t ApplyMatrix_32FS_SSE(const float* Src, float* Dst, int32_t Count, const TVolTable& M)
{
    // The cases go from the most general to the cheapest, and one non-zero increment is enough to
    // select the ramp. The gains are copied to locals because Dst is also float: otherwise the
    // compiler would have to assume that a write to Dst can change M.
    if (M.LRamp != 0 || M.RRamp != 0 || M.LRRamp != 0 || M.RLRamp != 0) {
        const float M0 = M.LVol, M1 = M.RVol, M2 = M.LRVol, M3 = M.RLVol;
        const float I0 = M.LRamp, I1 = M.RRamp, I2 = M.LRRamp, I3 = M.RLRamp;
        for (int32_t i = 0; i < Count; i++) {
            const float F = float(i);
            const float L = Src[2 * i], R = Src[2 * i + 1];
            Dst[2 * i] = L * (M0 + F * I0) + R * (M2 + F * I2);
            Dst[2 * i + 1] = R * (M1 + F * I1) + L * (M3 + F * I3);
        }
        // M is const and keeps its start gains; the caller has to carry the ramp on to the next
        // block.
        return 1;
    }
    if (M.LRVol != 0 || M.RLVol != 0) {
        const float M0 = M.LVol, M1 = M.RVol, M2 = M.LRVol, M3 = M.RLVol;
        for (int32_t i = 0; i < Count; i++) {
            const float L = Src[2 * i], R = Src[2 * i + 1];
            // With L = 1, R = 0.5, LVol = 0.8 and LRVol = 0.2 the left output is 0.8 + 0.1 = 0.9.
            Dst[2 * i] = L * M0 + R * M2;
            Dst[2 * i + 1] = R * M1 + L * M3;
        }
        return 0;
    }
    // The shortcut needs the same buffer: with a separate Dst, unit gains must still copy the
    // frames.
    if (M.LVol == 1.0f && M.RVol == 1.0f && Src == Dst)
        return 0;
    const float M0 = M.LVol, M1 = M.RVol;
    for (int32_t i = 0; i < Count; i++) {
        Dst[2 * i] = Src[2 * i] * M0;
        Dst[2 * i + 1] = Src[2 * i + 1] * M1;
    }
    return 0;
}

} // namespace

// The five pointers without an initialiser are null until KernelsInstalled is set, so static
// initialisers in other files must not call them. Those with one are set at compile time.
TAddGainLRProc AddGainLR_32FS;
TAddRampLRProc AddRampLR_32FS;
TAddGainLRProc AddGainLR_32FM_32FS;
TAddRampLRProc AddRampLR_32FM_32FS;
TGainProc AddGain_32FM;
TGainProc CopyGain_32FM = CopyGain_32FM_SSE;
TGainProc CopyGain_32FS = CopyGain_32FS_SSE;
TRampProc CopyRamp_32FS = CopyRamp_32FS_SSE;
TGainProc MixDownGain_32FS_32FM = MixDownGain_32FS_32FM_SSE;
TApplyMatrixProc ApplyMatrix_32FS = ApplyMatrix_32FS_SSE;

bool ProcessorHasAVX2()
{
    return __builtin_cpu_supports("avx2");
}

namespace {

TToInt16Proc ToInt16Kernel;
TToFloatProc ToFloatKernel;

// Installs the widest kernel set this processor runs, once at start-up.
const bool KernelsInstalled = [] {
    // Both tables come from a constexpr function given only addresses and a literal, so they are
    // complete before this initialiser runs, whatever the order of the files.
    const TSoundProcsKernels& K = ProcessorHasAVX2() ? AVX2Kernels : SSE2Kernels;
    AddGainLR_32FS = K.AddGainLR_32FS;
    AddRampLR_32FS = K.AddRampLR_32FS;
    AddGainLR_32FM_32FS = K.AddGainLR_32FM_32FS;
    AddRampLR_32FM_32FS = K.AddRampLR_32FM_32FS;
    AddGain_32FM = K.AddGain_32FM;
    ToInt16Kernel = K.FloatToInt16;
    ToFloatKernel = K.Int16ToFloat;
    return true;
}();

} // namespace

void FloatToInt16Stereo(const float* Src, int16_t* Dst, int32_t Frames, float Scale)
{
    FloatToInt16(Src, Dst, 2 * Frames, Scale);
}

void FloatToInt16(const float* Src, int16_t* Dst, int32_t Count, float Scale)
{
    ToInt16Kernel(Src, Dst, Count, Scale);
}

void Int16ToFloat(const int16_t* Src, float* Dst, int32_t Count, float Scale)
{
    ToFloatKernel(Src, Dst, Count, Scale);
}

void AllocSplitBuffer(TSplitStereoBuffer& Buffer, int32_t Frames)
{
    // A count of zero or less still yields a valid empty block that has to be freed. For 512
    // frames the block holds 1024 floats and Right is Left + 512. The old pointers are
    // overwritten, so a buffer in use must be freed before it is allocated again.
    const size_t N = Frames > 0 ? size_t(Frames) : 0;
    Buffer.Left = new float[2 * N]();
    Buffer.Right = Buffer.Left + N;
}

void FreeSplitBuffer(TSplitStereoBuffer& Buffer)
{
    // Left owns the whole block and Right only points into it, so there is one delete. Clearing
    // both makes a second call harmless, since deleting null does nothing.
    delete[] Buffer.Left;
    Buffer.Left = nullptr;
    Buffer.Right = nullptr;
}

// Src and the two halves must not overlap. A Scale of 1/32768 maps -32768 to -1.0 and 16384 to
// 0.5.
void Int16StereoToSplit(const int16_t* __restrict Src, const TSplitStereoBuffer& Dst, int32_t Frames, float Scale)
{
    float* __restrict L = Dst.Left;
    float* __restrict R = Dst.Right;
    for (int32_t i = 0; i < Frames; i++) {
        L[i] = float(Src[2 * i]) * Scale;
        R[i] = float(Src[2 * i + 1]) * Scale;
    }
}

void SplitStereo(const float* __restrict Src, const TSplitStereoBuffer& Dst, int32_t Frames)
{
    float* __restrict L = Dst.Left;
    float* __restrict R = Dst.Right;
    for (int32_t i = 0; i < Frames; i++) {
        L[i] = Src[2 * i];
        R[i] = Src[2 * i + 1];
    }
}

void JoinStereo(float* __restrict Dst, const TSplitStereoBuffer& Src, int32_t Frames)
{
    const float* __restrict L = Src.Left;
    const float* __restrict R = Src.Right;
    for (int32_t i = 0; i < Frames; i++) {
        Dst[2 * i] = L[i];
        Dst[2 * i + 1] = R[i];
    }
}

void MonoToStereoInPlace(float* Buffer, int32_t Frames)
{
    // From the last frame backwards: frame i's writes land at or beyond value i.
    for (int32_t i = Frames - 1; i >= 0; i--) {
        // With values a, b, c the writes go to 4 and 5, then 2 and 3, then 0 and 1. Going
        // forwards, the first frame would overwrite b before it was read.
        const float V = Buffer[i];
        Buffer[2 * i] = V;
        Buffer[2 * i + 1] = V;
    }
}

void ClearStereoBuffer(float* Buffer, int32_t Frames)
{
    // The test also keeps a negative count from turning into a huge size_t. All-zero bytes are
    // +0.0f.
    if (Frames > 0)
        std::memset(Buffer, 0, sizeof(float) * 2 * size_t(Frames));
}

void ApplyGainCurve_32FS(const float* Src, float* Dst, const float* Curve, int32_t Frames)
{
    for (int32_t i = 0; i < Frames; i++) {
        // Curve holds one gain per frame, not per value, so both channels of a frame get the same
        // gain.
        const float G = Curve[i];
        Dst[2 * i] = Src[2 * i] * G;
        Dst[2 * i + 1] = Src[2 * i + 1] * G;
    }
}

void AddRampSame_32FS(const float* Src, float* Dst, int32_t Frames, float Gain, float Inc)
{
    AddRampLR_32FS(Src, Dst, Frames, Gain, Gain, Inc, Inc);
}

void GetBufferPeak(const float* Buffer, int32_t Count, float& Peak)
{
    int32_t Max = 0;
    for (int32_t i = 0; i < Count; i++) {
        // For example -0.5 is 0xBF000000 and becomes 0x3F000000, the pattern of 0.5, which as an
        // integer is above 0x3E800000, that is 0.25. An empty buffer gives a peak of 0.
        const int32_t A = int32_t(Bits(Buffer[i]) & MagnitudeMask);
        Max = A > Max ? A : Max;
    }
    Peak = FromBits(uint32_t(Max));
}

void GetStereoPeak(const float* Buffer, int32_t Frames, float& PeakL, float& PeakR)
{
    int32_t MaxL = 0, MaxR = 0;
    for (int32_t i = 0; i < Frames; i++) {
        const int32_t L = int32_t(Bits(Buffer[2 * i]) & MagnitudeMask);
        const int32_t R = int32_t(Bits(Buffer[2 * i + 1]) & MagnitudeMask);
        MaxL = L > MaxL ? L : MaxL;
        MaxR = R > MaxR ? R : MaxR;
    }
    PeakL = FromBits(uint32_t(MaxL));
    PeakR = FromBits(uint32_t(MaxR));
}

void UpdatePeakLR(const float* Buffer, int32_t Frames, float& PeakL, float& PeakR)
{
    float L, R;
    // GetStereoPeak overwrites its results, so it writes to locals that are then merged with the
    // running peaks. With no frames both are 0 and peaks of 0 or more stay as they are.
    GetStereoPeak(Buffer, Frames, L, R);
    PeakL = MaxPositive(PeakL, L);
    PeakR = MaxPositive(PeakR, R);
}

void FramePeaks(const float* __restrict Src, float* __restrict Dst, int32_t Frames)
{
    for (int32_t i = 0; i < Frames; i++) {
        const int32_t L = int32_t(Bits(Src[2 * i]) & MagnitudeMask);
        const int32_t R = int32_t(Bits(Src[2 * i + 1]) & MagnitudeMask);
        Dst[i] = FromBits(uint32_t(L > R ? L : R));
    }
}

float MaxPositive(float A, float B)
{
    // The sign is kept here, so a value with its sign bit set loses to one without. Two negative
    // values compare in reverse: -1 and -2 give -2. At least one argument should therefore be
    // non-negative.
    return int32_t(Bits(A)) > int32_t(Bits(B)) ? A : B;
}

bool IsBufferSilent(const float* Buffer, int32_t Count, float Threshold)
{
    // In blocks, so that a loud buffer is left early and a quiet one is scanned at vector speed.
    const int32_t Limit = int32_t(Bits(Threshold) & MagnitudeMask);
    constexpr int32_t Block = 256;
    for (int32_t Start = 0; Start < Count; Start += Block) {
        // The last block is cut to what remains: 600 values are scanned as 0 to 255, 256 to 511
        // and 512 to 599.
        const int32_t End = Count - Start < Block ? Count : Start + Block;
        int32_t Max = 0;
        for (int32_t i = Start; i < End; i++) {
            const int32_t A = int32_t(Bits(Buffer[i]) & MagnitudeMask);
            Max = A > Max ? A : Max;
        }
        // A magnitude equal to the threshold still counts as silent, and so does an empty buffer.
        if (Max > Limit)
            return false;
    }
    return true;
}

void MinInto(const float* __restrict Src, float* __restrict Dst, int32_t Count)
{
    // A comparison with NaN is false, so a NaN in Src leaves Dst alone and a NaN already in Dst
    // stays. MaxInto behaves the same way.
    for (int32_t i = 0; i < Count; i++)
        Dst[i] = Src[i] < Dst[i] ? Src[i] : Dst[i];
}

void MaxInto(const float* __restrict Src, float* __restrict Dst, int32_t Count)
{
    for (int32_t i = 0; i < Count; i++)
        Dst[i] = Src[i] > Dst[i] ? Src[i] : Dst[i];
}

int32_t ClipStereo(float* Buffer, int32_t Frames, float Limit)
{
    const uint32_t Lim = Bits(Limit) & MagnitudeMask;
    uint32_t ClippedL = 0, ClippedR = 0;
    for (int32_t i = 0; i < Frames; i++) {
        const uint32_t L = Bits(Buffer[2 * i]), R = Bits(Buffer[2 * i + 1]);
        const bool OverL = int32_t(L & MagnitudeMask) > int32_t(Lim);
        const bool OverR = int32_t(R & MagnitudeMask) > int32_t(Lim);
        // With Limit 1, -1.5 has the magnitude 0x3FC00000, above 0x3F800000; its sign bit joined
        // to the limit gives 0xBF800000, which is -1. A NaN is replaced by the limit in the same
        // way.
        Buffer[2 * i] = FromBits(OverL ? (L & SignBit) | Lim : L);
        Buffer[2 * i + 1] = FromBits(OverR ? (R & SignBit) | Lim : R);
        ClippedL |= OverL;
        ClippedR |= OverR;
    }
    // The shift binds tighter than the or: clipping on the right alone gives 2, on both sides 3.
    return int32_t(ClippedL | ClippedR << 1);
}

void ClipMono(float* Buffer, int32_t Count, float Limit)
{
    const uint32_t Lim = Bits(Limit) & MagnitudeMask;
    for (int32_t i = 0; i < Count; i++) {
        const uint32_t V = Bits(Buffer[i]);
        // The same rule as in ClipStereo, without the report of what was clipped.
        Buffer[i] = FromBits(int32_t(V & MagnitudeMask) > int32_t(Lim) ? (V & SignBit) | Lim : V);
    }
}

void FlushTiny_32F(float* Buffer, int32_t Count)
{
    // The comparison is strict, so exactly 2^-24 is kept. A -0 has magnitude 0 and comes out as
    // +0.
    const int32_t Tiny = int32_t(Bits(NearSilence));
    for (int32_t i = 0; i < Count; i++)
        Buffer[i] = int32_t(Bits(Buffer[i]) & MagnitudeMask) < Tiny ? 0.0f : Buffer[i];
}

void FlushTiny_64F(double* Buffer, int32_t Count)
{
    const double Tiny = NearSilence;
    // Bits handles only 32-bit floats, so doubles are compared by value against both bounds. A NaN
    // fails both tests and is kept.
    for (int32_t i = 0; i < Count; i++)
        Buffer[i] = (Buffer[i] < Tiny && Buffer[i] > -Tiny) ? 0.0 : Buffer[i];
}
