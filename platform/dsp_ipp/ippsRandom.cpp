#include "platform/dsp_ipp/ipps.h"

#include <cmath>

namespace {

// One step of a 32-bit linear congruential generator; the high 24 bits give a value in [0, 1).
double NextUnit(unsigned int& Seed)
{
    Seed = Seed * 1664525u + 1013904223u;
    return double(Seed >> 8) * (1.0 / 16777216.0);
}

} // namespace

IppStatus ippsRandUniform_Direct_32f(Ipp32f* pDst, int len, Ipp32f low, Ipp32f high, unsigned int* pSeed)
{
    if (!pDst || !pSeed)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    for (int i = 0; i < len; i++)
        pDst[i] = Ipp32f(low + (double(high) - low) * NextUnit(*pSeed));
    return ippStsNoErr;
}

IppStatus ippsRandGauss_Direct_32f(Ipp32f* pDst, int len, Ipp32f mean, Ipp32f stdev, unsigned int* pSeed)
{
    if (!pDst || !pSeed)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    // Box-Muller: each pair of uniform values gives two independent normal values.
    for (int i = 0; i < len; i += 2) {
        const double Radius = std::sqrt(-2.0 * std::log(1.0 - NextUnit(*pSeed)));
        const double Angle = 2.0 * M_PI * NextUnit(*pSeed);
        pDst[i] = Ipp32f(mean + stdev * Radius * std::cos(Angle));
        if (i + 1 < len)
            pDst[i + 1] = Ipp32f(mean + stdev * Radius * std::sin(Angle));
    }
    return ippStsNoErr;
}
