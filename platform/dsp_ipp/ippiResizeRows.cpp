#include "platform/dsp_ipp/ippiResizeRows.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <vector>

namespace ResizeRows {

namespace {

constexpr int HorizontalShift = WeightBits - InterBits, VerticalShift = WeightBits + InterBits;

// The pixel's four bytes beside those of the second tap's pixel, widened to 16 bits: p0c0 p1c0
// p0c1 p1c1 ..., ready for a multiply-add with the weights (w0 w1) in every pair.
__m128i TapPair(const uint8_t* Row, int32_t I0, int32_t I1)
{
    int32_t P0, P1;
    std::memcpy(&P0, Row + 4 * I0, 4);
    std::memcpy(&P1, Row + 4 * I1, 4);
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(P0), _mm_cvtsi32_si128(P1)), _mm_setzero_si128());
}

int16_t HorizontalValue(const uint8_t* Row, const int32_t* Index, const int16_t* Weight, int c)
{
    const int32_t Acc = Weight[0] * Row[4 * Index[0] + c] + Weight[1] * Row[4 * Index[1] + c];
    return int16_t((Acc + (1 << (HorizontalShift - 1))) >> HorizontalShift);
}

uint8_t VerticalValue(const int16_t* const* Rows, const int16_t* Weight, int Taps, size_t i)
{
    int32_t Acc = 0;
    for (int t = 0; t < Taps; ++t)
        Acc += Weight[t] * Rows[t][i];
    return uint8_t(std::clamp((Acc + (1 << (VerticalShift - 1))) >> VerticalShift, 0, 255));
}

} // namespace

void Horizontal2Taps4(const uint8_t* Row, const int32_t* Index, const int16_t* Weight, int Count, int16_t* Out)
{
    const __m128i Round = _mm_set1_epi32(1 << (HorizontalShift - 1));
    int n = 0;
    for (; n + 2 <= Count; n += 2) {
        // Both pixels' weight pairs, each spread over its four channels.
        const __m128i W = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Weight + 2 * n));
        const __m128i W0 = _mm_shuffle_epi32(W, 0x00), W1 = _mm_shuffle_epi32(W, 0x55);
        const __m128i A = _mm_madd_epi16(TapPair(Row, Index[2 * n], Index[2 * n + 1]), W0);
        const __m128i B = _mm_madd_epi16(TapPair(Row, Index[2 * n + 2], Index[2 * n + 3]), W1);
        const __m128i Sum = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(A, Round), HorizontalShift),
                                            _mm_srai_epi32(_mm_add_epi32(B, Round), HorizontalShift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + 4 * n), Sum);
    }
    for (; n < Count; ++n)
        for (int c = 0; c < 4; ++c)
            Out[4 * n + c] = HorizontalValue(Row, Index + 2 * n, Weight + 2 * n, c);
}

namespace {

int32_t Load32(const void* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Two neighbouring pixels from p, as TapPair gives them.
__m128i AdjacentPair(const uint8_t* p)
{
    const __m128i Both = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(Both, _mm_srli_si128(Both, 4)), _mm_setzero_si128());
}

// One output pixel of Taps taps (Taps 0: RuntimeTaps). A pair of taps that reads neighbouring
// pixels, as most do away from the row's ends, takes them in one load.
template <int Taps>
void HorizontalPixel4(const uint8_t* Row, const int32_t* I, const int16_t* W, int RuntimeTaps, int16_t* Out)
{
    const int T = Taps ? Taps : RuntimeTaps;
    __m128i Acc = _mm_set1_epi32(1 << (HorizontalShift - 1));
    for (int t = 0; t + 1 < T; t += 2) {
        const __m128i Pixels = I[t + 1] == I[t] + 1 ? AdjacentPair(Row + 4 * I[t]) : TapPair(Row, I[t], I[t + 1]);
        Acc = _mm_add_epi32(Acc, _mm_madd_epi16(Pixels, _mm_set1_epi32(Load32(W + t))));
    }
    if (T % 2) {
        // An odd last tap pairs with nothing.
        const __m128i Zero = _mm_setzero_si128();
        const __m128i Last = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(Load32(Row + 4 * I[T - 1])), Zero), Zero);
        Acc = _mm_add_epi32(Acc, _mm_madd_epi16(Last, _mm_set1_epi32(uint16_t(W[T - 1]))));
    }
    const __m128i Sum = _mm_srai_epi32(Acc, HorizontalShift);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Out), _mm_packs_epi32(Sum, Sum));
}

template <int Taps>
void HorizontalRow4(const uint8_t* Row, const int32_t* Index, const int16_t* Weight, int RuntimeTaps, int Count,
                    int16_t* Out)
{
    const size_t T = size_t(Taps ? Taps : RuntimeTaps);
    for (int n = 0; n < Count; ++n)
        HorizontalPixel4<Taps>(Row, Index + size_t(n) * T, Weight + size_t(n) * T, RuntimeTaps, Out + 4 * size_t(n));
}

// The tap counts the AVX2 kernel takes: it does the runs of neighbouring taps, one pixel at a
// time does the rest (the row's ends, where the taps repeat the edge pixel).
template <int Taps>
void HorizontalRowWide4(const uint8_t* Row, const int32_t* Index, const int16_t* Weight, int Count, int16_t* Out)
{
    if (!ProcessorRunsAVX2()) {
        HorizontalRow4<Taps>(Row, Index, Weight, Taps, Count, Out);
        return;
    }
    for (int n = 0; n < Count; ++n) {
        n = HorizontalNeighboursAVX2(Row, Index, Weight, Taps, n, Count, Out);
        if (n < Count)
            HorizontalPixel4<Taps>(Row, Index + size_t(n) * Taps, Weight + size_t(n) * Taps, Taps, Out + 4 * size_t(n));
    }
}

} // namespace

void HorizontalTaps4(const uint8_t* Row, const int32_t* Index, const int16_t* Weight, int Taps, int Count,
                     int16_t* Out)
{
    // The tap counts of the usual filters and factors unrolled.
    switch (Taps) {
    case 3: HorizontalRowWide4<3>(Row, Index, Weight, Count, Out); break;
    case 4: HorizontalRowWide4<4>(Row, Index, Weight, Count, Out); break;
    case 5: HorizontalRow4<5>(Row, Index, Weight, Taps, Count, Out); break;
    case 6: HorizontalRow4<6>(Row, Index, Weight, Taps, Count, Out); break;
    case 7: HorizontalRow4<7>(Row, Index, Weight, Taps, Count, Out); break;
    default: HorizontalRow4<0>(Row, Index, Weight, Taps, Count, Out);
    }
}

namespace {

// Sixteen values of the vertical pass from Rows[t] + i, t < Taps.
template <int Taps>
void VerticalSixteen(const int16_t* const* Rows, const int32_t* Pairs, int RuntimeTaps, size_t i, uint8_t* Out)
{
    const int T = Taps ? Taps : RuntimeTaps;
    const __m128i Round = _mm_set1_epi32(1 << (VerticalShift - 1));
    __m128i Acc[4] = {Round, Round, Round, Round};
    for (int t = 0; t < T; t += 2) {
        const int16_t* R0 = Rows[t] + i;
        const int16_t* R1 = Rows[t + 1 < T ? t + 1 : t] + i;
        const __m128i W = _mm_set1_epi32(Pairs[t / 2]);
        for (int k = 0; k < 2; ++k) {
            const __m128i V0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(R0 + 8 * k));
            const __m128i V1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(R1 + 8 * k));
            Acc[2 * k] = _mm_add_epi32(Acc[2 * k], _mm_madd_epi16(_mm_unpacklo_epi16(V0, V1), W));
            Acc[2 * k + 1] = _mm_add_epi32(Acc[2 * k + 1], _mm_madd_epi16(_mm_unpackhi_epi16(V0, V1), W));
        }
    }
    // Saturating packs clamp to 0..255 as the scalar form does.
    const __m128i Lo = _mm_packs_epi32(_mm_srai_epi32(Acc[0], VerticalShift), _mm_srai_epi32(Acc[1], VerticalShift));
    const __m128i Hi = _mm_packs_epi32(_mm_srai_epi32(Acc[2], VerticalShift), _mm_srai_epi32(Acc[3], VerticalShift));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i), _mm_packus_epi16(Lo, Hi));
}

} // namespace

size_t VerticalSSE2(const int16_t* const* Rows, const int32_t* Pairs, int Taps, size_t From, size_t Count, uint8_t* Out)
{
    size_t i = From;
    if (Taps == 2)
        for (; i + 16 <= Count; i += 16)
            VerticalSixteen<2>(Rows, Pairs, Taps, i, Out);
    else
        for (; i + 16 <= Count; i += 16)
            VerticalSixteen<0>(Rows, Pairs, Taps, i, Out);
    return i;
}

bool ProcessorRunsAVX2()
{
    static const bool Runs = __builtin_cpu_supports("avx2");
    return Runs;
}

void Vertical(const int16_t* const* Rows, const int16_t* Weight, int Taps, size_t Count, uint8_t* Out)
{
    thread_local std::vector<int32_t> Pairs; // a row at a time: kept, not made each row
    Pairs.resize(size_t(Taps + 1) / 2);
    for (int t = 0; t < Taps; t += 2)
        Pairs[size_t(t / 2)] = int32_t(uint16_t(Weight[t])) | (t + 1 < Taps ? int32_t(Weight[t + 1]) << 16 : 0);
    size_t i = ProcessorRunsAVX2() ? VerticalAVX2(Rows, Pairs.data(), Taps, 0, Count, Out) : 0;
    i = VerticalSSE2(Rows, Pairs.data(), Taps, i, Count, Out);
    for (; i < Count; ++i)
        Out[i] = VerticalValue(Rows, Weight, Taps, i);
}

} // namespace ResizeRows
