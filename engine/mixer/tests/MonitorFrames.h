#pragma once
// Stereo float frames that number themselves: frame i holds (i mod 2^20, i div 2^20), exact in
// single precision for an hour of audio, so a reader can tell which input frame it sees.
#include <cstdint>

inline void FillNumberedFrames(float* Frames, int64_t First, int32_t Count)
{
    for (int32_t I = 0; I < Count; ++I) {
        const int64_t N = First + I;
        Frames[2 * I] = float(N & 0xFFFFF);
        Frames[2 * I + 1] = float(N >> 20);
    }
}

inline int64_t FrameNumber(const float* Frame)
{
    return (int64_t(Frame[1]) << 20) + int64_t(Frame[0]);
}

// True when Count frames from Frames are consecutive input frames.
inline bool IsContiguousRun(const float* Frames, int32_t Count)
{
    const int64_t First = FrameNumber(Frames);
    for (int32_t I = 1; I < Count; ++I)
        if (FrameNumber(Frames + 2 * I) != First + I)
            return false;
    return true;
}
