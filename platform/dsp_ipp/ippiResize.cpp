/*
 * Resizes 8-bit images of one, three or four interleaved channels in two passes. For each axis,
 * MakeAxis lists the source indices, integer weights and coverage of every destination index to be
 * written. Resize then filters source rows horizontally into a ring of 16-bit rows, as they are
 * needed, and combines the ring's rows vertically into output rows. Pixels that the mapped source
 * region covers only in part are blended with what the destination holds. The working storage
 * belongs to the thread and is reused, so both axes are rebuilt on each call before any row is
 * processed.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/dsp_ipp/ippi.h"
#include "platform/dsp_ipp/ippiResizeRows.h"

namespace {

using ResizeRows::InterBits; // extra bits of the horizontal pass's results
using ResizeRows::WeightBits;

// The taps of one axis for each written destination index: source indices and weights that sum
// to 1 << WeightBits, and the index's coverage 0..256.
struct TAxis {
    // First is an absolute destination index; a Count of 0 means that nothing is written.
    int First = 0, Count = 0; // written destination indices
    // Taps per index. Tap t of the n-th written index is at n * Taps + t in both Index and Weight.
    int Taps = 0;
    std::vector<int32_t> Index;
    std::vector<int16_t> Weight;
    std::vector<int16_t> Coverage;
};

// Kept per thread across calls, so that a resize allocates only when it is larger than any
// before it on its thread: layered controls resize on their own threads.
struct TResizeScratch {
    TAxis X, Y;
    std::vector<double> Taps;           // one index's weights while an axis is made
    std::vector<int> FirstTap;          // the rest dropping zero taps
    // Index and Weight hold the shortened taps until they are copied back into the axis.
    std::vector<int32_t> Index;
    std::vector<int16_t> Weight;
    std::vector<int16_t> Ring;          // the horizontal pass's rows
    // The source row each ring slot holds, or -1 for none.
    std::vector<int> SlotRow;
    // The ring row behind each vertical tap of the current destination row; taps clamped at the
    // image edge can share one.
    std::vector<const int16_t*> Rows;
    // An output row waiting to be blended by coverage.
    std::vector<Ipp8u> Row;
};

// The next resize on the same thread overwrites the contents, so nothing in them may be kept
// beyond a call.
TResizeScratch& Scratch()
{
    thread_local TResizeScratch S;
    return S;
}

// The filter's weight at distance x from its centre, before normalising: a tent, a cubic reaching
// 2 pixels, or a three-lobed Lanczos window. Halfway between two pixels the cubic gives 0.5625 to
// the two nearest and -0.0625 to the next two, which sum to 1.
double Kernel(int Method, double x)
{
    x = std::fabs(x);
    switch (Method) {
    case IPPI_INTER_LINEAR: return x < 1 ? 1 - x : 0;
    case IPPI_INTER_CUBIC:
        return x < 1 ? 1.5 * x * x * x - 2.5 * x * x + 1 : x < 2 ? -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2 : 0;
    default: {
        // At the centre the formula below would be 0 / 0; its limit is 1.
        if (x < 1e-9)
            return 1;
        if (x >= 3)
            return 0;
        const double px = M_PI * x;
        return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
    }
    }
}

// Must match the distance at which Kernel falls to zero, since the number of taps and the first
// tap are derived from it.
double Radius(int Method) { return Method == IPPI_INTER_LINEAR ? 1 : Method == IPPI_INTER_CUBIC ? 2 : 3; }

// Filters wider than the weights they give (the outer taps of a tent when enlarging) leave
// zero taps at the ends: each index keeps the span of its nonzero taps, all of one length.
void DropZeroTaps(TAxis& A, TResizeScratch& S)
{
    std::vector<int>& First = S.FirstTap;
    First.resize(size_t(A.Count));
    int Span = 1;
    for (int n = 0; n < A.Count; ++n) {
        const int16_t* W = &A.Weight[size_t(n) * A.Taps];
        // The scan stops with f == l at the latest, so a span has at least one tap.
        int f = 0, l = A.Taps - 1;
        while (f < l && !W[f])
            ++f;
        while (l > f && !W[l])
            --l;
        First[size_t(n)] = f;
        Span = std::max(Span, l - f + 1);
    }
    if (Span == A.Taps)
        return;
    std::vector<int32_t>& Index = S.Index;
    std::vector<int16_t>& Weight = S.Weight;
    Index.resize(size_t(A.Count) * Span);
    Weight.assign(size_t(A.Count) * Span, 0);
    for (int n = 0; n < A.Count; ++n)
        for (int t = 0; t < Span; ++t) {
            // An index with a short span can run past its old taps. It then repeats the last
            // source index with weight 0, which keeps the index valid: with 5 taps, a span of 3
            // and a first tap of 3, the third new tap reads old tap 4 and weighs nothing.
            const int From = std::min(First[size_t(n)] + t, A.Taps - 1);
            Index[size_t(n) * Span + t] = A.Index[size_t(n) * A.Taps + From];
            if (First[size_t(n)] + t < A.Taps)
                Weight[size_t(n) * Span + t] = A.Weight[size_t(n) * A.Taps + From];
        }
    A.Taps = Span;
    A.Index.assign(Index.begin(), Index.end());
    A.Weight.assign(Weight.begin(), Weight.end());
}

// Source coordinate s lands at s * Factor + Shift in the destination. Finds the destination
// indices that the source range reaches within the allowed range, then the taps for each.
void MakeAxis(TAxis& A, TResizeScratch& S, int SrcFirst, int SrcCount, int DstFirst, int DstCount, double Factor,
              double Shift, int Method, bool Edge)
{
    // The axis still holds the previous call's values, and the early return below must leave it
    // empty.
    A.First = A.Count = A.Taps = 0;
    const double a = SrcFirst * Factor + Shift, b = (SrcFirst + SrcCount) * Factor + Shift; // the mapped region
    // With Edge every pixel the region touches is written, otherwise only those whose centre lies
    // inside it. For a region from 2.6 to 7.4 that is 2 to 7 with Edge and 3 to 6 without.
    int j0 = Edge ? int(std::floor(a)) : int(std::ceil(a - 0.5));
    int j1 = Edge ? int(std::ceil(b)) : int(std::ceil(b - 0.5));
    j0 = std::max(j0, DstFirst);
    j1 = std::min(j1, DstFirst + DstCount);
    if (j1 <= j0)
        return;
    A.First = j0;
    A.Count = j1 - j0;
    // When not shrinking, a destination pixel spans at most one source pixel, so there is no area
    // to average and the tent takes over.
    if (Method == IPPI_INTER_SUPER && Factor >= 1)
        Method = IPPI_INTER_LINEAR;
    // When shrinking, the kernel is stretched by 1 / Factor so that no source pixel falls between
    // the taps.
    const double Scale = Method == IPPI_INTER_NN || Method == IPPI_INTER_SUPER ? 1 : std::max(1.0, 1 / Factor);
    // The extra tap allows for a filter that starts partway through a pixel. The tent at Factor
    // 0.5 gets 5 taps; when enlarging it gets 3, of which at most 2 are nonzero.
    A.Taps = Method == IPPI_INTER_NN ? 1
             : Method == IPPI_INTER_SUPER ? int(std::ceil(1 / Factor)) + 1
                                          : int(std::ceil(2 * Radius(Method) * Scale)) + 1;
    A.Index.resize(size_t(A.Count) * A.Taps);
    A.Weight.assign(size_t(A.Count) * A.Taps, 0);
    A.Coverage.resize(size_t(A.Count));
    std::vector<double>& W = S.Taps;
    W.resize(size_t(A.Taps));
    const int Last = SrcFirst + SrcCount - 1;
    for (int n = 0; n < A.Count; ++n) {
        const int j = j0 + n;
        // The part of pixel j inside the mapped region, in 256ths: a region starting at 2.6 covers
        // 0.4 of pixel 2, giving 102. It is computed with or without Edge, so border pixels can be
        // partial in both cases.
        A.Coverage[size_t(n)] = int16_t(std::lround(256 * std::clamp(std::min(j + 1.0, b) - std::max(double(j), a), 0.0, 1.0)));
        const double u = (j + 0.5 - Shift) / Factor - 0.5; // the centre in source pixels
        int Start;
        if (Method == IPPI_INTER_NN) {
            Start = int(std::floor(u + 0.5));
            W[0] = 1;
        } else if (Method == IPPI_INTER_SUPER) {
            // Each weight is the length of a source pixel inside the destination pixel's span. At
            // Factor 0.4 with no shift, pixel 1 spans 2.5 to 5 and source pixels 2, 3 and 4 weigh
            // 0.5, 1 and 1.
            const double f0 = (j - Shift) / Factor, f1 = (j + 1 - Shift) / Factor;
            Start = int(std::floor(f0));
            for (int t = 0; t < A.Taps; ++t)
                W[size_t(t)] = std::max(0.0, std::min(f1, Start + t + 1.0) - std::max(f0, double(Start + t)));
        } else {
            // The first source pixel strictly inside the filter's left end.
            Start = int(std::floor(u - Radius(Method) * Scale)) + 1;
            for (int t = 0; t < A.Taps; ++t)
                W[size_t(t)] = Kernel(Method, (Start + t - u) / Scale);
        }
        // Sampled kernel values need not sum to 1, so each is divided by the sum.
        double Sum = 0;
        for (double w : W)
            Sum += w;
        int Total = 0, Biggest = 0;
        for (int t = 0; t < A.Taps; ++t) {
            const size_t k = size_t(n) * A.Taps + t;
            // Taps beyond the source range keep their weight but read the edge pixel.
            A.Index[k] = std::clamp(Start + t, SrcFirst, Last);
            A.Weight[k] = int16_t(std::lround(W[size_t(t)] / Sum * (1 << WeightBits)));
            Total += A.Weight[k];
            if (A.Weight[k] > A.Weight[size_t(n) * A.Taps + Biggest])
                Biggest = t;
        }
        // Rounding can leave the total slightly off: three equal taps miss it by one. The largest
        // tap absorbs the difference, so an area of one value keeps that value.
        A.Weight[size_t(n) * A.Taps + Biggest] += int16_t((1 << WeightBits) - Total);
    }
    DropZeroTaps(A, S);
}

// One source row through the horizontal taps (Taps 0: as many as the axis has). The weights
// keep every result inside 16 bits.
template <int Ch, int Taps>
void HorizontalRowOf(const TAxis& X, const Ipp8u* Row, int16_t* Out)
{
    // A nonzero Taps must equal X.Taps, because T is also the stride through Index and Weight.
    const int T = Taps ? Taps : X.Taps;
    for (int n = 0; n < X.Count; ++n) {
        const int32_t* Idx = &X.Index[size_t(n) * T];
        const int16_t* W = &X.Weight[size_t(n) * T];
        int32_t Acc[Ch] = {};
        for (int t = 0; t < T; ++t) {
            const Ipp8u* p = Row + Idx[t] * Ch;
            for (int c = 0; c < Ch; ++c)
                Acc[c] += W[t] * p[c];
        }
        // Rounds to nearest and keeps InterBits of fraction for the vertical pass. Results can be
        // negative, since the cubic and Lanczos kernels have negative lobes.
        for (int c = 0; c < Ch; ++c)
            Out[n * Ch + c] = int16_t((Acc[c] + (1 << (WeightBits - InterBits - 1))) >> (WeightBits - InterBits));
    }
}

// Checks the arguments, builds both axes and produces the destination rows from top to bottom.
// pBuffer has to be non-null but is not otherwise used.
template <int Ch>
IppStatus Resize(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst, int dstStep,
                 IppiRect dstROI, double xFactor, double yFactor, double xShift, double yShift, int interpolation,
                 Ipp8u* pBuffer)
{
    if (!pSrc || !pDst || !pBuffer)
        return ippStsNullPtrErr;
    const bool Edge = interpolation & IPPI_SUBPIXEL_EDGE;
    const int Method = interpolation & ~IPPI_SUBPIXEL_EDGE;
    int Size;
    // Called for its checks of the method and the regions; the size is not used here.
    if (const IppStatus s = ippiResizeGetBufSize(srcROI, dstROI, Ch, interpolation, &Size))
        return s;
    // The source region is kept inside the image.
    const int x0 = std::max(srcROI.x, 0), y0 = std::max(srcROI.y, 0);
    // Clipping shortens the mapped region but does not move the pixels that remain, because
    // factors and shifts refer to coordinates of the whole source image.
    const int x1 = std::min(srcROI.x + srcROI.width, srcSize.width), y1 = std::min(srcROI.y + srcROI.height, srcSize.height);
    if (x1 <= x0 || y1 <= y0 || xFactor <= 0 || yFactor <= 0)
        return ippStsSizeErr;
    TResizeScratch& S = Scratch();
    TAxis& X = S.X;
    TAxis& Y = S.Y;
    MakeAxis(X, S, x0, x1 - x0, dstROI.x, dstROI.width, xFactor, xShift, Method, Edge);
    MakeAxis(Y, S, y0, y1 - y0, dstROI.y, dstROI.height, yFactor, yShift, Method, Edge);
    // A mapped region that misses the destination region is a success that writes nothing.
    if (!X.Count || !Y.Count)
        return ippStsNoErr;
    // Source rows go through the horizontal pass when a destination row first needs them, into
    // a ring of Y.Taps rows (fewer when the source has fewer): one destination row's taps span at
    // most that many source rows, and both ends of the span only move forward, so a row pushed
    // out is not needed again.
    const size_t InterStride = size_t(X.Count) * Ch;
    const int Slots = std::min(Y.Taps, y1 - y0);
    S.Ring.resize(size_t(Slots) * InterStride);
    int16_t* Inter = S.Ring.data();
    std::vector<int>& SlotRow = S.SlotRow;
    // The ring still holds rows of an earlier resize; -1 matches no source row, so each slot is
    // filled before it is used.
    SlotRow.assign(size_t(Slots), -1);
    // Returns source row r after the horizontal pass, filtering it only if its slot holds another
    // row. Any Slots consecutive rows have different remainders, so the rows of one span never
    // displace each other.
    auto HorizontalRow = [&](int r) {
        const size_t Slot = size_t(r % Slots);
        int16_t* Out = Inter + Slot * InterStride;
        if (SlotRow[Slot] == r)
            return static_cast<const int16_t*>(Out);
        SlotRow[Slot] = r;
        const Ipp8u* Row = pSrc + intptr_t(r) * srcStep;
        // The tap count is the one left after zero taps were dropped, so linear enlarging arrives
        // here with at most two.
        if (Ch == 4 && X.Taps == 2)
            ResizeRows::Horizontal2Taps4(Row, X.Index.data(), X.Weight.data(), X.Count, Out);
        else if (Ch == 4)
            ResizeRows::HorizontalTaps4(Row, X.Index.data(), X.Weight.data(), X.Taps, X.Count, Out);
        else if (X.Taps == 2)
            HorizontalRowOf<Ch, 2>(X, Row, Out);
        else
            HorizontalRowOf<Ch, 0>(X, Row, Out);
        return static_cast<const int16_t*>(Out);
    };
    std::vector<const int16_t*>& Rows = S.Rows;
    Rows.resize(size_t(Y.Taps));
    std::vector<Ipp8u>& Row = S.Row;
    Row.resize(InterStride);
    const bool FullX = std::all_of(X.Coverage.begin(), X.Coverage.end(), [](int16_t c) { return c >= 256; });
    for (int m = 0; m < Y.Count; ++m) {
        // All the pointers are collected before the vertical pass reads through them.
        for (int t = 0; t < Y.Taps; ++t)
            Rows[size_t(t)] = HorizontalRow(Y.Index[size_t(m) * Y.Taps + t]);
        // First is absolute on both axes, so pDst is the origin of the destination image, not the
        // corner of dstROI.
        Ipp8u* Out = pDst + intptr_t(Y.First + m) * dstStep + intptr_t(X.First) * Ch;
        const int CY = Y.Coverage[size_t(m)];
        // Fully covered rows are written straight to the destination, without the intermediate
        // row.
        if (CY >= 256 && FullX) {
            ResizeRows::Vertical(Rows.data(), &Y.Weight[size_t(m) * Y.Taps], Y.Taps, InterStride, Out);
            continue;
        }
        // Pixels partly covered by the mapped region blend onto what is there.
        ResizeRows::Vertical(Rows.data(), &Y.Weight[size_t(m) * Y.Taps], Y.Taps, InterStride, Row.data());
        for (int n = 0; n < X.Count; ++n) {
            // The two coverages multiply: half by half is 128 x 128 / 256 = 64, a quarter. A new
            // value of 200 over an old 100 then gives (12800 + 19200 + 128) >> 8 = 125.
            const int Cover = CY * X.Coverage[size_t(n)] / 256;
            if (Cover >= 256)
                std::copy(&Row[size_t(n) * Ch], &Row[size_t(n) * Ch] + Ch, Out + n * Ch);
            else
                for (int c = 0; c < Ch; ++c)
                    Out[n * Ch + c] = Ipp8u((Row[size_t(n) * Ch + c] * Cover + Out[n * Ch + c] * (256 - Cover) + 128) >> 8);
        }
    }
    return ippStsNoErr;
}

} // namespace

// Reports one byte for every valid request, since the working storage is the thread's own. Resize
// relies on the same checks, so a method added here must also be handled in MakeAxis.
IppStatus ippiResizeGetBufSize(IppiRect srcROI, IppiRect dstROI, int nChannel, int interpolation, int* pSize)
{
    if (!pSize)
        return ippStsNullPtrErr;
    const int Method = interpolation & ~IPPI_SUBPIXEL_EDGE;
    if (Method != IPPI_INTER_NN && Method != IPPI_INTER_LINEAR && Method != IPPI_INTER_CUBIC &&
        Method != IPPI_INTER_SUPER && Method != IPPI_INTER_LANCZOS)
        return ippStsInterpolationErr;
    if (srcROI.width <= 0 || srcROI.height <= 0 || dstROI.width <= 0 || dstROI.height <= 0 || nChannel < 1)
        return ippStsSizeErr;
    *pSize = 1;
    return ippStsNoErr;
}

// The factors and shifts place source coordinate x at x * xFactor + xShift in the destination, and
// likewise for y.
IppStatus ippiResizeSqrPixel_8u_C1R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                                    int dstStep, IppiRect dstROI, double xFactor, double yFactor, double xShift,
                                    double yShift, int interpolation, Ipp8u* pBuffer)
{
    return Resize<1>(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, xFactor, yFactor, xShift, yShift,
                     interpolation, pBuffer);
}

IppStatus ippiResizeSqrPixel_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                                    int dstStep, IppiRect dstROI, double xFactor, double yFactor, double xShift,
                                    double yShift, int interpolation, Ipp8u* pBuffer)
{
    return Resize<3>(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, xFactor, yFactor, xShift, yShift,
                     interpolation, pBuffer);
}

IppStatus ippiResizeSqrPixel_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                                    int dstStep, IppiRect dstROI, double xFactor, double yFactor, double xShift,
                                    double yShift, int interpolation, Ipp8u* pBuffer)
{
    return Resize<4>(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstROI, xFactor, yFactor, xShift, yShift,
                     interpolation, pBuffer);
}

namespace {

// Resizes with the source region's corner placed at pDst. The method and sizes are checked first,
// so a bad size is reported even when a pointer is null too.
template <int Ch>
IppStatus ResizeOld(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst, int dstStep,
                    IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation)
{
    const IppiRect Dst{0, 0, dstRoiSize.width, dstRoiSize.height};
    int Size;
    if (const IppStatus s = ippiResizeGetBufSize(srcROI, Dst, Ch, interpolation, &Size))
        return s;
    // Exists only to give Resize the non-null buffer it asks for.
    std::vector<Ipp8u> Buffer(static_cast<size_t>(Size));
    // The shift cancels the region's offset: with srcROI.x 10 and a factor of 2, the left edge
    // lands at 20 - 20 = 0.
    return Resize<Ch>(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, Dst, xFactor, yFactor, -srcROI.x * xFactor,
                      -srcROI.y * yFactor, interpolation, Buffer.data());
}

} // namespace

IppStatus ippiResize_8u_C3R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                            int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation)
{
    return ResizeOld<3>(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstRoiSize, xFactor, yFactor, interpolation);
}

IppStatus ippiResize_8u_C4R(const Ipp8u* pSrc, IppiSize srcSize, int srcStep, IppiRect srcROI, Ipp8u* pDst,
                            int dstStep, IppiSize dstRoiSize, double xFactor, double yFactor, int interpolation)
{
    return ResizeOld<4>(pSrc, srcSize, srcStep, srcROI, pDst, dstStep, dstRoiSize, xFactor, yFactor, interpolation);
}
