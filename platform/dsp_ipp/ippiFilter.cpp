#include "platform/dsp_ipp/ippi.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <vector>

namespace {

// Quotient of Sum / N rounded to nearest, ties to even (any signs, N <> 0).
int64_t DivRoundEven(int64_t Sum, int64_t N)
{
    if (N < 0) {
        Sum = -Sum;
        N = -N;
    }
    int64_t q = Sum / N, r = Sum % N;
    if (r < 0) {
        q -= 1;
        r += N;
    }
    if (2 * r > N || (2 * r == N && (q & 1)))
        ++q;
    return q;
}

// Rows of the bordered filter's ring: those one mask covers and the one it moves onto.
int RingRows(IppiSize mask) { return mask.height + 1; }

IppStatus CheckMask(const void* p, IppiSize roi, IppiSize mask)
{
    if (!p)
        return ippStsNullPtrErr;
    if (roi.width <= 0 || roi.height <= 0)
        return ippStsSizeErr;
    return mask.width <= 0 || mask.height <= 0 ? ippStsMaskSizeErr : ippStsNoErr;
}

// The rounded mean of every sum 0 .. 255 N: runs of one value, value m starting where the
// rounding first reaches it, just above (m - 1/2) N.
std::vector<Ipp8u> MeansTable(uint32_t N)
{
    std::vector<Ipp8u> Means(size_t(255 * N + 1));
    size_t Start = 0;
    for (uint32_t m = 0; m <= 255; ++m) {
        size_t Next = Means.size();
        if (m < 255) {
            const int64_t Below = (int64_t(2 * m + 1) * N) / 2;
            Next = size_t(DivRoundEven(Below, N) > m ? Below : Below + 1);
        }
        std::memset(Means.data() + Start, int(m), Next - Start);
        Start = Next;
    }
    return Means;
}

// Adds row In to the column sums and takes row Out from them (Out may be null).
void SlideColumns(uint32_t* ColSums, const Ipp8u* In, const Ipp8u* Out, int Count)
{
    const __m128i Zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= Count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + i));
        const __m128i b = Out ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(Out + i)) : Zero;
        // Differences of -255 .. 255 in 16 bits, then sign-extended to 32.
        const __m128i Lo = _mm_sub_epi16(_mm_unpacklo_epi8(a, Zero), _mm_unpacklo_epi8(b, Zero));
        const __m128i Hi = _mm_sub_epi16(_mm_unpackhi_epi8(a, Zero), _mm_unpackhi_epi8(b, Zero));
        const __m128i d[4] = {_mm_srai_epi32(_mm_unpacklo_epi16(Lo, Lo), 16), _mm_srai_epi32(_mm_unpackhi_epi16(Lo, Lo), 16),
                              _mm_srai_epi32(_mm_unpacklo_epi16(Hi, Hi), 16), _mm_srai_epi32(_mm_unpackhi_epi16(Hi, Hi), 16)};
        for (int k = 0; k < 4; ++k) {
            __m128i* c = reinterpret_cast<__m128i*>(ColSums + i + 4 * k);
            _mm_storeu_si128(c, _mm_add_epi32(_mm_loadu_si128(c), d[k]));
        }
    }
    for (; i < Count; ++i)
        ColSums[i] += uint32_t(In[i]) - (Out ? Out[i] : 0);
}

// The rounded means Sums / N of four sums at once, ties to even, for N < 2^16 (sums below
// 2^24 are exact in single precision). The quotient is correctly rounded: a half stays exact,
// and any other quotient lies at least 1 / 2N from a half, more than the 2^-17 its rounding can
// move it below 256, so it rounds to the same whole number.
__m128i MeansOf4(__m128i Sums, __m128 N)
{
    const __m128 q = _mm_div_ps(_mm_cvtepi32_ps(Sums), N);
    const __m128i Whole = _mm_cvttps_epi32(q);
    const __m128 Fraction = _mm_sub_ps(q, _mm_cvtepi32_ps(Whole));
    const __m128 Half = _mm_set1_ps(0.5f);
    const __m128i One = _mm_set1_epi32(1);
    const __m128i Odd = _mm_cmpeq_epi32(_mm_and_si128(Whole, One), One);
    const __m128i Up = _mm_or_si128(_mm_castps_si128(_mm_cmpgt_ps(Fraction, Half)),
                                    _mm_and_si128(_mm_castps_si128(_mm_cmpeq_ps(Fraction, Half)), Odd));
    return _mm_sub_epi32(Whole, Up); // Up is all ones where the mean rounds up
}

// One row of four-channel box means from the column sums: a running sum of the four channels
// slides along the row.
void MeansRow4(const uint32_t* ColSums, int Width, int MaskWidth, uint32_t N, Ipp8u* d)
{
    const auto Col = [ColSums](int x) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(ColSums + 4 * x)); };
    const __m128 Divisor = _mm_set1_ps(float(N));
    __m128i s = _mm_setzero_si128();
    for (int i = 0; i < MaskWidth; ++i)
        s = _mm_add_epi32(s, Col(i));
    for (int x = 0;; ++x) {
        const __m128i m = MeansOf4(s, Divisor);
        const __m128i Packed = _mm_packs_epi32(m, m);
        const int32_t Pixel = _mm_cvtsi128_si32(_mm_packus_epi16(Packed, Packed));
        std::memcpy(d + 4 * x, &Pixel, 4);
        if (x + 1 == Width)
            break;
        s = _mm_add_epi32(s, _mm_sub_epi32(Col(x + MaskWidth), Col(x)));
    }
}

// Box means of a source block of (roi + mask - 1) pixels into the roi at pDst: column sums slide
// down the rows, a running sum slides along each row. Row(r) gives the block's row r; rows are
// asked for in order, and row r again only while r + mask.height is the highest row asked for.
template <typename RowFn>
void BoxCore(RowFn Row, Ipp8u* pDst, intptr_t dstStep, IppiSize roi, IppiSize mask, int C)
{
    const int Cols = (roi.width + mask.width - 1) * C;
    const uint32_t N = uint32_t(mask.width) * uint32_t(mask.height);
    const bool Vector = C == 4 && N < 65536;
    // Sums of up to 255 x N: a table of the rounded means while it stays small.
    std::vector<Ipp8u> Means;
    if (!Vector && N <= 1024)
        Means = MeansTable(N);
    std::vector<uint32_t> ColSums(size_t(Cols), 0);
    for (int j = 0; j < mask.height; ++j)
        SlideColumns(ColSums.data(), Row(j), nullptr, Cols);
    const int Span = mask.width * C;
    for (int y = 0; y < roi.height; ++y) {
        Ipp8u* d = pDst + y * dstStep;
        if (Vector)
            MeansRow4(ColSums.data(), roi.width, mask.width, N, d);
        else
            for (int c = 0; c < C; ++c) {
                uint32_t s = 0;
                for (int i = c; i < Span; i += C)
                    s += ColSums[size_t(i)];
                for (int x = 0; x < roi.width; ++x) {
                    d[x * C + c] = Means.empty() ? Ipp8u(DivRoundEven(s, N)) : Means[s];
                    if (x + 1 < roi.width)
                        s += ColSums[size_t(x * C + c + Span)] - ColSums[size_t(x * C + c)];
                }
            }
        if (y + 1 < roi.height) {
            const Ipp8u* In = Row(y + mask.height);
            SlideColumns(ColSums.data(), In, Row(y), Cols);
        }
    }
}

IppStatus FilterBoxInPlace(Ipp8u* p, int step, IppiSize roi, IppiSize mask, IppiPoint anchor, int C)
{
    if (const IppStatus s = CheckMask(p, roi, mask))
        return s;
    if (anchor.x < 0 || anchor.x >= mask.width || anchor.y < 0 || anchor.y >= mask.height)
        return ippStsAnchorErr;
    // The source block is copied first: the results overwrite pixels later masks still read.
    const IppiSize Block{roi.width + mask.width - 1, roi.height + mask.height - 1};
    const size_t RowBytes = size_t(Block.width) * C;
    std::vector<Ipp8u> Copy(RowBytes * size_t(Block.height));
    const Ipp8u* First = p - intptr_t(anchor.y) * step - intptr_t(anchor.x) * C;
    for (int y = 0; y < Block.height; ++y)
        std::memcpy(Copy.data() + y * RowBytes, First + intptr_t(y) * step, RowBytes);
    BoxCore([&](int r) { return static_cast<const Ipp8u*>(Copy.data() + r * RowBytes); }, p, step, roi, mask, C);
    return ippStsNoErr;
}

} // namespace

IppStatus ippiFilterBox_8u_C1IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                IppiPoint anchor)
{
    return FilterBoxInPlace(pSrcDst, srcDstStep, dstRoiSize, maskSize, anchor, 1);
}
IppStatus ippiFilterBox_8u_C3IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                IppiPoint anchor)
{
    return FilterBoxInPlace(pSrcDst, srcDstStep, dstRoiSize, maskSize, anchor, 3);
}
IppStatus ippiFilterBox_8u_C4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize dstRoiSize, IppiSize maskSize,
                                IppiPoint anchor)
{
    return FilterBoxInPlace(pSrcDst, srcDstStep, dstRoiSize, maskSize, anchor, 4);
}

IppStatus ippiFilterBoxBorderGetBufferSize(IppiSize roiSize, IppiSize maskSize, IppDataType dataType, int numChannels,
                                           int* pBufferSize)
{
    if (!pBufferSize)
        return ippStsNullPtrErr;
    if (const IppStatus s = CheckMask(pBufferSize, roiSize, maskSize))
        return s;
    if (dataType != ipp8u)
        return ippStsDataTypeErr;
    if (numChannels < 1 || numChannels > 4)
        return ippStsSizeErr;
    const int64_t Bytes = int64_t(roiSize.width + maskSize.width - 1) * numChannels * RingRows(maskSize);
    if (Bytes > INT32_MAX)
        return ippStsSizeErr;
    *pBufferSize = int(Bytes);
    return ippStsNoErr;
}

IppStatus ippiFilterBoxBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize,
                                     IppiSize maskSize, IppiBorderType border, const Ipp8u borderValue[4],
                                     Ipp8u* pBuffer)
{
    if (!pDst || !pBuffer)
        return ippStsNullPtrErr;
    if (const IppStatus s = CheckMask(pSrc, roiSize, maskSize))
        return s;
    static const Ipp8u Zero[4] = {};
    if (!borderValue)
        borderValue = Zero;
    const bool Constant = border == ippBorderConst;
    if (!Constant && border != ippBorderRepl)
        return ippStsBorderErr;
    // The bordered rows are made as the filter first needs them, into a ring.
    const int BlockWidth = roiSize.width + maskSize.width - 1, Top = (maskSize.height - 1) / 2;
    const int Left = (maskSize.width - 1) / 2, Slots = RingRows(maskSize);
    const size_t RowBytes = size_t(BlockWidth) * 4;
    int Made = 0; // rows of the block made so far
    const auto Row = [&](int r) {
        Ipp8u* Slot = pBuffer + size_t(r % Slots) * RowBytes;
        for (; Made <= r; ++Made) {
            Ipp8u* To = pBuffer + size_t(Made % Slots) * RowBytes;
            const int y = Made - Top;
            if (Constant && (y < 0 || y >= roiSize.height)) {
                for (int x = 0; x < BlockWidth; ++x)
                    std::memcpy(To + 4 * x, borderValue, 4);
                continue;
            }
            const Ipp8u* From = pSrc + intptr_t(std::clamp(y, 0, roiSize.height - 1)) * srcStep;
            if (Constant)
                ippiCopyConstBorder_8u_C4R(From, srcStep, {roiSize.width, 1}, To, int(RowBytes), {BlockWidth, 1}, 0, Left,
                                           borderValue);
            else
                ippiCopyReplicateBorder_8u_C4R(From, srcStep, {roiSize.width, 1}, To, int(RowBytes), {BlockWidth, 1}, 0,
                                               Left);
        }
        return static_cast<const Ipp8u*>(Slot);
    };
    BoxCore(Row, pDst, dstStep, roiSize, maskSize, 4);
    return ippStsNoErr;
}

IppStatus ippiFilter_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize dstRoiSize,
                            const Ipp32s* pKernel, IppiSize kernelSize, IppiPoint anchor, int divisor)
{
    if (!pDst || !pKernel)
        return ippStsNullPtrErr;
    if (const IppStatus s = CheckMask(pSrc, dstRoiSize, kernelSize))
        return s;
    if (divisor == 0)
        return ippStsDivisorErr;
    const int KW = kernelSize.width, KH = kernelSize.height;
    // The kernel reversed once, so that cell (i, j) of the mask takes Reversed[j * KW + i].
    std::vector<Ipp32s> Reversed(pKernel, pKernel + intptr_t(KW) * KH);
    std::reverse(Reversed.begin(), Reversed.end());
    const Ipp8u* Origin = pSrc - intptr_t(anchor.y) * srcStep - intptr_t(anchor.x) * 4;
    for (int y = 0; y < dstRoiSize.height; ++y) {
        Ipp8u* d = pDst + intptr_t(y) * dstStep;
        for (int x = 0; x < dstRoiSize.width; ++x) {
            int64_t Sum[4] = {};
            for (int j = 0; j < KH; ++j) {
                const Ipp8u* s = Origin + intptr_t(y + j) * srcStep + intptr_t(x) * 4;
                const Ipp32s* k = Reversed.data() + intptr_t(j) * KW;
                for (int i = 0; i < KW; ++i)
                    for (int c = 0; c < 4; ++c)
                        Sum[c] += int64_t(k[i]) * s[i * 4 + c];
            }
            for (int c = 0; c < 4; ++c)
                d[x * 4 + c] = Ipp8u(std::clamp<int64_t>(DivRoundEven(Sum[c], divisor), 0, 255));
        }
    }
    return ippStsNoErr;
}
