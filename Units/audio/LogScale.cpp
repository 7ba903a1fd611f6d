/*
 * Maps levels to and from a logarithmic scale and to decibels.
 */
#include "Units/audio/LogScale.h"

#include <cmath>

void LogScaleBuffer(float* Buffer, float*, int32_t Count, float Top, int32_t)
{
    // This one factor makes v = Top come out as 1, while 0 stays 0.
    const double Div = 1 / std::log1p(double(Top));
    for (int32_t i = 0; i < Count; i++)
        Buffer[i] = float(std::log1p(double(Buffer[i])) * Div);
}

double PowScale(double U, double X) { return std::pow(1 + X, U) - 1; }

double LinToDB(double X) { return X <= 0 ? -INFINITY : 20 * std::log10(X); }
