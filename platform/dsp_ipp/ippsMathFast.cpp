#include "platform/dsp_ipp/ipps.h"

#include <emmintrin.h>

#include <cstring>

namespace {

// Runs Op four values at a time; the tail goes through a padded block, so that a value's result
// never depends on where it stands in the array.
template <typename TOp> IppStatus Map4(const Ipp32f* pSrc, Ipp32f* pDst, int len, TOp Op)
{
    if (!pSrc || !pDst)
        return ippStsNullPtrErr;
    if (len <= 0)
        return ippStsSizeErr;
    int i = 0;
    for (; i + 4 <= len; i += 4)
        _mm_storeu_ps(pDst + i, Op(_mm_loadu_ps(pSrc + i)));
    if (i < len) {
        alignas(16) float Block[4] = {};
        std::memcpy(Block, pSrc + i, sizeof(float) * size_t(len - i));
        _mm_store_ps(Block, Op(_mm_load_ps(Block)));
        std::memcpy(pDst + i, Block, sizeof(float) * size_t(len - i));
    }
    return ippStsNoErr;
}

inline __m128 Select(__m128 Mask, __m128 IfSet, __m128 IfClear)
{
    return _mm_or_ps(_mm_and_ps(Mask, IfSet), _mm_andnot_ps(Mask, IfClear));
}

inline __m128 Sqrt4(__m128 X) { return _mm_sqrt_ps(X); }

// e^x = 2^n e^r with |r| <= ln 2 / 2 and a degree-6 polynomial for e^r; 2^n is applied in two
// halves so that results overflow to infinity and underflow gradually as they should.
inline __m128 Exp4(__m128 X)
{
    const __m128 C = _mm_min_ps(_mm_max_ps(X, _mm_set1_ps(-104.0f)), _mm_set1_ps(89.0f));
    const __m128i n = _mm_cvtps_epi32(_mm_mul_ps(C, _mm_set1_ps(1.44269504088896341f)));
    const __m128 nf = _mm_cvtepi32_ps(n);
    __m128 r = _mm_sub_ps(C, _mm_mul_ps(nf, _mm_set1_ps(0.693359375f)));
    r = _mm_sub_ps(r, _mm_mul_ps(nf, _mm_set1_ps(-2.12194440e-4f)));
    __m128 y = _mm_set1_ps(1.9875691500e-4f);
    for (const float K : {1.3981999507e-3f, 8.3334519073e-3f, 4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f})
        y = _mm_add_ps(_mm_mul_ps(y, r), _mm_set1_ps(K));
    y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(y, r), r), r), _mm_set1_ps(1.0f));
    const __m128i n1 = _mm_srai_epi32(n, 1), n2 = _mm_sub_epi32(n, n1);
    const __m128i Bias = _mm_set1_epi32(127);
    y = _mm_mul_ps(y, _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(n1, Bias), 23)));
    y = _mm_mul_ps(y, _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(n2, Bias), 23)));
    return Select(_mm_cmpunord_ps(X, X), X, y);
}

// Arctangent reduced to |x| <= tan(pi/8) by the identities at pi/4 and pi/2, then an odd
// polynomial; the sign is put back at the end.
inline __m128 Atan4(__m128 X)
{
    const __m128 SignBit = _mm_set1_ps(-0.0f);
    const __m128 Sign = _mm_and_ps(X, SignBit);
    __m128 a = _mm_andnot_ps(SignBit, X);
    const __m128 Big = _mm_cmpgt_ps(a, _mm_set1_ps(2.414213562373095f));
    const __m128 Mid = _mm_andnot_ps(Big, _mm_cmpgt_ps(a, _mm_set1_ps(0.4142135623730950f)));
    const __m128 One = _mm_set1_ps(1.0f);
    const __m128 Offset = Select(Big, _mm_set1_ps(1.57079632679489662f),
                                 _mm_and_ps(Mid, _mm_set1_ps(0.785398163397448310f)));
    const __m128 BigX = _mm_div_ps(_mm_set1_ps(-1.0f), a);
    const __m128 MidX = _mm_div_ps(_mm_sub_ps(a, One), _mm_add_ps(a, One));
    a = Select(Big, BigX, Select(Mid, MidX, a));
    const __m128 z = _mm_mul_ps(a, a);
    __m128 p = _mm_set1_ps(8.05374449538e-2f);
    for (const float K : {-1.38776856032e-1f, 1.99777106478e-1f, -3.33329491539e-1f})
        p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set1_ps(K));
    const __m128 y = _mm_add_ps(Offset, _mm_add_ps(_mm_mul_ps(_mm_mul_ps(p, z), a), a));
    return _mm_or_ps(y, Sign);
}

} // namespace

IppStatus ippsSqrt_32f_A11(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return Map4(pSrc, pDst, len, Sqrt4); }
IppStatus ippsSqrt_32f_A21(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return Map4(pSrc, pDst, len, Sqrt4); }
IppStatus ippsExp_32f_A11(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return Map4(pSrc, pDst, len, Exp4); }
IppStatus ippsAtan_32f_A11(const Ipp32f* pSrc, Ipp32f* pDst, int len) { return Map4(pSrc, pDst, len, Atan4); }
