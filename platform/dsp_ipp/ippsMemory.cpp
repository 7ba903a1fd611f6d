/*
 * Copies, moves, fills and ORs arrays of the basic sample types. Byte versions are written out,
 * while wider types go through three templates that the public functions instantiate. Pointers are
 * checked before the length, and a length of zero or less is an error, not a silent no-op, so
 * callers with possibly empty data must expect ippStsSizeErr. Lengths count elements, not bytes.
 */
#include "platform/dsp_ipp/ipps.h"

#include <cstring>

// The ranges must not overlap, as memcpy requires; ippsMove_8u is the one for overlapping data.
IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    std::memcpy(pDst, pSrc, size_t(len));
    return ippStsNoErr;
}

// Correct for overlap in either direction, such as shifting a buffer down by a few bytes in place.
IppStatus ippsMove_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    std::memmove(pDst, pSrc, size_t(len));
    return ippStsNoErr;
}

// Inherits its checks and status codes from ippsSet_8u.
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

namespace {

// Copies raw bytes, so T must be trivially copyable, and the ranges must not overlap.
template <typename T>
IppStatus CopyBlock(const T* pSrc, T* pDst, int len)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    // The product is formed in size_t: 300 million doubles are 2.4 billion bytes, more than an int
    // holds.
    std::memcpy(pDst, pSrc, size_t(len) * sizeof(T));
    return ippStsNoErr;
}

// Same contract as CopyBlock, except that source and destination may overlap.
template <typename T>
IppStatus MoveBlock(const T* pSrc, T* pDst, int len)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    std::memmove(pDst, pSrc, size_t(len) * sizeof(T));
    return ippStsNoErr;
}

// A loop rather than memset, which can only repeat a single byte. Passing val by value means that
// writes to pDst cannot change it midway.
template <typename T>
IppStatus SetBlock(T val, T* __restrict pDst, int len)
{
    if (!pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    for (int i = 0; i < len; i++)
        pDst[i] = val;
    return ippStsNoErr;
}

} // namespace

IppStatus ippsCopy_16s(const Ipp16s* pSrc, Ipp16s* pDst, int len) { return CopyBlock(pSrc, pDst, len); }
IppStatus ippsCopy_32s(const Ipp32s* pSrc, Ipp32s* pDst, int len) { return CopyBlock(pSrc, pDst, len); }
IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return CopyBlock(pSrc, pDst, len); }
IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) { return CopyBlock(pSrc, pDst, len); }
IppStatus ippsCopy_32fc(const Ipp32fc* pSrc, Ipp32fc* pDst, int len) { return CopyBlock(pSrc, pDst, len); }
IppStatus ippsCopy_64fc(const Ipp64fc* pSrc, Ipp64fc* pDst, int len) { return CopyBlock(pSrc, pDst, len); }
IppStatus ippsMove_16s(const Ipp16s* pSrc, Ipp16s* pDst, int len) { return MoveBlock(pSrc, pDst, len); }
IppStatus ippsMove_32s(const Ipp32s* pSrc, Ipp32s* pDst, int len) { return MoveBlock(pSrc, pDst, len); }
IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return MoveBlock(pSrc, pDst, len); }
IppStatus ippsMove_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len) { return MoveBlock(pSrc, pDst, len); }
IppStatus ippsMove_32fc(const Ipp32fc* pSrc, Ipp32fc* pDst, int len) { return MoveBlock(pSrc, pDst, len); }
IppStatus ippsMove_64fc(const Ipp64fc* pSrc, Ipp64fc* pDst, int len) { return MoveBlock(pSrc, pDst, len); }
// The type is named because a bare 0 would deduce T as int and conflict with the Ipp16s pointer.
IppStatus ippsZero_16s(Ipp16s* pDst, int len) { return SetBlock<Ipp16s>(0, pDst, len); }
IppStatus ippsZero_32s(Ipp32s* pDst, int len) { return SetBlock<Ipp32s>(0, pDst, len); }
IppStatus ippsZero_32f(Ipp32f* pDst, int len) { return SetBlock<Ipp32f>(0, pDst, len); }
IppStatus ippsZero_64f(Ipp64f* pDst, int len) { return SetBlock<Ipp64f>(0, pDst, len); }
// Both the real and the imaginary part are cleared.
IppStatus ippsZero_32fc(Ipp32fc* pDst, int len) { return SetBlock<Ipp32fc>({0, 0}, pDst, len); }
IppStatus ippsZero_64fc(Ipp64fc* pDst, int len) { return SetBlock<Ipp64fc>({0, 0}, pDst, len); }
IppStatus ippsSet_16s(Ipp16s val, Ipp16s* pDst, int len) { return SetBlock(val, pDst, len); }
IppStatus ippsSet_32s(Ipp32s val, Ipp32s* pDst, int len) { return SetBlock(val, pDst, len); }
IppStatus ippsSet_32f(Ipp32f val, Ipp32f* pDst, int len) { return SetBlock(val, pDst, len); }
IppStatus ippsSet_64f(Ipp64f val, Ipp64f* pDst, int len) { return SetBlock(val, pDst, len); }
IppStatus ippsSet_64s(Ipp64s val, Ipp64s* pDst, int len) { return SetBlock(val, pDst, len); }

// Sets the bits of val in each element and leaves the others: 0x0F with val 0xF0 becomes 0xFF. A
// val of 0 changes nothing.
IppStatus ippsOrC_32u_I(Ipp32u val, Ipp32u* pSrcDst, int len)
{
    if (!pSrcDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    for (int i = 0; i < len; ++i)
        pSrcDst[i] |= val;
    return ippStsNoErr;
}
IppStatus ippsSet_32fc(Ipp32fc val, Ipp32fc* pDst, int len) { return SetBlock(val, pDst, len); }
IppStatus ippsSet_64fc(Ipp64fc val, Ipp64fc* pDst, int len) { return SetBlock(val, pDst, len); }
