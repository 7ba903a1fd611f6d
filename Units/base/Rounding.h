#pragma once
// The one rounding rule of the program: to the nearest integer, ties to even (the processor's
// default mode, which the floating-point state keeps); Trunc goes toward zero.
#include <cmath>
#include <cstdint>

inline int64_t Round(double X) { return std::llrint(X); }
inline int64_t Trunc(double X) { return static_cast<int64_t>(X); }
