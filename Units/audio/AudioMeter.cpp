/*
 * Measures stereo frames in fixed blocks and publishes a falling peak and a held peak per channel
 * at the end of each block. Vol gathers the maxima of the running block and BlockPH keeps the
 * finished values, which also feed the hold decision of the next block. All speeds are per block,
 * so Init has to run again when the renderer's rate changes.
 */
#include "Units/audio/AudioMeter.h"

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/Smoothing.h"
#include "Units/audio/SoundProcs.h"
#include "Units/base/Rounding.h"

#include <algorithm>
#include <cmath>

void TAudioMeter::Init(double SetBlockTime, double SetPeakTime, double SetHoldTime, const TAudioRenderer& AudioRenderer)
{
    const double Rate = AudioRenderer.SmpRate();
    // At least one frame, or the loop in Process_32FS would never advance. 20 ms at 44100 Hz are
    // 882 frames.
    BlockLength = int32_t(std::max<int64_t>(1, Round(SetBlockTime * 0.001 * Rate)));
    // The divisor is the number of blocks in the peak time: 1000 ms in 20 ms blocks make 50, and
    // 50 multiplications by PeakSpeed give exp(Ln001).
    PeakSpeed = float(std::exp(Ln001 / (SetPeakTime * 0.001 * Rate / BlockLength)));
    BlockPos = BlockLength;
    // A 500 ms hold with 20 ms blocks gives -0.04, so a counter starting at 1 runs out after 25
    // blocks.
    HoldInc = float(-BlockLength / (SetHoldTime * 0.001 * Rate));
    HoldSpeed = float(std::sqrt(SetBlockTime) * 0.0025);
    Reset();
}

void TAudioMeter::Reset()
{
    std::fill(std::begin(Vol), std::end(Vol), 0.0f);
    std::fill(std::begin(BlockPH), std::end(BlockPH), 0.0f);
    HoldCount[0] = HoldCount[1] = 0;
    OutPL = OutPR = OutHL = OutHR = 0;
    if (HistoryLength > 0) {
        HistoryPos = HistoryLastPos = 0;
        for (auto& Entry : History)
            Entry = {0.0f, 0.0f};
    }
}

void TAudioMeter::SetHistoryLength(int32_t Value)
{
    HistoryPos = HistoryLastPos = 0;
    HistoryLength = std::max(Value, 0);
    History.assign(size_t(HistoryLength), {0.0f, 0.0f});
}

void TAudioMeter::Process_32FS(const float* SourceBuffer, int32_t Length)
{
    while (Length > 0) {
        // Never goes past the block's end, so a long buffer may complete several blocks and a
        // short one only part of one.
        const int32_t Chunk = std::min(Length, BlockPos);
        if (SourceBuffer) {
            float PeakL, PeakR;
            GetStereoPeak(SourceBuffer, Chunk, PeakL, PeakR);
            Vol[0] = MaxPositive(Vol[0], PeakL);
            Vol[1] = MaxPositive(Vol[1], PeakR);
            Vol[2] = MaxPositive(Vol[2], PeakL);
            Vol[3] = MaxPositive(Vol[3], PeakR);
            SourceBuffer += 2 * Chunk;
        }
        Length -= Chunk;
        BlockPos -= Chunk;
        if (BlockPos > 0)
            continue;

        BlockPos = BlockLength;
        // Has to come before the hold step, which may replace Vol[2] and Vol[3] with older held
        // values; the history stores the block's own peaks.
        if (HistoryLength > 0) {
            const int32_t Next = (HistoryPos.load() + 1) % HistoryLength;
            History[size_t(Next)] = {Vol[2], Vol[3]};
            HistoryPos.store(Next, std::memory_order_release);
        }
        for (int c = 0; c < 2; c++) {
            // A new hold at least as high as the shown one restarts its time; else the shown one stays.
            if (MaxPositive(Vol[2 + c], BlockPH[2 + c]) == Vol[2 + c])
                HoldCount[c] = 1.0f;
            else
                Vol[2 + c] = BlockPH[2 + c];
            // The value before the decrement decides, and it grows more negative with each block,
            // so an expired hold falls faster and faster.
            const float Count = HoldCount[c];
            HoldCount[c] += HoldInc;
            if (Count < 0)
                Vol[2 + c] -= std::fabs(Count) * HoldSpeed;
        }
        // Stops a falling hold at zero.
        for (int k = 0; k < 4; k++)
            BlockPH[k] = std::max(Vol[k], 0.0f);
        OutPL = BlockPH[0];
        OutPR = BlockPH[1];
        OutHL = BlockPH[2];
        OutHR = BlockPH[3];
        // The next block starts from the faded peak, so the display falls smoothly unless a louder
        // frame arrives. The hold slots restart at 0 to collect only the new block's peak.
        Vol[0] = BlockPH[0] * PeakSpeed;
        Vol[1] = BlockPH[1] * PeakSpeed;
        Vol[2] = Vol[3] = 0;
    }
}

void TAudioMeter::GetOutPH(float* Value) const
{
    std::copy(std::begin(BlockPH), std::end(BlockPH), Value);
}
