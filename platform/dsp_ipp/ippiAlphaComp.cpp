/*
 * Blends two 8-bit images, each with one constant opacity, into a third. The blend mode and the
 * two opacities become a pair of integer weights once per call, and each destination byte is then
 * the rounded sum of its two weighted source bytes, a fourth channel being treated like the
 * others. A row takes a 16-bit SSE2 path when its weights and its memory layout allow it, and a
 * scalar loop otherwise; both give the same bytes. The exported functions differ only in the
 * channel count.
 */
#include <emmintrin.h>

#include <algorithm>

#include "platform/dsp_ipp/ippi.h"

namespace {

// The weights of the two pixels in units of 1 / 65025.
void Weights(IppiAlphaType Type, int a1, int a2, int& WA, int& WB)
{
    const int Full = 255 * 255;
    switch (Type) {
    case ippAlphaOver: WA = a1 * 255, WB = a2 * (255 - a1); break;
    case ippAlphaIn: WA = a1 * a2, WB = 0; break;
    case ippAlphaOut: WA = a1 * (255 - a2), WB = 0; break;
    case ippAlphaATop: WA = a1 * a2, WB = a2 * (255 - a1); break;
    case ippAlphaXor: WA = a1 * (255 - a2), WB = a2 * (255 - a1); break;
    // The sum of the weights can reach twice 65025 here, so the caller must clamp the blended
    // value.
    case ippAlphaPlus: WA = a1 * 255, WB = a2 * 255; break;
    case ippAlphaOverPremul: WA = Full, WB = 255 * (255 - a1); break;
    case ippAlphaInPremul: WA = 255 * a2, WB = 0; break;
    case ippAlphaOutPremul: WA = 255 * (255 - a2), WB = 0; break;
    case ippAlphaATopPremul: WA = 255 * a2, WB = 255 * (255 - a1); break;
    case ippAlphaXorPremul: WA = 255 * (255 - a2), WB = 255 * (255 - a1); break;
    // Types without a case, ippAlphaPlusPremul among them, add both pixels at full weight.
    default: WA = Full, WB = Full; break;
    }
}

// Weights that are whole multiples of 255 and sum to at most 255 x 255 (a constant opacity over
// an opaque second image, the usual cross-fade): with y = A wa + B wb, (255 y + 32512) / 65025 is
// exactly (y + 127) / 255, which 16-bit lanes hold.
void AlphaComp255(const Ipp8u* A, const Ipp8u* B, Ipp8u* D, int Count, int wa, int wb)
{
    const __m128i Wa = _mm_set1_epi16(int16_t(wa)), Wb = _mm_set1_epi16(int16_t(wb));
    const __m128i Round = _mm_set1_epi16(127), One = _mm_set1_epi16(1), Zero = _mm_setzero_si128();
    // v / 255 as (v + 1 + v / 256) / 256, exact below 65535.
    const auto Mix = [&](__m128i X, __m128i Y) {
        // With wa + wb at most 255 a lane holds at most 255 x 255 + 127 = 65152, so nothing wraps,
        // provided the lanes are read as unsigned. Hence the logical shifts below: 65152 gives
        // (65152 + 1 + 254) >> 8 = 255.
        const __m128i V = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(X, Wa), _mm_mullo_epi16(Y, Wb)), Round);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(V, One), _mm_srli_epi16(V, 8)), 8);
    };
    int i = 0;
    for (; i + 16 <= Count; i += 16) {
        const __m128i X = _mm_loadu_si128(reinterpret_cast<const __m128i*>(A + i));
        const __m128i Y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(B + i));
        const __m128i Lo = Mix(_mm_unpacklo_epi8(X, Zero), _mm_unpacklo_epi8(Y, Zero));
        const __m128i Hi = Mix(_mm_unpackhi_epi8(X, Zero), _mm_unpackhi_epi8(Y, Zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(D + i), _mm_packus_epi16(Lo, Hi));
    }
    // The tail uses the same formula, so no seam shows where the vectors end.
    for (; i < Count; ++i) {
        const unsigned V = A[i] * wa + B[i] * wb + 127;
        D[i] = Ipp8u((V + 1 + (V >> 8)) >> 8);
    }
}

// A row read while it is written, other than in place, must go byte by byte.
bool Overlaps(const Ipp8u* Src, const Ipp8u* Dst, int Count)
{
    // Equal pointers pass as not overlapping, since each block of 16 is loaded before it is stored
    // to the same place.
    return Src != Dst && Src < Dst + Count && Dst < Src + Count;
}

IppStatus AlphaCompC(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step, Ipp8u alpha2,
                     Ipp8u* pDst, int dstStep, IppiSize roi, IppiAlphaType Type, int Channels)
{
    if (!pSrc1 || !pSrc2 || !pDst)
        return ippStsNullPtrErr;
    if (roi.width <= 0 || roi.height <= 0)
        return ippStsSizeErr;
    if (Type < ippAlphaOver || Type > ippAlphaPlusPremul)
        return ippStsAlphaTypeErr;
    int WA, WB;
    Weights(Type, alpha1, alpha2, WA, WB);
    const int Count = roi.width * Channels;
    // Over with opacities 128 and 255 gives 128 x 255 and 127 x 255 and qualifies; In with 128 and
    // 128 gives 16384, no multiple of 255, and does not.
    const bool Whole255 = WA % 255 == 0 && WB % 255 == 0 && WA + WB <= 255 * 255;
    for (int y = 0; y < roi.height; ++y) {
        const Ipp8u* A = pSrc1 + intptr_t(y) * src1Step;
        const Ipp8u* B = pSrc2 + intptr_t(y) * src2Step;
        Ipp8u* D = pDst + intptr_t(y) * dstStep;
        // Only the same row of source and destination is compared: rows are finished one after
        // another on either path.
        if (Whole255 && !Overlaps(A, D, Count) && !Overlaps(B, D, Count)) {
            AlphaComp255(A, B, D, Count, WA / 255, WB / 255);
            continue;
        }
        // 32512 is half of 65025 rounded down, so the division rounds to nearest. The largest sum,
        // about 33 million, fits an int.
        for (int i = 0; i < Count; ++i)
            D[i] = Ipp8u(std::min(255, (A[i] * WA + B[i] * WB + 32512) / 65025));
    }
    return ippStsNoErr;
}

} // namespace

IppStatus ippiAlphaCompC_8u_C3R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step,
                                Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType)
{
    return AlphaCompC(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize, alphaType, 3);
}

IppStatus ippiAlphaCompC_8u_C4R(const Ipp8u* pSrc1, int src1Step, Ipp8u alpha1, const Ipp8u* pSrc2, int src2Step,
                                Ipp8u alpha2, Ipp8u* pDst, int dstStep, IppiSize roiSize, IppiAlphaType alphaType)
{
    return AlphaCompC(pSrc1, src1Step, alpha1, pSrc2, src2Step, alpha2, pDst, dstStep, roiSize, alphaType, 4);
}
