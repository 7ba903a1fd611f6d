#pragma once
// Floats that become pixel coordinates or counts: rounded (to nearest, ties to even) or
// truncated, limited to a range in which no later coordinate arithmetic overflows; NaN gives 0.
#include <cstdint>

#include "Units/base/Rounding.h"

inline constexpr double PixelCoordLimit = 1073741824.0; // 2^30

inline double LimitPixelCoord(double v)
{
    if (!(v == v))
        return 0;
    return v < -PixelCoordLimit ? -PixelCoordLimit : v > PixelCoordLimit ? PixelCoordLimit : v;
}

inline int32_t RoundToPixel(double v) { return int32_t(Round(LimitPixelCoord(v))); }
inline int32_t TruncToPixel(double v) { return int32_t(Trunc(LimitPixelCoord(v))); }
