#pragma once
// A channel's mix settings as the knobs store them, the float levels the voices read, the
// tracking rows, the level curve and the time-knob conversion.
#include "Units/host/BrivoPlugIntf.h"  // TLevelParams, as plugins get them

#include <cmath>
#include <cstdint>

struct TIntLevels {
    int32_t Pan, Vol, Pitch, FCut, FRes;
};

inline constexpr TIntLevels DefaultChannelLevels{6400, 10000, 0, 256, 0};
inline constexpr TIntLevels DefaultOffsetLevels{0, 12800, 0, 0, 0};

// One tracking row: velocity (row 0) or key (row 1). Eight 32-bit slots as stored.
struct TTrackRow {
    int32_t Middle;      // middle velocity 0..128, or middle key
    int32_t Amounts[3];  // pan, mod X, mod Y
    float MiddleOffset;  // derived
    float Factors[3];    // derived
};
static_assert(sizeof(TTrackRow) == 32);

enum : int32_t { VelocityTrackRow = 0, KeyTrackRow = 1 };
inline constexpr int32_t DefaultVelocityMiddle = 100;
inline constexpr int32_t DefaultKeyMiddle = 60;

// Volumes of knobs, velocities, tracks and sends: (11^x - 1) / 10, with 1.0 giving exactly 1.
inline float LevelCurve(float X)
{
    if (X == 1.0f)
        return 1.0f;
    return (std::pow(11.0f, X) - 1.0f) / 10.0f;
}

inline constexpr int32_t MaxArpTimeKnob = 1446;  // four steps

