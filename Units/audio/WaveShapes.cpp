/*
 * Reads a sample's magnitude as a position in a 16-bit table, gives the entry the sample's sign
 * and mixes it with the dry signal, so positive and negative input are shaped alike. The rest
 * fills simple curves with plain loops. Nothing is kept between calls.
 */
#include "Units/audio/WaveShapes.h"

#include "Units/base/Rounding.h"

#include <cmath>

void ShapeWaveByTable(const float* Src, float* Dst, int32_t Count, const int16_t* Table, int32_t N, float Dry,
                      float Wet, float Drive)
{
    const float WetScale = Wet * (1.0f / 32768);
    const float IndexMul = Drive * float(N);
    for (int32_t i = 0; i < Count; i++) {
        const float V = Src[i];
        const float Pos = IndexMul * std::fabs(V);
        const int64_t Index = Pos < float(N) ? Round(Pos) : N;  // a NaN reads the last entry
        const float T = float(Table[Index]);
        Dst[i] = Dry * V + WetScale * (std::signbit(V) ? -T : T);
    }
}

void ShapeWaveByTableInterp(const float* Src, float* Dst, int32_t Count, const int16_t* Table, int32_t N, float Dry,
                            float Wet, float Drive)
{
    const float WetScale = Wet * (1.0f / 32768);
    const float IndexMul = Drive * float(N);
    for (int32_t i = 0; i < Count; i++) {
        const float V = Src[i];
        float Pos = IndexMul * std::fabs(V);
        // The comparison is false for a NaN too, which therefore lands on N. At that limit Index
        // is N and Frac 0, but entry N + 1 is still read.
        Pos = Pos < float(N) ? Pos : float(N);
        const int32_t Index = int32_t(Pos);
        const float Frac = Pos - float(Index);
        const float T = Table[Index] + Frac * float(Table[Index + 1] - Table[Index]);
        Dst[i] = Dry * V + WetScale * (std::signbit(V) ? -T : T);
    }
}

float FillDecayCurve(float* Values, int32_t N, float A, float B)
{
    // The running product stays in double to limit accumulated rounding. With A 1, B 0.5 and N 3
    // the values are 0, 0.5 and 0.75, and 0.125 is returned.
    double Factor = A;
    for (int32_t i = 0; i < N; i++) {
        Values[i] = float(1 - Factor);
        Factor *= B;
    }
    return float(Factor);
}

void FillTriangleWave(const float* Phases, float* Dst, int32_t N, float Frequency, float Amplitude)
{
    for (int32_t i = 0; i < N; i++) {
        const float V = Phases[i] * Frequency;
        Dst[i] = std::fabs(2 * (V - std::trunc(V)) - 1) * Amplitude;
    }
}

void FillBellCurve(const float* Src, float* Dst, int32_t N)
{
    for (int32_t i = 0; i < N; i++) {
        const float X = Src[i];
        Dst[i] = (X - 2) * (X - 2) * X * X;
    }
}
