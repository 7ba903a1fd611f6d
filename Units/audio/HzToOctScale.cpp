/*
 * Turns frequencies into axis positions and back with constants that Init works out beforehand, so
 * Init has to run before either conversion. ValueToFreq and FreqToValue branch on the same Mode
 * flags and undo each other over the axis range. The buffer version applies FreqToValue to one
 * value after another.
 */
#include "Units/audio/HzToOctScale.h"

#include <algorithm>
#include <cmath>

void THzToOctScale::Init(double SetBaseFreq, double SetMaxFreq, double SetMorph, int32_t SetMode)
{
    double G = SetMorph * SetMorph * SetMorph;
    Mode = SetMode | (G <= 1.0 / 1048576 ? HzScale_Linear : 0);
    const double F0 = SetBaseFreq, FMax = SetMaxFreq;
    FirstOctFreq = F0;
    MaxFreq = FMax;
    DivMaxFreq = 1 / FMax;
    CeilFreq = FMax;
    FirstOctValue = 0;
    if (Mode & HzScale_Linear) {
        DivLn = 1 / (FMax - F0);
        return;
    }
    // With F0 = 20, FMax = 20480 and a morph of 1 this is ln 2 / ln 2048 = 1/11, one of eleven
    // equal octaves; smaller morphs pull it toward the linear F0 / FMax.
    if (!(Mode & HzScale_NoLinearFirstOctave))
        FirstOctValue = std::log(2.0) / std::log(2 * FMax / F0) * G + (F0 / FMax) * (1 - G);
    G = G * FMax / F0;
    Morph = G;
    LnMorph = std::log(G + 1);
    InvLnMorph = 1 / LnMorph;
    DivExp = LnMorph / (1 - FirstOctValue);
    DivLn = G / (FMax - F0);
    DivMorph = 1 / G;
}

double THzToOctScale::ValueToFreq(double Value) const
{
    const double F0 = FirstOctFreq;
    const bool NoFirstOctave = Mode & HzScale_NoLinearFirstOctave;
    if (Mode & HzScale_Linear)
        return NoFirstOctave ? Value * (MaxFreq - F0) + F0 : Value * MaxFreq;
    if (!NoFirstOctave) {
        if (Value < FirstOctValue)
            return Value * F0 / FirstOctValue;
        Value -= FirstOctValue;
    }
    // At the top position the exponent is LnMorph, so the bracket equals Morph and the result is
    // MaxFreq.
    return (std::exp(Value * DivExp) - 1) * (MaxFreq - F0) * DivMorph + F0;
}

double THzToOctScale::FreqToValue(double Value) const
{
    const double F0 = FirstOctFreq;
    const bool NoFirstOctave = Mode & HzScale_NoLinearFirstOctave;
    if (Mode & HzScale_Linear)
        return NoFirstOctave ? (Value - F0) * DivLn : Value * DivMaxFreq;
    // The clamp holds frequencies below F0 at position 0 and keeps the logarithm's argument at 1
    // or more.
    if (NoFirstOctave)
        return std::log(std::max((Value - F0) * DivLn, 0.0) + 1) * InvLnMorph;
    if (Value < F0)
        return Value * FirstOctValue / F0;
    return FirstOctValue + std::log((Value - F0) * DivLn + 1) * InvLnMorph * (1 - FirstOctValue);
}

void THzToOctScale::FreqToValue_Buffer_32F(float* P, float*, float*, int32_t Length, float PreMul,
                                           float PostMul) const
{
    // Display-rate work: per value in double precision, more accurate than the vector log.
    for (int32_t i = 0; i < Length; i++)
        P[i] = float(PostMul * FreqToValue(double(PreMul) * P[i]));
}
