/*
 * Converts interleaved stereo float frames to the integer layouts of audio files.
 * ConvertRecordedFrames picks the converter by format.
 */
#include "engine/mixer/FXRecordFormats.h"

#include "Units/audio/SoundProcs.h"

#include <algorithm>
#include <cmath>

namespace {

// S x Scale rounded to nearest and limited to -Max - 1 .. Max, in double so that 2^31 - 1 is
// exact.
int32_t SaturatedSample(float S, double Scale, double Max)
{
    // Clamping comes before the cast, as a double outside the int32_t range has no defined
    // conversion.
    return int32_t(std::clamp(std::nearbyint(double(S) * Scale), -Max - 1, Max));
}

} // namespace

void FloatToInt24Packed(const float* Src, uint8_t* Dst, int32_t Frames)
{
    for (int32_t I = 0; I < Frames * 2; ++I) {
        const int32_t C = SaturatedSample(Src[I], 8388608.0, 8388607.0);
        // Low byte first: 0.5 becomes 4194304 (0x400000), stored as 00 00 40, and 1.0 is limited
        // to 8388607.
        Dst[I * 3] = uint8_t(C);
        Dst[I * 3 + 1] = uint8_t(C >> 8);
        Dst[I * 3 + 2] = uint8_t(C >> 16);
    }
}

void FloatToInt32Full(const float* Src, int32_t* Dst, int32_t Frames)
{
    for (int32_t I = 0; I < Frames * 2; ++I)
        Dst[I] = SaturatedSample(Src[I], 2147483647.0, 2147483647.0);
}

const void* ConvertRecordedFrames(int32_t Format, const float* Src, int32_t Frames, void* Temp)
{
    switch (Format) {
    case RecordFormatInt16:
        FloatToInt16Stereo(Src, static_cast<int16_t*>(Temp), Frames, 32767);
        return Temp;
    case RecordFormatInt24:
        FloatToInt24Packed(Src, static_cast<uint8_t*>(Temp), Frames);
        return Temp;
    case RecordFormatInt32:
        FloatToInt32Full(Src, static_cast<int32_t*>(Temp), Frames);
        return Temp;
    default:
        // Temp stays untouched here, so callers must use the returned pointer and keep Src alive.
        return Src;
    }
}
