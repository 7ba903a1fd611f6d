/*
 * Works on vectors of floats, doubles and some integers: arithmetic with a second vector or a
 * constant, limiting, ramps, reversal, rounding, sums and extremes. Most entry points hand a small
 * lambda to a shared loop template, which tests the arguments and then runs over the elements;
 * loops of another shape repeat the same tests themselves. Pointers are tested before the length,
 * so a null pointer with a zero length reports the null pointer, and on an error no output is
 * written. No state is kept between calls.
 */
#include "platform/dsp_ipp/ipps.h"

#include <cmath>
#include <utility>

namespace {

// Success is 0 and the error code is not, so callers can write "if (IppStatus S = Check(len))
// return S;" and enter the branch only on an error.
inline IppStatus Check(int len) { return len > 0 ? ippStsNoErr : ippStsSizeErr; }

// The lowest and the highest value.
template <typename T>
IppStatus MinMax(const T* pSrc, int len, T* pMin, T* pMax)
{
    if (!pSrc || !pMin || !pMax)
        return ippStsNullPtrErr;
    if (IppStatus S = Check(len))
        return S;
    // Seeding from the first element needs len >= 1, which the check above ensures. Results then
    // come from the data itself: a vector of only negative values gives a negative maximum, which
    // a start at 0 would not.
    T Lo = pSrc[0], Hi = pSrc[0];
    for (int i = 1; i < len; i++) {
        // A NaN fails both comparisons, so one after the first element is passed over, while one
        // in pSrc[0] stays as both results.
        Lo = pSrc[i] < Lo ? pSrc[i] : Lo;
        Hi = pSrc[i] > Hi ? pSrc[i] : Hi;
    }
    *pMin = Lo;
    *pMax = Hi;
    return ippStsNoErr;
}

// Element-wise loops; Op sees the inputs of one index. In-place forms pass the same pointer as
// source and destination, which is safe as every index is read before it is written.
template <typename T, typename TOp>
IppStatus Map1(const T* pSrc, T* pDst, int len, TOp Op)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (IppStatus S = Check(len))
        return S;
    for (int i = 0; i < len; i++)
        pDst[i] = Op(pSrc[i]);
    return ippStsNoErr;
}

// pDst may equal either source, since both inputs of an index are read before that index is
// written. A destination shifted against a source would overwrite values still to be read.
template <typename T, typename TOp>
IppStatus Map2(const T* pSrc1, const T* pSrc2, T* pDst, int len, TOp Op)
{
    if (!pSrc1 || !pSrc2 || !pDst)
        return ippStsNullPtrErr;
    if (IppStatus S = Check(len))
        return S;
    for (int i = 0; i < len; i++)
        pDst[i] = Op(pSrc1[i], pSrc2[i]);
    return ippStsNoErr;
}

// Op returns nothing here: it gathers its result in a variable the caller captured by reference,
// visiting elements in ascending order. On an error Op is never run, so the caller must test the
// status before using that variable.
template <typename T, typename TOp>
IppStatus Reduce(const T* pSrc, int len, TOp Op)
{
    if (!pSrc)
        return ippStsNullPtrErr;
    if (IppStatus S = Check(len))
        return S;
    for (int i = 0; i < len; i++)
        Op(pSrc[i]);
    return ippStsNoErr;
}

} // namespace

IppStatus ippsAdd_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    return Map2(pSrc1, pSrc2, pDst, len, [](float A, float B) { return A + B; });
}
IppStatus ippsAdd_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) { return ippsAdd_32f(pSrc, pSrcDst, pSrcDst, len); }
IppStatus ippsSub_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    // The operands are reversed on purpose: with 3 in pSrc1 and 10 in pSrc2 the result is 7. The
    // in-place form relies on this, passing its buffer second so that pSrc is taken away from it.
    return Map2(pSrc1, pSrc2, pDst, len, [](float A, float B) { return B - A; });
}
IppStatus ippsSub_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) { return ippsSub_32f(pSrc, pSrcDst, pSrcDst, len); }
IppStatus ippsMul_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    return Map2(pSrc1, pSrc2, pDst, len, [](float A, float B) { return A * B; });
}
IppStatus ippsMul_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len) { return ippsMul_32f(pSrc, pSrcDst, pSrcDst, len); }

IppStatus ippsAddC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len)
{
    return Map1(pSrc, pDst, len, [val](float A) { return A + val; });
}
IppStatus ippsAddC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) { return ippsAddC_32f(pSrcDst, val, pSrcDst, len); }
IppStatus ippsSubC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len)
{
    return Map1(pSrc, pDst, len, [val](float A) { return A - val; });
}
IppStatus ippsSubC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) { return ippsSubC_32f(pSrcDst, val, pSrcDst, len); }
IppStatus ippsSubCRev_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len)
{
    return Map1(pSrc, pDst, len, [val](float A) { return val - A; });
}
IppStatus ippsSubCRev_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) { return ippsSubCRev_32f(pSrcDst, val, pSrcDst, len); }
IppStatus ippsMulC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pDst, int len)
{
    return Map1(pSrc, pDst, len, [val](float A) { return A * val; });
}
IppStatus ippsMulC_32f_I(Ipp32f val, Ipp32f* pSrcDst, int len) { return ippsMulC_32f(pSrcDst, val, pSrcDst, len); }

IppStatus ippsAdd_64f_I(const Ipp64f* pSrc, Ipp64f* pSrcDst, int len)
{
    return Map2(pSrc, pSrcDst, pSrcDst, len, [](double A, double B) { return A + B; });
}
IppStatus ippsMul_64f_I(const Ipp64f* pSrc, Ipp64f* pSrcDst, int len)
{
    return Map2(pSrc, pSrcDst, pSrcDst, len, [](double A, double B) { return A * B; });
}
IppStatus ippsAddC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len)
{
    return Map1(pSrcDst, pSrcDst, len, [val](double A) { return A + val; });
}
IppStatus ippsMulC_64f_I(Ipp64f val, Ipp64f* pSrcDst, int len)
{
    return Map1(pSrcDst, pSrcDst, len, [val](double A) { return A * val; });
}

IppStatus ippsAddProduct_32f(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pSrcDst, int len)
{
    if (!pSrc1 || !pSrc2 || !pSrcDst)
        return ippStsNullPtrErr;
    if (IppStatus S = Check(len))
        return S;
    // Needs three inputs per index, the old pSrcDst value among them, one more than Map2 passes to
    // its Op.
    for (int i = 0; i < len; i++)
        pSrcDst[i] += pSrc1[i] * pSrc2[i];
    return ippStsNoErr;
}

IppStatus ippsAddProductC_32f(const Ipp32f* pSrc, Ipp32f val, Ipp32f* pSrcDst, int len)
{
    // The destination doubles as the second input, so D is the running value: D = 1, A = 2 and val
    // = 3 store 7.
    return Map2(pSrc, pSrcDst, pSrcDst, len, [val](float A, float D) { return D + A * val; });
}

IppStatus ippsSqr_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    return Map1(pSrc, pDst, len, [](float A) { return A * A; });
}
IppStatus ippsSqr_32f_I(Ipp32f* pSrcDst, int len) { return ippsSqr_32f(pSrcDst, pSrcDst, len); }
IppStatus ippsSqrt_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    // A negative input gives NaN, with no error status.
    return Map1(pSrc, pDst, len, [](float A) { return std::sqrt(A); });
}
IppStatus ippsSqrt_32f_I(Ipp32f* pSrcDst, int len) { return ippsSqrt_32f(pSrcDst, pSrcDst, len); }
IppStatus ippsAbs_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    return Map1(pSrc, pDst, len, [](float A) { return std::fabs(A); });
}
IppStatus ippsAbs_32f_I(Ipp32f* pSrcDst, int len) { return ippsAbs_32f(pSrcDst, pSrcDst, len); }

IppStatus ippsThreshold_LT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level)
{
    // The comparison is false for NaN, so a NaN passes through unchanged instead of becoming the
    // level; the other threshold forms on floating-point data behave alike.
    return Map1(pSrcDst, pSrcDst, len, [level](float A) { return A < level ? level : A; });
}
IppStatus ippsThreshold_GT_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len, Ipp32f level)
{
    return Map1(pSrc, pDst, len, [level](float A) { return A > level ? level : A; });
}
IppStatus ippsThreshold_GT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level)
{
    return ippsThreshold_GT_32f(pSrcDst, pSrcDst, len, level);
}
IppStatus ippsThreshold_GT_32s_I(Ipp32s* pSrcDst, int len, Ipp32s level)
{
    return Map1(pSrcDst, pSrcDst, len, [level](Ipp32s A) { return A > level ? level : A; });
}
IppStatus ippsThreshold_LT_64f_I(Ipp64f* pSrcDst, int len, Ipp64f level)
{
    return Map1(pSrcDst, pSrcDst, len, [level](double A) { return A < level ? level : A; });
}

IppStatus ippsVectorSlope_32f(Ipp32f* pDst, int len, Ipp64f offset, Ipp64f slope)
{
    if (!pDst)
        return ippStsNullPtrErr;
    if (IppStatus S = Check(len))
        return S;
    // Computing from i rather than adding slope repeatedly keeps rounding errors from building up
    // along the ramp. The sum is narrowed to float only when stored: offset 1 and slope 0.5 give
    // 2.5 at i = 3.
    for (int i = 0; i < len; i++)
        pDst[i] = Ipp32f(offset + slope * i);
    return ippStsNoErr;
}

IppStatus ippsVectorSlope_64f(Ipp64f* pDst, int len, Ipp64f offset, Ipp64f slope)
{
    if (!pDst)
        return ippStsNullPtrErr;
    if (IppStatus S = Check(len))
        return S;
    for (int i = 0; i < len; i++)
        pDst[i] = offset + slope * i;
    return ippStsNoErr;
}

IppStatus ippsFlip_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    // Copying backwards within one buffer would read values already replaced: with len = 4, index
    // 2 would take index 1 after it was overwritten. Only identical pointers are caught here, so
    // partly overlapping buffers must not be passed. Two null pointers also go this way and are
    // rejected there.
    if (pSrc == pDst)
        return ippsFlip_32f_I(pDst, len);
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (IppStatus S = Check(len))
        return S;
    for (int i = 0; i < len; i++)
        pDst[i] = pSrc[len - 1 - i];
    return ippStsNoErr;
}

IppStatus ippsFlip_32f_I(Ipp32f* pSrcDst, int len)
{
    if (!pSrcDst)
        return ippStsNullPtrErr;
    if (IppStatus S = Check(len))
        return S;
    // Stops when the indices meet or cross: len = 5 swaps 0 with 4 and 1 with 3 and leaves the
    // middle element alone.
    for (int i = 0, j = len - 1; i < j; i++, j--)
        std::swap(pSrcDst[i], pSrcDst[j]);
    return ippStsNoErr;
}

IppStatus ippsRound_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    // nearbyint follows the current rounding mode; in the default one 2.5 becomes 2 and 3.5
    // becomes 4. std::round would instead take ties away from zero.
    return Map1(pSrc, pDst, len, [](float A) { return std::nearbyint(A); });
}

IppStatus ippsSum_32f(const Ipp32f* pSrc, int len, Ipp32f* pSum, IppHintAlgorithm)
{
    // Reduce sees only pSrc, so the result pointer has to be tested here.
    if (!pSum)
        return ippStsNullPtrErr;
    // A float total would drop small terms: 16777216 + 1 stays 16777216 in single precision, but
    // is exact in double.
    double Sum = 0;
    const IppStatus S = Reduce(pSrc, len, [&Sum](float A) { Sum += A; });
    if (S == ippStsNoErr)
        *pSum = Ipp32f(Sum);
    return S;
}

IppStatus ippsSum_64f(const Ipp64f* pSrc, int len, Ipp64f* pSum)
{
    if (!pSum)
        return ippStsNullPtrErr;
    double Sum = 0;
    const IppStatus S = Reduce(pSrc, len, [&Sum](double A) { Sum += A; });
    if (S == ippStsNoErr)
        *pSum = Sum;
    return S;
}

IppStatus ippsMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMax)
{
    // Only a place for the unwanted extreme, as MinMax rejects null result pointers; a null pMax
    // is still reported there.
    Ipp32f Min;
    return ippsMinMax_32f(pSrc, len, &Min, pMax);
}

IppStatus ippsMin_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin)
{
    Ipp32f Max;
    return ippsMinMax_32f(pSrc, len, pMin, &Max);
}

IppStatus ippsMinMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin, Ipp32f* pMax)
{
    return MinMax(pSrc, len, pMin, pMax);
}

IppStatus ippsMinMax_16s(const Ipp16s* pSrc, int len, Ipp16s* pMin, Ipp16s* pMax)
{
    return MinMax(pSrc, len, pMin, pMax);
}
