#pragma once
// Logarithmic scalings of levels for displays and the decibel conversion.
#include <cstdint>

// In place: v := ln(1 + v) / ln(1 + Top). Accuracy (11, 21 or 24 bits) is what the caller
// needs; the result here is always single-precision exact. Scratch holds Count values.
void LogScaleBuffer(float* Buffer, float* Scratch, int32_t Count, float Top, int32_t Accuracy);
// (1 + X)^U - 1: for U = ln(1 + v) / ln(1 + X) the inverse of the scaling above.
double PowScale(double U, double X);
// 20 log10 X; minus infinity for X <= 0.
double LinToDB(double X);
