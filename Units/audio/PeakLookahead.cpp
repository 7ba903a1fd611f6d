/*
 * Replaces each magnitude by the largest of the last N, using a ring of values divided into
 * blocks. A window position combines three maxima: the current block's new values, its older
 * values not yet overwritten, and all other blocks. The Process methods turn signal into
 * magnitudes in the destination, then InputAndGetPeak works there in place. Ring position and
 * maxima persist, so a signal may be split over calls freely.
 */
#include "Units/audio/PeakLookahead.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>

#include "Units/audio/SoundProcs.h"
#include "Units/base/Rounding.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

// Maximum over Groups groups of four values (both buffers are padded with zeros to a multiple of 4).
float MaxOfGroups(const float* Values, int32_t Groups)
{
    // Starting from zero suits magnitudes and makes zero padding harmless.
    __m128 Max = _mm_setzero_ps();
    for (int32_t G = 0; G < Groups; ++G)
        Max = _mm_max_ps(Max, _mm_loadu_ps(Values + 4 * G));
    Max = _mm_max_ps(Max, _mm_movehl_ps(Max, Max));
    Max = _mm_max_ss(Max, _mm_shuffle_ps(Max, Max, 1));
    return _mm_cvtss_f32(Max);
}

int32_t CeilDiv(int32_t A, int32_t B) { return (A + B - 1) / B; }
int32_t RoundUpToFour(int32_t A) { return (A + 3) & ~3; }

} // namespace

void TPeakLookahead::SetBufferSize(int32_t Value)
{
    if (Value <= 0)
        Value = 1;
    if (Value == FBufferSize)
        return;
    FBufferSize = Value;
    // The block size is a power of two so that shifts and masks can find blocks. N = 1000 gives A
    // = 32, K = 5, lowered to 4: 16 slots per block. N up to 6 ends with K = 0, meaning no blocks.
    const auto A = static_cast<int32_t>(Round(std::sqrt(static_cast<double>(Value))));
    int32_t K = 0;
    while ((int32_t(1) << K) < A)
        ++K;
    if (K < 2)
        K = 0;
    else if (K > 2)
        --K;
    FBlockShift = K;
    FBlockSize = int32_t(1) << K;
    FBlockAnd = FBlockSize - 1;
    ValueBufferLength = RoundUpToFour(Value);
    BlockBufferLength = FBlockSize == 1 ? 0 : RoundUpToFour(CeilDiv(Value, FBlockSize));
    FStorage.assign(static_cast<size_t>(ValueBufferLength + BlockBufferLength + FBlockSize + 1), 0.0f);
    // assign may move the storage, so the pointers are set again after it.
    ValueBuffer = FStorage.data();
    BlockBuffer = ValueBuffer + ValueBufferLength;
    OlderMax = BlockBuffer + BlockBufferLength;
    Reset();
}

void TPeakLookahead::Reset()
{
    std::fill(FStorage.begin(), FStorage.end(), 0.0f);
    FTime = TimeInBlock = 0;
    OldMax = BlockBufferMax = NewerMax = 0.0f;
}

// Slot Start (just written) begins a block: the rest of its slots hold the last pass's values.
void TPeakLookahead::EnterBlock(int32_t Start)
{
    // The last block may be shorter. Older values 2, 7, 1 in slots 1 to 3 give OlderMax[1..4] = 7,
    // 7, 1, 0.
    const int32_t Length = std::min(Start + FBlockSize, FBufferSize) - Start;
    OlderMax[Length] = 0.0f;
    for (int32_t K = Length - 1; K >= 1; --K)
        OlderMax[K] = std::max(OlderMax[K + 1], ValueBuffer[Start + K]);
    TimeInBlock = Start;
    NewerMax = 0.0f;
}

void TPeakLookahead::InputAndGetPeak(float* Value, int32_t Length)
{
    const int32_t N = FBufferSize;
    int32_t I = FTime;
    for (int32_t P = 0; P < Length; ++P) {
        if (++I == N)
            I = 0;
        ValueBuffer[I] = Value[P];
        if (!FBlockAnd) {
            OldMax = MaxOfGroups(ValueBuffer, CeilDiv(N, 4));  // no blocks: the whole window
        } else {
            if ((I & FBlockAnd) == 0) {
                // The block just left keeps its maximum, the one entered starts over.
                BlockBuffer[TimeInBlock >> FBlockShift] = OldMax;
                BlockBuffer[I >> FBlockShift] = 0.0f;
                BlockBufferMax = MaxOfGroups(BlockBuffer, BlockBufferLength / 4);
                EnterBlock(I);
            }
            NewerMax = std::max(NewerMax, Value[P]);
            // The + 1 skips the slot just overwritten, whose old value has left the window.
            OldMax = std::max(NewerMax, OlderMax[I - TimeInBlock + 1]);
        }
        Value[P] = std::max(OldMax, BlockBufferMax);
    }
    FTime = I;
}

void TPeakLookahead::Process_32FM(const float* SourceBuffer, float* DestBuffer, int32_t Length)
{
    ippsAbs_32f(SourceBuffer, DestBuffer, Length);
    InputAndGetPeak(DestBuffer, Length);
}

void TPeakLookahead::Process_32FS(const float* SourceBuffer, float* DestBuffer, int32_t Length)
{
    FramePeaks(SourceBuffer, DestBuffer, Length);
    InputAndGetPeak(DestBuffer, Length);
}
