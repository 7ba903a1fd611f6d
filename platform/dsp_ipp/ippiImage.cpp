/*
 * Works on 8-bit interleaved images row by row: copies that may change the pixel size, a constant
 * fill, copies that add a border, in-place arithmetic with one constant per channel, and
 * multiplication of colour by alpha. Most exported functions only fix the channel count, the sign
 * or the border kind and hand over to a shared helper. Arguments are checked before a pixel is
 * touched, and the result is a status code. Steps are distances in bytes, widened to intptr_t
 * before they are multiplied by a row number.
 */
#include "platform/dsp_ipp/ippi.h"

#include <algorithm>
#include <cstring>

namespace {

// Null pointers are reported ahead of bad sizes. An empty region is an error, not a copy of
// nothing.
IppStatus CheckRegion(const void* a, const void* b, IppiSize roi)
{
    if (!a || !b)
        return ippStsNullPtrErr;
    return roi.width <= 0 || roi.height <= 0 ? ippStsSizeErr : ippStsNoErr;
}

// Copies Channels bytes of each pixel from pixels of SrcBytes to pixels of DstBytes.
IppStatus CopyChannels(const Ipp8u* pSrc, int srcStep, int SrcBytes, Ipp8u* pDst, int dstStep, int DstBytes,
                       int Channels, IppiSize roi)
{
    if (const IppStatus s = CheckRegion(pSrc, pDst, roi))
        return s;
    for (int y = 0; y < roi.height; ++y) {
        const Ipp8u* s = pSrc + intptr_t(y) * srcStep;
        Ipp8u* d = pDst + intptr_t(y) * dstStep;
        // Without gaps between the copied bytes a row is one block. Only the width is copied, so
        // padding at the end of a destination row keeps its content.
        if (SrcBytes == Channels && DstBytes == Channels) {
            std::memcpy(d, s, size_t(roi.width) * Channels);
            continue;
        }
        // Destination bytes past Channels in each pixel are left as they were.
        for (int x = 0; x < roi.width; ++x)
            for (int c = 0; c < Channels; ++c)
                d[x * DstBytes + c] = s[x * SrcBytes + c];
    }
    return ippStsNoErr;
}

// Count copies of the pixel of Bytes bytes at Pixel from To on.
void RepeatPixel(Ipp8u* To, const Ipp8u* Pixel, int Count, int Bytes)
{
    // A border of width zero must stop here, because the first copy below writes one pixel
    // unconditionally.
    if (Count <= 0)
        return;
    // Five pixels of 3 bytes make 15 bytes: the run grows 3, 6, 12, and the last step copies only
    // the 3 that remain. A step never copies more than is already written, so its source and
    // target do not overlap.
    std::memcpy(To, Pixel, size_t(Bytes));
    // Each copy doubles the run already written.
    for (size_t Done = size_t(Bytes), All = size_t(Count) * Bytes; Done < All; Done *= 2)
        std::memcpy(To + Done, To, std::min(Done, All - Done));
}

// A source region inside a destination region with a border: constant when Value is given,
// else the nearest edge pixel. Each source row is copied whole between its two borders; the rows
// above and below copy the nearest row written, or one constant row.
IppStatus CopyWithBorder(const Ipp8u* pSrc, int srcStep, IppiSize src, Ipp8u* pDst, int dstStep, IppiSize dst,
                         int top, int left, int Bytes, const Ipp8u* Value)
{
    if (const IppStatus s = CheckRegion(pSrc, pDst, src))
        return s;
    // These checks also make the right and bottom borders zero or more, which the arithmetic below
    // relies on: a width of 10 with left 1 and a source of 6 leaves 3 on the right.
    if (dst.width <= 0 || dst.height <= 0 || top < 0 || left < 0 || top + src.height > dst.height ||
        left + src.width > dst.width)
        return ippStsSizeErr;
    const int right = dst.width - left - src.width;
    const size_t RowBytes = size_t(dst.width) * Bytes;
    Ipp8u* First = pDst + intptr_t(top) * dstStep;
    for (int y = 0; y < src.height; ++y) {
        const Ipp8u* s = pSrc + intptr_t(y) * srcStep;
        Ipp8u* d = First + intptr_t(y) * dstStep;
        // The side borders take their pixels from the source row, not from the row being written.
        std::memcpy(d + intptr_t(left) * Bytes, s, size_t(src.width) * Bytes);
        RepeatPixel(d, Value ? Value : s, left, Bytes);
        RepeatPixel(d + intptr_t(left + src.width) * Bytes, Value ? Value : s + intptr_t(src.width - 1) * Bytes,
                    right, Bytes);
    }
    // First and Last already include their side borders, so copying them whole fills the corners
    // with the nearest corner pixel. The border rows must therefore come after the loop above.
    const Ipp8u* Last = First + intptr_t(src.height - 1) * dstStep;
    const Ipp8u* Constant = nullptr; // the first constant row, once built
    // Nearest counts only when replicating. With a constant, the first border row is built pixel
    // by pixel and later ones copy it, including those below the image when the first was built
    // above it.
    const auto BorderRow = [&](int y, const Ipp8u* Nearest) {
        Ipp8u* d = pDst + intptr_t(y) * dstStep;
        if (!Value) {
            std::memcpy(d, Nearest, RowBytes);
        } else if (Constant) {
            std::memcpy(d, Constant, RowBytes);
        } else {
            RepeatPixel(d, Value, dst.width, Bytes);
            Constant = d;
        }
    };
    for (int y = 0; y < top; ++y)
        BorderRow(y, First);
    for (int y = top + src.height; y < dst.height; ++y)
        BorderRow(y, Last);
    return ippStsNoErr;
}

// Divides v by 2^scale, rounding to nearest with ties to even, or multiplies by 2^-scale when
// scale is negative, then saturates to a byte. With scale 1, 5 becomes 2 and 7 becomes 4. The
// callers pass v of zero or more.
Ipp8u Scaled(int v, int scale)
{
    if (scale > 0) {
        const int Half = 1 << (scale - 1);
        const int q = v >> scale, r = v & ((1 << scale) - 1);
        v = q + (r > Half || (r == Half && (q & 1)) ? 1 : 0);
    } else if (scale < 0) {
        // Below -8 a nonzero v would be multiplied by at least 512 and saturate anyway, so the
        // answer is given without a shift that could overflow.
        v = scale < -8 ? (v ? 255 : 0) : v << -scale;
    }
    return Ipp8u(std::clamp(v, 0, 255));
}

// Adds or subtracts in place, Sign being 1 or -1; x % Bytes picks the constant of the byte's
// channel.
IppStatus AddSubC(const Ipp8u* value, Ipp8u* p, int step, IppiSize roi, int scale, int Bytes, int Sign)
{
    if (const IppStatus s = CheckRegion(value, p, roi))
        return s;
    for (int y = 0; y < roi.height; ++y) {
        Ipp8u* d = p + intptr_t(y) * step;
        // A negative difference becomes 0 before scaling, but a sum over 255 is not cut until
        // after it: 250 + 20 with scale 1 gives 135, not 127.
        for (int x = 0; x < roi.width * Bytes; ++x)
            d[x] = Scaled(std::max(0, d[x] + Sign * value[x % Bytes]), scale);
    }
    return ippStsNoErr;
}

IppStatus MulC(const Ipp8u* value, Ipp8u* p, int step, IppiSize roi, int scale, int Bytes)
{
    if (const IppStatus s = CheckRegion(value, p, roi))
        return s;
    for (int y = 0; y < roi.height; ++y) {
        Ipp8u* d = p + intptr_t(y) * step;
        // Products reach 65025 and are saturated only after scaling: 200 x 128 with scale 8 gives
        // 100.
        for (int x = 0; x < roi.width * Bytes; ++x)
            d[x] = Scaled(d[x] * value[x % Bytes], scale);
    }
    return ippStsNoErr;
}

} // namespace

IppStatus ippiCopy_8u_C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    return CopyChannels(pSrc, srcStep, 4, pDst, dstStep, 4, 4, roiSize);
}
IppStatus ippiCopy_8u_C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    return CopyChannels(pSrc, srcStep, 3, pDst, dstStep, 3, 3, roiSize);
}
// The fourth byte of each destination pixel keeps its old value.
IppStatus ippiCopy_8u_C3AC4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    return CopyChannels(pSrc, srcStep, 3, pDst, dstStep, 4, 3, roiSize);
}
IppStatus ippiCopy_8u_AC4C3R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    return CopyChannels(pSrc, srcStep, 4, pDst, dstStep, 3, 3, roiSize);
}
// Writes the first byte of each four-byte pixel only, so the channel filled depends on where pDst
// points.
IppStatus ippiCopy_8u_C1C4R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    return CopyChannels(pSrc, srcStep, 1, pDst, dstStep, 4, 1, roiSize);
}
// The unnamed last argument has no effect.
IppStatus ippiCopyManaged_8u_C1R(const Ipp8u* pSrc, int srcStep, Ipp8u* pDst, int dstStep, IppiSize roiSize, int)
{
    return CopyChannels(pSrc, srcStep, 1, pDst, dstStep, 1, 1, roiSize);
}

IppStatus ippiSet_8u_C3R(const Ipp8u value[3], Ipp8u* pDst, int dstStep, IppiSize roiSize)
{
    if (const IppStatus s = CheckRegion(value, pDst, roiSize))
        return s;
    for (int y = 0; y < roiSize.height; ++y) {
        Ipp8u* d = pDst + intptr_t(y) * dstStep;
        // Writes whole pixels up to the region's width and leaves the rest of the row alone.
        for (int x = 0; x < roiSize.width; ++x)
            std::memcpy(d + 3 * x, value, 3);
    }
    return ippStsNoErr;
}

IppStatus ippiCopyConstBorder_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep,
                                     IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth,
                                     const Ipp8u value[3])
{
    // Null has to be refused here, because CopyWithBorder takes a null value as a request to
    // replicate the edge.
    if (!value)
        return ippStsNullPtrErr;
    return CopyWithBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth, 3,
                          value);
}
IppStatus ippiCopyConstBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst, int dstStep,
                                     IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth,
                                     const Ipp8u value[4])
{
    // As for three channels, a null value would otherwise turn into edge replication.
    if (!value)
        return ippStsNullPtrErr;
    return CopyWithBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth, 4,
                          value);
}
IppStatus ippiCopyReplicateBorder_8u_C3R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                         int dstStep, IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth)
{
    return CopyWithBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth, 3,
                          nullptr);
}
IppStatus ippiCopyReplicateBorder_8u_C4R(const Ipp8u* pSrc, int srcStep, IppiSize srcRoiSize, Ipp8u* pDst,
                                         int dstStep, IppiSize dstRoiSize, int topBorderHeight, int leftBorderWidth)
{
    return CopyWithBorder(pSrc, srcStep, srcRoiSize, pDst, dstStep, dstRoiSize, topBorderHeight, leftBorderWidth, 4,
                          nullptr);
}

IppStatus ippiAddC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor)
{
    return AddSubC(value, pSrcDst, srcDstStep, roiSize, scaleFactor, 3, 1);
}
IppStatus ippiAddC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor)
{
    return AddSubC(value, pSrcDst, srcDstStep, roiSize, scaleFactor, 4, 1);
}
// Computes pixel minus value; where the value is larger the result is 0.
IppStatus ippiSubC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor)
{
    return AddSubC(value, pSrcDst, srcDstStep, roiSize, scaleFactor, 3, -1);
}
IppStatus ippiSubC_8u_C4IRSfs(const Ipp8u value[4], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor)
{
    return AddSubC(value, pSrcDst, srcDstStep, roiSize, scaleFactor, 4, -1);
}
IppStatus ippiMulC_8u_C3IRSfs(const Ipp8u value[3], Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize, int scaleFactor)
{
    return MulC(value, pSrcDst, srcDstStep, roiSize, scaleFactor, 3);
}

IppStatus ippiAlphaPremul_8u_AC4IR(Ipp8u* pSrcDst, int srcDstStep, IppiSize roiSize)
{
    // The one pointer is passed twice to satisfy the two-pointer check.
    if (const IppStatus s = CheckRegion(pSrcDst, pSrcDst, roiSize))
        return s;
    for (int y = 0; y < roiSize.height; ++y) {
        Ipp8u* d = pSrcDst + intptr_t(y) * srcDstStep;
        for (int x = 0; x < roiSize.width; ++x, d += 4) {
            // Alpha itself is not changed, so a second call would multiply the colours by it
            // again. Adding 127 rounds to nearest: 200 with alpha 128 gives 25727 / 255 = 100, and
            // alpha 255 leaves a colour unchanged.
            const int a = d[3];
            for (int c = 0; c < 3; ++c)
                d[c] = Ipp8u((d[c] * a + 127) / 255);
        }
    }
    return ippStsNoErr;
}
