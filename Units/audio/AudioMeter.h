#pragma once
// Peak-and-hold level meter: fed with stereo frames by the thread that renders the signal, read
// by a display without a lock (a display may see values of two different blocks, never a torn
// value). Resizing and resetting take the renderer's lock.
#include "Units/base/Relaxed.h"

#include <array>
#include <cstdint>
#include <vector>

class TAudioRenderer;

struct TAudioMeter {
    float Vol[4] = {0, 0, 0, 0};      // running: left peak, right peak, left hold, right hold
    TRelaxed<float> BlockPH[4] = {0, 0, 0, 0};  // the last completed block; what a display shows
    float PeakSpeed = 0;              // per-block fall factor of the peaks
    float HoldSpeed = 0;              // fall rate of a hold once its time has run out
    float HoldInc = 0;                // per-block change of the hold counters (negative)
    float HoldCount[2] = {0, 0};      // 1.0 when a new hold starts
    int32_t BlockLength = 1;          // frames
    int32_t BlockPos = 1;             // frames left in the current block
    std::vector<std::array<TRelaxed<float>, 2>> History;  // per-block peak pairs
    TRelaxed<int32_t> HistoryPos = 0;  // the newest entry, published after it is written
    int32_t HistoryLastPos = 0;       // for readers; the meter only resets it
    int32_t HistoryLength = 0;
    float OutPL = 0, OutPR = 0, OutHL = 0, OutHR = 0;

    // Times in milliseconds at the renderer's rate.
    void Init(double SetBlockTime, double SetPeakTime, double SetHoldTime, const TAudioRenderer& AudioRenderer);
    void Reset();
    // Allocates: not on the audio thread.
    void SetHistoryLength(int32_t Value);
    // A nil buffer advances the block clock without measuring.
    void Process_32FS(const float* SourceBuffer, int32_t Length);
    // Peak left, peak right, hold left, hold right of the last block.
    void GetOutPH(float* Value) const;
};
