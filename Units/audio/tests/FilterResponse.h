#pragma once
// Test helpers for biquads: the analytic response of a coefficient set and the gain measured by
// running a sine through a kernel.
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

#include "testing/RealtimeTrap.h"

namespace vntest {

inline double BiquadMagnitude(double b0, double b1, double b2, double a1, double a2, double W)
{
    const std::complex<double> Z1 = std::polar(1.0, -W), Z2 = Z1 * Z1;
    return std::abs((b0 + b1 * Z1 + b2 * Z2) / (1.0 + a1 * Z1 + a2 * Z2));
}

// Runs a stereo sine of angular frequency W (left amplitude 1, right 0.5) through Kernel in blocks
// of 64 frames on the audio thread, lets it settle, and returns the left gain; RightGain receives the right one.
inline double MeasureStereoGain(const std::function<void(const float*, float*, int32_t)>& Kernel, double W,
                                double* RightGain = nullptr)
{
    const int32_t Settle = 16384, Window = 8192, Total = Settle + Window, Block = 64;
    std::vector<float> In(2 * Total), Out(2 * Total);
    for (int32_t I = 0; I < Total; ++I) {
        In[2 * I] = float(std::cos(W * I));
        In[2 * I + 1] = 0.5f * In[2 * I];
    }
    {
        AudioThreadScope Rt;
        for (int32_t At = 0; At < Total; At += Block)
            Kernel(In.data() + 2 * At, Out.data() + 2 * At, Block);
    }
    // Correlation with the complex exponential gives amplitude without needing whole periods.
    std::complex<double> L = 0, R = 0;
    for (int32_t I = Settle; I < Total; ++I) {
        const std::complex<double> E = std::polar(1.0, -W * I);
        L += double(Out[2 * I]) * E;
        R += double(Out[2 * I + 1]) * E;
    }
    // The image at -W leaks a little into the sum; it averages out over the long window.
    if (RightGain)
        *RightGain = 2.0 * std::abs(R) / Window / 0.5;
    return 2.0 * std::abs(L) / Window;
}

} // namespace vntest
