#pragma once
// The frequency-to-position scale of spectrum and filter displays: positions 0..1 run from the
// base frequency to the top one, logarithmic with a linear first octave, blended toward linear
// by the morph, or purely linear.
#include <cstdint>

enum : int32_t {
    HzScale_NoLinearFirstOctave = 1,
    HzScale_Linear = 16,
};

struct THzToOctScale {
    double FirstOctFreq = 0;   // F0
    double FirstOctValue = 0;  // V0, the position where the first octave ends
    double Morph = 0;
    double LnMorph = 0;
    double InvLnMorph = 0;
    double DivExp = 0;
    double DivLn = 0;
    double DivMorph = 0;
    int32_t Mode = 0;          // HzScale_ flags
    double CeilFreq = 0;
    double MaxFreq = 0;
    double DivMaxFreq = 0;

    // A morph whose cube is at most 2^-20 makes the scale linear.
    void Init(double SetBaseFreq, double SetMaxFreq, double SetMorph, int32_t SetMode);
    double ValueToFreq(double Value) const;
    double FreqToValue(double Value) const;
    // In place: P[i] := PostMul x FreqToValue(PreMul x P[i]). The two scratch buffers of Length
    // values are not needed here.
    void FreqToValue_Buffer_32F(float* P, float* TempBuffer1, float* TempBuffer2, int32_t Length, float PreMul,
                                float PostMul) const;
};
