#pragma once
// The one rounding rule of the program: to the nearest integer, ties to even (the processor's
// default mode, which the floating-point state keeps); Trunc goes toward zero.
// Values from files may be NaN, infinite or huge: both saturate at the int64 limits and give 0
// for NaN, so that nothing computed from it starts out as INT64_MIN.
#include <cmath>
#include <cstdint>

// NaN gives 0 and values past the int64 range its limits; the rest go through Convert.
template <class TConvert>
inline int64_t SaturatedInt64(double X, TConvert Convert)
{
    if (std::isnan(X))
        return 0;
    if (X >= 0x1p63)
        return INT64_MAX;
    if (X <= -0x1p63)
        return INT64_MIN;
    return Convert(X);
}
inline int64_t Round(double X)
{
    return SaturatedInt64(X, [](double V) { return int64_t(std::llrint(V)); });
}
inline int64_t Trunc(double X)
{
    return SaturatedInt64(X, [](double V) { return static_cast<int64_t>(V); });
}

// A sum or product worked out in 64 bits, held to the int32 range.
inline int32_t SaturatedInt32(int64_t X)
{
    return int32_t(X > INT32_MAX ? INT32_MAX : X < INT32_MIN ? INT32_MIN : X);
}
// Rounded, held to the int32 range.
inline int32_t RoundInt32(double X) { return SaturatedInt32(Round(X)); }
