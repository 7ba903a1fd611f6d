/*
 * Turns interleaved stereo floats into 16-bit samples, either by plain scaling with a report of
 * clipped channels, or with dither and error feedback whose state carries over between calls.
 */
#include "engine/mixer/OutputConversion.h"

#include "Units/audio/SoundProcs.h"
#include "Units/base/mt19937.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float Int16Gain = 32767.0f;
constexpr int32_t DitherRandomRange = 0x7FFFFFFF;  // draws 0..2^31-2
constexpr double DitherRandomScale = 4.656613e-10;  // about 2^-31

} // namespace

int32_t ConvertOutputToInt16(const float* Source, int16_t* Dest, int32_t Count)
{
    float PeakL = 0, PeakR = 0;
    UpdatePeakLR(Source, Count, PeakL, PeakR);
    FloatToInt16Stereo(Source, Dest, Count, Int16Gain);
    return (PeakL > 1.0f ? ClippedLeft : 0) | (PeakR > 1.0f ? ClippedRight : 0);
}

void TOutputDither::ConvertOutputToInt16Dithered(const float* Source, int16_t* Dest, int32_t Count)
{
    if (!Enabled)
        return;
    for (int32_t I = 0; I < 2 * Count; ++I) {
        TChannelMemory& M = FMemory[I & 1];
        const int32_t R = FRandom.Random(DitherRandomRange);
        const double X = double(Source[I]) * Int16Gain + (2 * M.E1 - M.E2) * 0.5;
        // The difference of two successive draws spreads over about -1 to 1 step, densest near 0;
        // the 0.5 makes floor round to nearest.
        const double Y = std::floor(X + 0.5 + double(R - M.LastRandom) * DitherRandomScale);
        M.LastRandom = R;
        M.E2 = M.E1;
        // Taken before the clamp, so clipping never enters the feedback: 40000.3 may leave an
        // error of 0.3, not 7233.3.
        M.E1 = X - Y;
        Dest[I] = int16_t(std::clamp(Y, -32768.0, 32767.0));
    }
}
