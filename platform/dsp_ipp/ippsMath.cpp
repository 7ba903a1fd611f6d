/*
 * Element-wise maths through the standard library, one value at a time. Domain errors do not
 * change the status: the logarithm of 0 gives minus infinity and of a negative number NaN, still
 * with ippStsNoErr.
 */
#include "platform/dsp_ipp/ipps.h"

#include <cmath>

namespace {

// Element i is read before it is written and not read again, so pDst may equal pSrc, as
// ippsExp_32f_I needs.
template <typename T, typename TOp>
IppStatus MapMath1(const T* pSrc, T* pDst, int len, TOp Op)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    for (int i = 0; i < len; i++)
        pDst[i] = Op(pSrc[i]);
    return ippStsNoErr;
}

IppStatus LnFull(const Ipp32f* pSrc, Ipp32f* pDst, int len)
{
    return MapMath1(pSrc, pDst, len, [](float A) { return std::log(A); });
}

} // namespace

// The three names share one implementation and give identical results.
IppStatus ippsLn_32f_A11(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return LnFull(pSrc, pDst, len); }
IppStatus ippsLn_32f_A21(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return LnFull(pSrc, pDst, len); }
IppStatus ippsLn_32f_A24(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return LnFull(pSrc, pDst, len); }

IppStatus ippsExp_32f_I(Ipp32f* pSrcDst, int len)
{
    return MapMath1(pSrcDst, pSrcDst, len, [](float A) { return std::exp(A); });
}

IppStatus ippsSin_64f_A50(const Ipp64f* pSrc, Ipp64f* pDst, int len)
{
    return MapMath1(pSrc, pDst, len, [](double A) { return std::sin(A); });
}

IppStatus ippsAtan2_32f_A21(const Ipp32f* pSrc1, const Ipp32f* pSrc2, Ipp32f* pDst, int len)
{
    if (!pSrc1 || !pSrc2 || !pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    // pSrc1 is y and pSrc2 is x: (1, -1) gives 3 pi / 4, about 2.356.
    for (int i = 0; i < len; i++)
        pDst[i] = std::atan2(pSrc1[i], pSrc2[i]);
    return ippStsNoErr;
}
