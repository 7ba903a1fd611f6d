/*
 * Computes the pitch, filter and waveshaper tables for one mixing rate, in a single static object
 * that callers hold by reference. The first access fills it for 44100 Hz; a rebuild overwrites the
 * same memory, so nothing may be reading it then. The rate must be positive, as it is divided by.
 */
#include "engine/mixer/KV720Tables.h"

#include "Units/base/Rounding.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Type 0: a soft-knee curve in decibels that bends above -25 dB at a ratio of 4, its knee
// widening with the threshold, lifted so that full scale stays full scale.
double LevelShape(double X, int32_t Threshold)
{
    constexpr double Bend = -25, Ratio = 4;
    const double Knee = 2 + 4.0 * Threshold;
    const auto Curve = [&](double L) {
        const double Over = L - Bend;
        if (2 * Over < -Knee)
            return L;
        if (2 * Over <= Knee) {
            const double Into = Over + Knee / 2;
            return L + (1 / Ratio - 1) * Into * Into / (2 * Knee);
        }
        return Bend + Over / Ratio;
    };
    // Silence returns early because its logarithm is minus infinity.
    if (X <= 0)
        return 0;
    // Subtracting the curve's value at 0 dB, -18.75, is the lift. At Threshold 0 an input of 0.1
    // (-20 dB) bends to -23.75 and comes out at -5 dB, about 0.56.
    return std::pow(10.0, (Curve(20 * std::log10(X)) - Curve(0)) / 20);
}

// Type 1: a power curve; low thresholds saturate, high ones expand.
double PowerShape(double X, int32_t Threshold) { return std::pow(X, 0.2 * (Threshold + 1)); }

void BuildKV720Shapers(TKV720Tables& T)
{
    constexpr int32_t Half = KV720ShaperSteps / 2;
    for (int32_t Type = 0; Type < KV720ShaperTypeCount; ++Type)
        for (int32_t Threshold = 0; Threshold < KV720ShaperThresholdCount; ++Threshold) {
            int16_t* Curve = T.Shapers[Type][Threshold];
            for (int32_t I = 0; I < KV720ShaperLength; ++I) {
                // The guard entry lies just past full scale; the clamp makes it repeat the last
                // value.
                const double X = std::clamp(double(I - Half) / Half, -1.0, 1.0);
                // Both shapes work on the magnitude and the sign is put back afterwards, so the
                // curves are symmetrical about zero. In the power shape, Threshold 4 is a straight
                // line.
                const double Y = Type == 0 ? LevelShape(std::fabs(X), Threshold) : PowerShape(std::fabs(X), Threshold);
                Curve[I] = int16_t(std::clamp<int64_t>(Round(std::copysign(Y, X) * 32767), -32767, 32767));
            }
        }
}

} // namespace

double KV720FilterFrequency(int32_t Index, int32_t Rate)
{
    // Two steps raise the frequency by 5 percent, from about 83 Hz at index 0. The cap, 20050 Hz
    // at 44100, keeps the top steps below half the rate.
    return std::min(Rate / 2.0 - 2000, 40 * std::pow(1.05, Index / 2.0 + 15));
}

namespace {

void Fill(TKV720Tables& T, int32_t Rate)
{
    T.Rate = Rate;
    T.RateScale = 44100.0 / Rate;
    for (int32_t I = 0; I < KV720PitchStepCount; ++I) {
        const double Step = 4294967296.0 * KV720C0Frequency * std::exp2(I / 1200.0) / Rate;
        // The cap limits a step to just under half a cycle per sample, which high notes could pass
        // at low rates.
        T.PitchSteps[I] = uint32_t(std::min<int64_t>(Round(Step), 0x7FFFFFFF));
    }
    for (int32_t I = 0; I < KV720FilterStepCount; ++I) {
        const double W = 2 * std::numbers::pi * KV720FilterFrequency(I, Rate) / Rate;
        T.FilterSteps[I] = {float(std::sin(W) * 0.25), float(std::cos(W) * 0.25)};
    }
    BuildKV720Shapers(T);
}

} // namespace

TKV720Tables& KV720Tables()
{
    static TKV720Tables T;
    // Runs Fill once, on the first call. Fill is given T directly, since calling KV720Tables from
    // inside this initialisation would re-enter it.
    static const bool Built = (Fill(T, 44100), true);
    (void)Built;
    return T;
}

void RebuildKV720Tables(int32_t Rate)
{
    Fill(KV720Tables(), Rate);
}
