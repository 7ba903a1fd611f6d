#pragma once
// MIDI time code as the clock thread sends it: the frame rate and rate code of each sync type,
// the quarter-frame count of a song time, the time code sampled at the start of a cycle, and
// the data byte of each of the cycle's eight quarter frames.
#include <cstdint>

constexpr int32_t SyncType_MIDIClock = 0;
constexpr int32_t SyncType_LastMTC = 6;

struct TMTCRate {
    float FrameRate;
    uint8_t RateBits;  // the rate code x 32, as it sits in the hours byte
};

// Sync types 1..6. The 29.97 types count 30 frames a second like the 30 ones: receivers read
// the drop-frame kind from the rate code alone.
TMTCRate MTCRateOf(int32_t SyncType);

struct TMTCTimeCode {
    uint8_t Frames = 0, Seconds = 0, Minutes = 0, Hours = 0;  // hours with the rate bits
};

// Quarter frames since time 0; single precision, as receivers of this program's code expect.
int32_t MTCQuarterFrameCount(float Seconds, float FrameRate);
TMTCTimeCode MTCTimeCodeAt(float Seconds, const TMTCRate& Rate);
// Index 0..7: the data byte of the quarter frame (F1) at that place in the cycle.
uint8_t MTCQuarterFrameData(const TMTCTimeCode& Code, int32_t Index);
