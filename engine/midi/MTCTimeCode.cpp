/*
 * Converts a song time in seconds into MIDI time code, with fractional frame rates rounded to
 * whole ones before counting.
 */
#include "engine/midi/MTCTimeCode.h"

#include "Units/base/Rounding.h"

#include <array>

namespace {

constexpr std::array<TMTCRate, SyncType_LastMTC> MTCRates{{
    {24.0f, 0 * 32},
    {25.0f, 1 * 32},
    {30.0f, 2 * 32},
    {30.0f, 3 * 32},
    {29.97f, 2 * 32},
    {29.97f, 3 * 32},
}};

float WholeFrameRate(float FrameRate) { return float(Round(double(FrameRate))); }

} // namespace

// Type 1 is entry 0. Type 0 wraps to a huge index, for which at() throws.
TMTCRate MTCRateOf(int32_t SyncType) { return MTCRates.at(size_t(SyncType - 1)); }

int32_t MTCQuarterFrameCount(float Seconds, float FrameRate)
{
    // Kept in a float so that the product is rounded to single precision before it is cut.
    const float Product = Seconds * 4.0f * WholeFrameRate(FrameRate);
    // 1.5 seconds at 29.97 counts as 1.5 * 4 * 30 = 180.
    return int32_t(Trunc(Product));
}

TMTCTimeCode MTCTimeCodeAt(float Seconds, const TMTCRate& Rate)
{
    const int32_t Whole = int32_t(Trunc(Seconds));
    const float Fraction = Seconds - float(Whole);
    TMTCTimeCode Code;
    const float FrameProduct = Fraction * WholeFrameRate(Rate.FrameRate);
    Code.Frames = uint8_t(Trunc(FrameProduct));
    Code.Seconds = uint8_t(Whole % 60);
    Code.Minutes = uint8_t((Whole / 60) % 60);
    // Hour 25 wraps to 1; with rate bits 96 the byte is 97.
    Code.Hours = uint8_t((Whole / 3600) % 24 + Rate.RateBits);
    return Code;
}

uint8_t MTCQuarterFrameData(const TMTCTimeCode& Code, int32_t Index)
{
    const uint32_t Packed = uint32_t(Code.Frames) | uint32_t(Code.Seconds) << 8 | uint32_t(Code.Minutes) << 16 |
                            uint32_t(Code.Hours) << 24;
    // The low nibble goes first: 37 seconds (0x25) gives 0x25 at index 2 and 0x32 at index 3.
    return uint8_t(Index * 16 + ((Packed >> (Index * 4)) & 0xF));
}
