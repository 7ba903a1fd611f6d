#pragma once
// Vector DSP primitives under their conventional ipps names and signatures: our own code,
// plain loops the compiler vectorises. Lengths are element counts; a length <= 0 does nothing.
#include <cstdint>

using Ipp8u = uint8_t;
using Ipp16s = int16_t;
using Ipp32s = int32_t;
using Ipp32f = float;
using Ipp64f = double;
using IppStatus = int;

constexpr IppStatus ippStsNoErr = 0;
constexpr IppStatus ippStsSizeErr = -6;
constexpr IppStatus ippStsNullPtrErr = -8;

// Memory: Copy needs disjoint blocks, Move allows overlap.
IppStatus ippsCopy_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len);
IppStatus ippsMove_8u(const Ipp8u* pSrc, Ipp8u* pDst, int len);
IppStatus ippsZero_8u(Ipp8u* pDst, int len);
IppStatus ippsSet_8u(Ipp8u val, Ipp8u* pDst, int len);
