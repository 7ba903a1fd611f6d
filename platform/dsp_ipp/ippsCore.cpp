/*
 * Turns flush-to-zero and denormals-are-zero on or off in MXCSR, for the calling thread only,
 * leaving the register's other bits as they were.
 */
#include "platform/dsp_ipp/ipps.h"

#include <xmmintrin.h>

namespace {
constexpr unsigned FlushToZeroBit = 0x8000;
constexpr unsigned DenormalsAreZeroBit = 0x40;
} // namespace

IppStatus ippSetFlushToZero(int value, unsigned int* pUMask)
{
    const unsigned Csr = _mm_getcsr();
    // Optional output: the flag before this call, as 0 or 0x8000.
    if (pUMask)
        *pUMask = Csr & FlushToZeroBit;
    _mm_setcsr(value ? Csr | FlushToZeroBit : Csr & ~FlushToZeroBit);
    return ippStsNoErr;
}

IppStatus ippSetDenormAreZeros(int value)
{
    const unsigned Csr = _mm_getcsr();
    _mm_setcsr(value ? Csr | DenormalsAreZeroBit : Csr & ~DenormalsAreZeroBit);
    return ippStsNoErr;
}
