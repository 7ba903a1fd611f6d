// The row passes of ippiResizeRows.h two pixels or eight lanes at once, for processors with AVX2.
#include <cstring>
#include <immintrin.h>

#include "platform/dsp_ipp/ippiResizeRows.h"

namespace ResizeRows {

namespace {

constexpr int AVX2VerticalShift = WeightBits + InterBits, AVX2HorizontalShift = WeightBits - InterBits;

// Whether the pixel's Taps taps read neighbouring pixels.
bool TapsAreNeighbours(const int32_t* I, int Taps)
{
    for (int t = 1; t < Taps; ++t)
        if (I[t] != I[0] + t)
            return false;
    return true;
}

// The 12 bytes from p in lanes 0 to 2 and a zero lane 3: nothing past them is read.
__m128i LoadTwelveBytes(const void* p)
{
    int32_t Third;
    std::memcpy(&Third, static_cast<const uint8_t*>(p) + 8, 4);
    return _mm_insert_epi32(_mm_loadl_epi64(static_cast<const __m128i*>(p)), Third, 2);
}

// The four pixels from p, or three and a zero pixel.
template <int Taps>
__m128i NeighbourPixels(const uint8_t* p)
{
    if (Taps == 4)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return LoadTwelveBytes(p);
}

// The weights of two pixels as 16-bit pairs (w0 w1) (w2 w3) (w'0 w'1) (w'2 w'3) in 32-bit
// lanes 0 to 3, w3 and w'3 0 for three taps.
template <int Taps>
__m128i WeightPairs(const int16_t* W)
{
    if (Taps == 4)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(W));
    return _mm_shuffle_epi8(LoadTwelveBytes(W), _mm_setr_epi8(0, 1, 2, 3, 4, 5, -1, -1, 6, 7, 8, 9, 10, 11, -1, -1));
}

template <int Taps>
int HorizontalNeighbourPairs(const uint8_t* Row, const int32_t* Index, const int16_t* Weight, int From, int Count,
                             int16_t* Out)
{
    // Bytes of taps 0 and 1 (then 2 and 3) interleaved by channel and widened to 16 bits.
    const __m256i FirstTaps = _mm256_setr_epi8(0, -1, 4, -1, 1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1, 0, -1, 4, -1,
                                               1, -1, 5, -1, 2, -1, 6, -1, 3, -1, 7, -1);
    const __m256i LastTaps = _mm256_add_epi8(FirstTaps, _mm256_set1_epi16(8));
    // Each pixel's weight pairs over its half.
    const __m256i FirstPairs = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2), LastPairs = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
    const __m256i Round = _mm256_set1_epi32(1 << (AVX2HorizontalShift - 1));
    int n = From;
    for (; n + 2 <= Count; n += 2) {
        const int32_t* I = Index + size_t(n) * Taps;
        if (!TapsAreNeighbours(I, Taps) || !TapsAreNeighbours(I + Taps, Taps))
            break;
        const __m256i Pixels = _mm256_setr_m128i(NeighbourPixels<Taps>(Row + 4 * I[0]), NeighbourPixels<Taps>(Row + 4 * I[Taps]));
        const __m256i W = _mm256_castsi128_si256(WeightPairs<Taps>(Weight + size_t(n) * Taps));
        const __m256i First = _mm256_madd_epi16(_mm256_shuffle_epi8(Pixels, FirstTaps), _mm256_permutevar8x32_epi32(W, FirstPairs));
        const __m256i Last = _mm256_madd_epi16(_mm256_shuffle_epi8(Pixels, LastTaps), _mm256_permutevar8x32_epi32(W, LastPairs));
        const __m256i Sum = _mm256_srai_epi32(_mm256_add_epi32(_mm256_add_epi32(First, Last), Round), AVX2HorizontalShift);
        // The packs leave each pixel's four values in the low quarter of its half.
        const __m256i Packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(Sum, Sum), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + 4 * size_t(n)), _mm256_castsi256_si128(Packed));
    }
    return n;
}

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

int HorizontalNeighboursAVX2(const uint8_t* Row, const int32_t* Index, const int16_t* Weight, int Taps, int From,
                             int Count, int16_t* Out)
{
    if (Taps == 3)
        return HorizontalNeighbourPairs<3>(Row, Index, Weight, From, Count, Out);
    if (Taps == 4)
        return HorizontalNeighbourPairs<4>(Row, Index, Weight, From, Count, Out);
    return From;
}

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
