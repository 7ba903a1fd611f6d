#pragma once
// Plain alpha blending of one premultiplied colour a row over the canvas rasterizer's coverage,
// rounded as AGG's premultiplied blender rounds: every channel in 16 bits, two pixels to a
// register.
#include <agg_pixfmt_rgba.h>
#include <agg_rendering_buffer.h>

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

// TRowColor(y) gives the row's premultiplied colour.
template <class TRowColor> class TRowPainter {
public:
    TRowPainter(agg::rendering_buffer& Buffer, const TRowColor& RowColor) : FBuffer(Buffer), FRowColor(RowColor) {}

    void Row(int y)
    {
        FPixels = reinterpret_cast<uint32_t*>(FBuffer.row_ptr(y));
        const agg::rgba8& C = FRowColor(y);
        FPixel = uint32_t(C.a) << 24 | uint32_t(C.r) << 16 | uint32_t(C.g) << 8 | C.b;
        FColor = Widen(_mm_set1_epi32(int(FPixel)));
    }

    // Inline wherever the rasterizer calls it (its sweep and its rectangles' rows): a call a run
    // costs a small shape more than many of its runs.
    [[gnu::always_inline]] void Run(int x, unsigned Length, unsigned Cover)
    {
        uint32_t* p = FPixels + x;
        if (Cover == agg::cover_full && FPixel >= 0xFF000000u) {
            std::fill(p, p + Length, FPixel);
            return;
        }
        const __m128i Source = Multiply(FColor, _mm_set1_epi16(int16_t(Cover)));
        const __m128i Alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(Source, 0xFF), 0xFF);
        for (; Length >= 4; Length -= 4, p += 4) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i Lo = Over(Widen(d), Source, Alpha);
            const __m128i Hi = Over(_mm_unpackhi_epi8(d, _mm_setzero_si128()), Source, Alpha);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(Lo, Hi));
        }
        for (; Length; --Length, ++p) {
            const __m128i d = Widen(_mm_cvtsi32_si128(int(*p)));
            *p = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(Over(d, Source, Alpha), _mm_setzero_si128())));
        }
    }

private:
    // The low eight bytes' channels in 16 bits each.
    static __m128i Widen(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
    // x k / 255, rounded as AGG's 8-bit multiply.
    static __m128i Multiply(__m128i x, __m128i k)
    {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, k), _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    }
    // d' = s + d - d x alpha of s, s the colour times the coverage; each channel wraps in its
    // byte as AGG's do.
    static __m128i Over(__m128i d, __m128i s, __m128i a)
    {
        return _mm_and_si128(_mm_sub_epi16(_mm_add_epi16(d, s), Multiply(d, a)), _mm_set1_epi16(255));
    }

    agg::rendering_buffer& FBuffer;
    const TRowColor& FRowColor;
    uint32_t* FPixels = nullptr;
    uint32_t FPixel = 0;
    __m128i FColor = _mm_setzero_si128(); // FPixel's channels, twice
};
