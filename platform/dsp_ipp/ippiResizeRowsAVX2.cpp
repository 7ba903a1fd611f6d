// The vertical pass of ippiResizeRows.h eight lanes wide, for processors with AVX2.
#include <immintrin.h>

#include "platform/dsp_ipp/ippiResizeRows.h"

namespace ResizeRows {

namespace {

constexpr int AVX2VerticalShift = WeightBits + InterBits;

// Thirty-two values from Rows[t] + i, t < Taps; Pairs[p] holds taps 2p and 2p + 1's weights
// (w0 w1) in every 32-bit lane.
template <int Taps>
void VerticalThirtyTwo(const int16_t* const* Rows, const int32_t* Pairs, int RuntimeTaps, size_t i, uint8_t* Out)
{
    const int T = Taps ? Taps : RuntimeTaps;
    const __m256i Round = _mm256_set1_epi32(1 << (AVX2VerticalShift - 1));
    __m256i Acc[4] = {Round, Round, Round, Round};
    for (int t = 0; t < T; t += 2) {
        const int16_t* R0 = Rows[t] + i;
        const int16_t* R1 = Rows[t + 1 < T ? t + 1 : t] + i;
        const __m256i W = _mm256_set1_epi32(Pairs[t / 2]);
        for (int k = 0; k < 2; ++k) {
            const __m256i V0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(R0 + 16 * k));
            const __m256i V1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(R1 + 16 * k));
            Acc[2 * k] = _mm256_add_epi32(Acc[2 * k], _mm256_madd_epi16(_mm256_unpacklo_epi16(V0, V1), W));
            Acc[2 * k + 1] = _mm256_add_epi32(Acc[2 * k + 1], _mm256_madd_epi16(_mm256_unpackhi_epi16(V0, V1), W));
        }
    }
    // Unpacking and packing work within 128-bit halves: the packs give values 0-7, 16-23, 8-15,
    // 24-31 and the permute puts them in order. Saturating packs clamp to 0..255 as the scalar
    // form does.
    const __m256i Lo = _mm256_packs_epi32(_mm256_srai_epi32(Acc[0], AVX2VerticalShift), _mm256_srai_epi32(Acc[1], AVX2VerticalShift));
    const __m256i Hi = _mm256_packs_epi32(_mm256_srai_epi32(Acc[2], AVX2VerticalShift), _mm256_srai_epi32(Acc[3], AVX2VerticalShift));
    const __m256i Bytes = _mm256_packus_epi16(Lo, Hi);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + i), _mm256_permute4x64_epi64(Bytes, 0xD8));
}

} // namespace

size_t VerticalAVX2(const int16_t* const* Rows, const int32_t* Pairs, int Taps, size_t From, size_t Count, uint8_t* Out)
{
    size_t i = From;
    if (Taps == 2)
        for (; i + 32 <= Count; i += 32)
            VerticalThirtyTwo<2>(Rows, Pairs, Taps, i, Out);
    else
        for (; i + 32 <= Count; i += 32)
            VerticalThirtyTwo<0>(Rows, Pairs, Taps, i, Out);
    return i;
}

} // namespace ResizeRows
