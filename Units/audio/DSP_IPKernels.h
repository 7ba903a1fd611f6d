#pragma once
// Interpolation kernels: for each output frame they combine the source frames around a
// fractional position. The resampler fills the position arrays, the kernel computes the values.
#include <cstdint>

#include "Units/audio/SincTables.h"

// Work arrays filled by the resampler before a kernel call, one entry per output frame.
struct TIPBuffer {
    double* Pos = nullptr;           // fraction of the source position, 0 <= p < 1
    const void** Int = nullptr;      // address of the source frame at the integer position
    double* Temp = nullptr;          // scratch, 8 values per output frame
};

constexpr int32_t MaxIPNumPoints = 512;

// What a kernel reads of its resampler. The sinc constants and tap tables are set together
// through SetSincConstants, so they never disagree.
struct TIPKernelState {
    TIPBuffer IPBuffer;
    int32_t FIPNumPoints = 0;        // points per side (N)
    double SincDiv = 0;              // pi / N
    double CosCB = 0;                // 2 cos(pi / N)
    double k_fcpi = 0;               // pi times the cut-off as a fraction of the source band
    double SinCB = 0;                // 2 cos(k_fcpi)

    // Sets N and the cut-off w of the sinc kernel (w = pi: the full source band).
    void SetSincConstants(int32_t N, double W);

    // Per tap k = j + N - 1 (j = -(N-1) .. N): cos and sin of pi j / N, and of w j for the left
    // taps (j <= 0) and w (j - 1) for the right ones. The sinc kernel evaluates the sine and
    // window cosine of each tap distance p - j from them by the angle-difference rule, which
    // keeps full single precision at every kernel width (a long recurrence in single precision
    // would not).
    alignas(16) float TapCosN[2 * MaxIPNumPoints];
    alignas(16) float TapSinN[2 * MaxIPNumPoints];
    alignas(16) float TapCosW[2 * MaxIPNumPoints];
    alignas(16) float TapSinW[2 * MaxIPNumPoints];
    // The shared tap tables of this width, where the processor's kernels read them.
    TSincTables Tables;
};

using TIPProc = void (*)(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);

void IPLinear_16IM(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);
void IPLinear_32FM(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);
void IPLinear_16IS(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);
void IPLinear_32FS(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);
void IPHermite_16IM(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);
void IPHermite_32FM(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);
void IPHermite_16IS(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);
void IPHermite_32FS(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);
void IPSinc_16IM(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);
void IPSinc_32FM(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);
void IPSinc_16IS(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);
void IPSinc_32FS(TIPKernelState* Resampler, float* DestBuffer, int32_t Length);

// Kernel kinds: 1 linear, 2 six-point polynomial, 3 windowed sinc. Formats: 0 16-bit, 1 float.
constexpr int32_t IPKind_Linear = 1;
constexpr int32_t IPKind_Hermite = 2;
constexpr int32_t IPKind_Sinc = 3;

// The table entry at Kind * 4 + NumChans * 2 + Format (indexes 6 to 17); nullptr for
// anything outside it, e.g. 64-bit float data, which has no kernel.
TIPProc GetIPProc(int32_t Kind, int32_t NumChans, int32_t Format);

// Frames at the positions Start + i x Step (i < Length), whose neighbourhoods lie well inside the
// data (for the six-point kernel x-2 .. x5), read straight from Data. Returns the frames done from
// the first on, a whole number of the kernel's groups; the caller renders the rest.
using TIPSteppedProc = int32_t (*)(const void* Data, float* DestBuffer, int32_t Length, double Start, double Step);

// The stepped kernel for a kind and format where this processor has one, else nullptr.
TIPSteppedProc GetSteppedIPProc(int32_t Kind, int32_t NumChans, int32_t Format);
