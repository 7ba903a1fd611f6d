#include "platform/dsp_ipp/ippi.h"

#include <algorithm>
#include <cstring>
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

IppStatus CheckMask(const void* p, IppiSize roi, IppiSize mask)
{
    if (!p)
        return ippStsNullPtrErr;
    if (roi.width <= 0 || roi.height <= 0)
        return ippStsSizeErr;
    return mask.width <= 0 || mask.height <= 0 ? ippStsMaskSizeErr : ippStsNoErr;
}

// Box means of a source block of (roi + mask - 1) pixels into the roi at pDst: column sums slide
// down the rows, a running sum slides along each row.
void BoxCore(const Ipp8u* pSrc, intptr_t srcStep, Ipp8u* pDst, intptr_t dstStep, IppiSize roi, IppiSize mask,
             int C, std::vector<uint32_t>& ColSums)
{
    const int Cols = (roi.width + mask.width - 1) * C;
    const uint32_t N = uint32_t(mask.width) * uint32_t(mask.height);
    // Sums of up to 255 x N: a table of the rounded means while it stays small.
    std::vector<Ipp8u> Means;
    if (N <= 1024) {
        Means.resize(size_t(255 * N + 1));
        for (uint32_t s = 0; s <= 255 * N; ++s)
            Means[s] = Ipp8u(DivRoundEven(s, N));
    }
    ColSums.assign(size_t(Cols), 0);
    for (int j = 0; j < mask.height; ++j) {
        const Ipp8u* Row = pSrc + j * srcStep;
        for (int i = 0; i < Cols; ++i)
            ColSums[size_t(i)] += Row[i];
    }
    const int Span = mask.width * C;
    for (int y = 0; y < roi.height; ++y) {
        Ipp8u* d = pDst + y * dstStep;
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
            const Ipp8u* Out = pSrc + y * srcStep;
            const Ipp8u* In = pSrc + (y + mask.height) * srcStep;
            for (int i = 0; i < Cols; ++i)
                ColSums[size_t(i)] += uint32_t(In[i]) - Out[i];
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
    std::vector<uint32_t> ColSums;
    BoxCore(Copy.data(), intptr_t(RowBytes), p, step, roi, mask, C, ColSums);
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
    const int64_t Bytes =
        int64_t(roiSize.width + maskSize.width - 1) * numChannels * (roiSize.height + maskSize.height - 1);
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
    const IppiSize Block{roiSize.width + maskSize.width - 1, roiSize.height + maskSize.height - 1};
    const int Top = (maskSize.height - 1) / 2, Left = (maskSize.width - 1) / 2;
    IppStatus s;
    if (border == ippBorderConst)
        s = ippiCopyConstBorder_8u_C4R(pSrc, srcStep, roiSize, pBuffer, Block.width * 4, Block, Top, Left,
                                       borderValue);
    else if (border == ippBorderRepl)
        s = ippiCopyReplicateBorder_8u_C4R(pSrc, srcStep, roiSize, pBuffer, Block.width * 4, Block, Top, Left);
    else
        return ippStsBorderErr;
    if (s != ippStsNoErr)
        return s;
    std::vector<uint32_t> ColSums;
    BoxCore(pBuffer, intptr_t(Block.width) * 4, pDst, dstStep, roiSize, maskSize, 4, ColSums);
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
