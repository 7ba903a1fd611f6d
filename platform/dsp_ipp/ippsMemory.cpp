#include "platform/dsp_ipp/ipps.h"

#include <cstring>

IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    std::memcpy(pDst, pSrc, size_t(len));
    return ippStsNoErr;
}

IppStatus ippsMove_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    std::memmove(pDst, pSrc, size_t(len));
    return ippStsNoErr;
}

IppStatus ippsZero_8u(Ipp8u* pDst, int len) { return ippsSet_8u(0, pDst, len); }

IppStatus ippsSet_8u(Ipp8u val, Ipp8u* pDst, int len)
{
    if (!pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    std::memset(pDst, val, size_t(len));
    return ippStsNoErr;
}
