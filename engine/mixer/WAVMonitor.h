#pragma once
// Hands audio from an output thread to the GUI without making it wait: the audio side appends
// each finished buffer (Input), the GUI collects whole, overlapping blocks (GetOutput). When
// the GUI falls behind, the oldest frames are dropped and the next collection starts afresh.
#include "Units/audio/WAV.h"
#include "platform/win/PICriticalSection.h"

#include <cstdint>
#include <memory>

class TWAVMonitor {
public:
    TWAVMonitor();

    void Reset();
    void SetFormat(TWAVNumChans NewNumChans, TWAVFormat NewFormat);
    void SetBlockLength(int32_t Value);
    // Hop between block starts, at most the block length.
    void SetOverlapLength(int32_t Value);
    // Audio thread: appends Length frames; true when a whole block is ready.
    bool Input(const void* SourceBuffer, int32_t Length);
    // GUI thread: OutNumBlocks blocks, FOverlapLength apart, now start FOutWAVSample.
    void GetOutput();
    int32_t GetOutTotalLength() const { return (OutNumBlocks - 1) * FOverlapLength + FBlockLength; }

    TWAVSample& OutWAVSample() { return *FOutWAVSample; }
    int32_t BlockLength() const { return FBlockLength; }
    int32_t OverlapLength() const { return FOverlapLength; }

    TPICriticalSection CS;
    int32_t RecBufferLength = 0;      // frames received since the last collection
    int32_t RecBufferMaxLength = 0;
    int32_t RecBufferGoalLength = 0;  // frames needed for the next whole block
    bool Overflow = false;
    int32_t OutNumBlocks = 0;

private:
    // Both halves hold RecBufferMaxLength frames, so Input never allocates.
    std::unique_ptr<TWAVSample> RecWAVSample, FlushWAVSample, FOutWAVSample;
    int32_t FBlockLength = 4096;
    int32_t FOverlapLength = 4096;
    int32_t FOverflowCount = 3;
};
