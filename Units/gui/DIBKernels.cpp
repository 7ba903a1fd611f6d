/*
 * Blends, scales, fills, tints and turns pixels row by row, using SSE2 where the arithmetic fits
 * 16-bit lanes and plain byte loops elsewhere. The source-over and cross-fade blends share one row
 * walker, which takes a vector step for two pixels and a scalar step for an odd last one. Both
 * steps must give the same bytes, or the last column of an odd-width area would differ from its
 * neighbours. Nothing is kept between calls, and widths or counts of zero or less write nothing.
 * The kernels work on the pointers and strides they are given; only ScaleRect clips its area
 * first.
 */
#include "Units/gui/DIBKernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "Units/base/Rounding.h"
#include "Units/gui/DIBArith.h"
#include "Units/gui/DIBmp.h"

namespace {

// Reads exactly two 32-bit pixels (8 bytes) with no alignment requirement, so the walker never
// reads past the end of a row.
inline __m128i Load2(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store2(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Widen(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
// The pack saturates signed words to 0..255, which is the final clamp of the vector blends. Both
// halves hold the same bytes, and Store2 writes the low one.
inline __m128i Narrow(__m128i v) { return _mm_packus_epi16(v, v); }

// The alpha word of each of two widened pixels in all four of its words.
inline __m128i SpreadAlpha(__m128i w)
{
    // Selector 0xFF picks word 3, the alpha, for all four places, first in the low pixel and then
    // in the high one.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(w, 0xFF), 0xFF);
}

// Source-over of two widened pixels: s + floor((d + 1) x (255 - sA) / 256), saturated.
inline __m128i Over(__m128i s, __m128i d)
{
    // The + 1 on d makes a fully transparent source leave the destination exact: for d = 200 and
    // sA = 0, 201 x 255 = 51255, and shifted by 8 that is 200. The largest product, 256 x 255 =
    // 65280, still fits an unsigned word.
    const __m128i Inv = _mm_sub_epi16(_mm_set1_epi16(255), SpreadAlpha(s));
    const __m128i t = _mm_srli_epi16(_mm_mullo_epi16(_mm_add_epi16(d, _mm_set1_epi16(1)), Inv), 8);
    return _mm_adds_epu16(s, t);
}

// The scalar twin of Over and Narrow together; a change to the rounding in one must be made in the
// other.
uint8_t OverByte(uint8_t s, uint8_t d, uint8_t sA) { return Sat8(s + (((d + 1) * (255 - sA)) >> 8)); }

// Runs Pair on each two pixels of a row, then One on a last odd pixel.
template <typename PairFn, typename OneFn>
void Rows(const uint8_t* Src, uint8_t* Dst, int32_t Width, int32_t Height, int64_t SrcStride, int64_t DstStride,
          PairFn Pair, OneFn One)
{
    // The strides are in bytes and separate for the two sides, so source and destination may have
    // different row pitches.
    for (int32_t y = 0; y < Height; ++y, Src += SrcStride, Dst += DstStride) {
        int32_t x = 0;
        for (; x + 2 <= Width; x += 2)
            Store2(Dst + 4 * x, Pair(Widen(Load2(Src + 4 * x)), Widen(Load2(Dst + 4 * x))));
        if (x < Width)
            One(Src + 4 * x, Dst + 4 * x);
    }
}

} // namespace

void BlendPremulRow(const uint8_t* Src, uint8_t* Dst, int32_t Width, int32_t Height, int64_t SrcStride,
                    int64_t DstStride)
{
    Rows(Src, Dst, Width, Height, SrcStride, DstStride, [](__m128i s, __m128i d) { return Narrow(Over(s, d)); },
         [](const uint8_t* s, uint8_t* d) {
             for (int k = 0; k < 4; ++k)
                 d[k] = OverByte(s[k], d[k], s[3]);
         });
}

void BlendPremulRowAlpha(const uint8_t* Src, uint8_t* Dst, int32_t Width, int32_t Height, int64_t SrcStride,
                         int64_t DstStride, int32_t Alpha)
{
    // Value and opacity are each scaled by 16, so the high word of their product is floor(s x a /
    // 256): s = 200 and a = 128 give 3200 x 2048 = 6553600, high word 100. The source's alpha is
    // scaled with its colours, which keeps the pixel premultiplied.
    const __m128i A = _mm_set1_epi16(int16_t(Alpha * 16));
    Rows(Src, Dst, Width, Height, SrcStride, DstStride,
         [A](__m128i s, __m128i d) { return Narrow(Over(_mm_mulhi_epi16(_mm_slli_epi16(s, 4), A), d)); },
         [Alpha](const uint8_t* s, uint8_t* d) {
             // All four bytes are scaled before any is blended, because the first channel already
             // needs the scaled alpha in Scaled[3].
             uint8_t Scaled[4];
             for (int k = 0; k < 4; ++k)
                 Scaled[k] = Sat8(MulHi16(s[k], Alpha));
             for (int k = 0; k < 4; ++k)
                 d[k] = OverByte(Scaled[k], d[k], Scaled[3]);
         });
}

void BlendRowAlpha(const uint8_t* Src, uint8_t* Dst, int32_t Width, int32_t Height, int64_t SrcStride,
                   int64_t DstStride, int32_t Alpha)
{
    const __m128i A = _mm_set1_epi16(int16_t(Alpha * 16));
    Rows(Src, Dst, Width, Height, SrcStride, DstStride,
         [A](__m128i s, __m128i d) {
             // The difference is signed and the high word rounds down, so d = 200, s = 100 and a =
             // 128 give 200 - 50 = 150. Times 16 it stays within -4080..4080 and cannot overflow a
             // word.
             return Narrow(_mm_add_epi16(d, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(s, d), 4), A)));
         },
         [Alpha](const uint8_t* s, uint8_t* d) {
             for (int k = 0; k < 4; ++k)
                 d[k] = BlendByte(d[k], s[k], Alpha);
         });
}

// Src and Dst may be the same row, as in ScaleRect, since each step loads its bytes before storing
// them. A factor of 256 leaves the bytes unchanged.
void ScaleRow(const uint8_t* Src, uint8_t* Dst, int32_t Width, uint16_t Factor)
{
    const __m128i F = _mm_set1_epi16(int16_t(Factor)), Zero = _mm_setzero_si128();
    const auto Rows16 = [&](auto Scale) {
        int32_t i = 0;
        for (; i + 16 <= 4 * Width; i += 16) {
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + i), _mm_packus_epi16(Scale(_mm_unpacklo_epi8(Zero, d)),
                                                                                 Scale(_mm_unpackhi_epi8(Zero, d))));
        }
        for (; i < 4 * Width; ++i)
            Dst[i] = uint8_t(std::min<uint32_t>(255, (uint32_t(Src[i]) * Factor) >> 8));
    };
    // Words d x 256: the high word of d x 256 x m is d x m / 256, below 256 while m <= 256.
    if (Factor <= 256) {
        Rows16([&](__m128i d) { return _mm_mulhi_epu16(d, F); });
        return;
    }
    // Else d x m < 2^24, and the result stays below 256 exactly when d x m's high word is 0.
    const __m128i Max = _mm_set1_epi16(255);
    // A non-zero high word turns the lane into 255 through the OR, whatever the low word holds.
    // With Factor 512, d = 100 gives 51200 and so 200, while d = 200 gives 102400, past 65535, and
    // so 255.
    Rows16([&](__m128i d256) {
        const __m128i d = _mm_srli_epi16(d256, 8);
        const __m128i Saturated = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_mulhi_epu16(d, F), Zero), Max);
        return _mm_or_si128(_mm_srli_epi16(_mm_mullo_epi16(d, F), 8), Saturated);
    });
}

void ScaleRect(TDIB& DIB, const TRect& R, uint16_t Factor)
{
    TRect C;
    if (!DIB.IntersectClipR(R, C))
        return;
    for (int32_t y = C.Top; y < C.Bottom; ++y) {
        uint8_t* p = DIB.GetPixelP(C.Left, y);
        ScaleRow(p, p, C.Right - C.Left, Factor);
    }
}

void ScaleRowTo(const uint8_t* Src, uint8_t* Dst, int32_t Count, const uint16_t Factors[4])
{
    for (int32_t i = 0; i < 4 * Count; ++i)
        Dst[i] = uint8_t(std::min<uint32_t>(255, (uint32_t(Src[i]) * Factors[i % 4]) >> 8));
}

// K must already hold the colour times its opacity; only the destination is scaled here. An
// InvAlpha of 256 keeps d whole, and 128 turns d = 200 into 100 before K is added.
void BlendFillRow24(const uint8_t* Src, uint8_t* Dst, int32_t Width, uint32_t K, int32_t InvAlpha)
{
    const uint8_t Ks[3] = {uint8_t(K), uint8_t(K >> 8), uint8_t(K >> 16)};
    for (int32_t i = 0; i < 3 * Width; ++i)
        Dst[i] = Sat8(Ks[i % 3] + MulHi16(Src[i], InvAlpha));
}

void BlendFillRow32(const uint8_t* Src, uint8_t* Dst, int32_t Width, uint64_t ColorTimesAlpha, int32_t InvAlpha)
{
    // The same four channel words serve both pixels of a register. When InvAlpha is 256 - A, the
    // sum is at most 255 x 256 = 65280, so the word addition does not wrap: c = 200, A = 64 and d
    // = 100 give 12800 + 19200 = 32000, then 125.
    const __m128i CA = _mm_set1_epi64x(int64_t(ColorTimesAlpha));
    const __m128i Inv = _mm_set1_epi16(int16_t(InvAlpha));
    const __m128i Zero = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 4 <= Width; x += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + 4 * x));
        const __m128i Lo = _mm_srli_epi16(_mm_add_epi16(CA, _mm_mullo_epi16(_mm_unpacklo_epi8(d, Zero), Inv)), 8);
        const __m128i Hi = _mm_srli_epi16(_mm_add_epi16(CA, _mm_mullo_epi16(_mm_unpackhi_epi8(d, Zero), Inv)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + 4 * x), _mm_packus_epi16(Lo, Hi));
    }
    for (int32_t i = 4 * x; i < 4 * Width; ++i)
        Dst[i] = uint8_t((uint32_t(ColorTimesAlpha >> (16 * (i % 4)) & 0xFFFF) + Src[i] * uint32_t(InvAlpha)) >> 8);
}

void FillRow32(uint8_t* Row, uint32_t Value, int32_t Count)
{
    // The C library's wide fill picks the widest stores the processor has; a few pixels (a
    // frame's side, row by row) cost less than the call.
    static_assert(sizeof(wchar_t) == 4);
    // Zero and negative counts also end in this branch, so the conversion to size_t below sees
    // only positive counts.
    if (Count <= 8) {
        for (int32_t i = 0; i < Count; ++i)
            std::memcpy(Row + 4 * i, &Value, 4);
        return;
    }
    std::wmemset(reinterpret_cast<wchar_t*>(Row), wchar_t(Value), size_t(Count));
}

void FillColumn32(uint8_t* First, uint32_t Value, int32_t Count, int64_t Stride)
{
    for (int32_t i = 0; i < Count; ++i, First += Stride)
        std::memcpy(First, &Value, 4);
}

// The pattern's phase counts from Row, not from the bitmap's left edge, so a caller starting at
// another column must turn the block itself to keep it aligned.
void FillBlockRow(const uint32_t Block[4], uint8_t* Row, int32_t Count)
{
    for (int32_t i = 0; i < Count; ++i)
        std::memcpy(Row + 4 * i, &Block[i % 4], 4);
}

void AddBlockRow(const uint8_t* Src, uint8_t* Dst, int32_t Count, const uint32_t Block[4])
{
    const auto* B = reinterpret_cast<const uint8_t*>(Block);
    for (int32_t i = 0; i < 4 * Count; ++i)
        Dst[i] = Sat8(Src[i] + B[i % 16]);
}

void SubBlockRow(const uint8_t* Src, uint8_t* Dst, int32_t Count, const uint32_t Block[4])
{
    const auto* B = reinterpret_cast<const uint8_t*>(Block);
    for (int32_t i = 0; i < 4 * Count; ++i)
        Dst[i] = Sat8(Src[i] - B[i % 16]);
}

void AddGreyRow(const uint8_t* Src, uint8_t* Dst, int32_t Count, const int32_t* Values)
{
    for (int32_t i = 0; i < Count; ++i) {
        // Limiting the value before the addition makes negative values add nothing and keeps huge
        // ones from overflowing the sum.
        const int32_t v = std::clamp(Values[i], 0, 255);
        for (int k = 0; k < 4; ++k)
            Dst[4 * i + k] = Sat8(Src[4 * i + k] + v);
    }
}

void BlendGlowRow(const uint8_t* Src, uint8_t* Dst, int32_t Count, const float* Weights, uint64_t K1, uint64_t K2)
{
    for (int32_t i = 0; i < Count; ++i) {
        const float Wf = Weights[i];
        // NaN is caught first because it has no integer value; it counts as weight 0, leaving K
        // alone to set the pixel.
        const int32_t w = std::isnan(Wf) ? 0 : int32_t(std::clamp<int64_t>(Round(Wf), -32768, 32767));
        const uint64_t K = i % 4 < 2 ? K1 : K2;
        for (int k = 0; k < 4; ++k) {
            const int32_t Kk = int16_t(K >> (16 * k));
            // K's words are signed and the sum is held to 16 bits before the shift. K = 3200, a
            // byte of 100 and w = 512 give 3200 + 200 = 3400, then 53; a negative sum ends as 0.
            const int32_t Sum = std::clamp(Kk + ((Src[4 * i + k] * w) >> 8), -32768, 32767);
            Dst[4 * i + k] = Sat8(Sum >> 6);
        }
    }
}

namespace {

// Copies each pixel of R in Src to the place To gives for its column i and row j.
template <typename Place> void CopyTurned(const TDIB& Src, const TRect& R, TDIB& Dst, Place To)
{
    // The pixel size comes from Src and is used for both bitmaps, so their depths must match.
    const int32_t Bytes = Src.ByteCount();
    for (int32_t j = 0; j < R.Bottom - R.Top; ++j)
        for (int32_t i = 0; i < R.Right - R.Left; ++i) {
            const TPoint P = To(i, j);
            std::memcpy(Dst.GetPixelP(P.X, P.Y), Src.GetPixelP(R.Left + i, R.Top + j), size_t(Bytes));
        }
}

} // namespace

void CopyRectRotated90(const TDIB& Src, const TRect& R, TDIB& Dst, int32_t x, int32_t y)
{
    // The turned area is H wide and W high. For a 3 x 2 rectangle, its top left pixel lands at (x
    // + 1, y), the top right corner, and its bottom right one at (x, y + 2).
    const int32_t H = R.Bottom - R.Top;
    CopyTurned(Src, R, Dst, [&](int32_t i, int32_t j) { return TPoint{x + H - 1 - j, y + i}; });
}

void CopyRectRotated270(const TDIB& Src, const TRect& R, TDIB& Dst, int32_t x, int32_t y)
{
    // Here the source's top left pixel goes to the bottom left corner: with W = 3 it lands at (x,
    // y + 2).
    const int32_t W = R.Right - R.Left;
    CopyTurned(Src, R, Dst, [&](int32_t i, int32_t j) { return TPoint{x + j, y + W - 1 - i}; });
}
