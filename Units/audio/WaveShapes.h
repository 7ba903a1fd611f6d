#pragma once
// Table waveshapers and small curve generators over caller-owned buffers.
#include <cstdint>

// Dst = Dry x v + Wet x 2^-15 x T(v), T read at index round(Drive x N x |v|) (at most N) with
// the sign of v. Src may be Dst.
void ShapeWaveByTable(const float* Src, float* Dst, int32_t Count, const int16_t* Table, int32_t N, float Dry,
                      float Wet, float Drive);
// The same with the index truncated and the table read linearly between it and the next entry;
// the table holds N + 2 entries.
void ShapeWaveByTableInterp(const float* Src, float* Dst, int32_t Count, const int16_t* Table, int32_t N, float Dry,
                            float Wet, float Drive);

// Values[i] = 1 - A x B^i; returns A x B^N.
float FillDecayCurve(float* Values, int32_t N, float A, float B);
// Dst = |2 frac(Phase x Frequency) - 1| x Amplitude, frac by truncation.
void FillTriangleWave(const float* Phases, float* Dst, int32_t N, float Frequency, float Amplitude);
// Dst = (x - 2)^2 x^2: 0 at 0 and 2, 1 at 1.
void FillBellCurve(const float* Src, float* Dst, int32_t N);
