#pragma once
// The master output as 16-bit samples for devices and files that take them: plain, or with
// triangular dither and error feedback drawn from the process's generator. The dither keeps its
// memories per channel between calls, so buffers join without a seam.
#include <cstdint>

class Tmt19937;

enum : int32_t { ClippedLeft = 1, ClippedRight = 2 };

// Gain 32767; the result tells which channels clipped.
int32_t ConvertOutputToInt16(const float* Source, int16_t* Dest, int32_t Count);

class TOutputDither {
public:
    explicit TOutputDither(Tmt19937& Random) : FRandom(Random) {}

    // Does nothing while the setting is off.
    void ConvertOutputToInt16Dithered(const float* Source, int16_t* Dest, int32_t Count);

    bool Enabled = false;

private:
    struct TChannelMemory {
        int32_t LastRandom = 0;
        double E1 = 0, E2 = 0;
    };
    Tmt19937& FRandom;
    TChannelMemory FMemory[2];
};
