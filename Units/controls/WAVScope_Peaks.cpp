// Peak columns: the sample's minimum and maximum per step (half a pixel or one) read from the
// display mip-maps where a step is long, placed to 1/4096 pixel and split between the two
// columns a step straddles.
#include <algorithm>
#include <cstdlib>

#include "Units/base/Rounding.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/DIBVSegY.h"

namespace {
// Narrows a joined span by up to a quarter pixel on each side.
constexpr int8_t NarrowStep = -1;
} // namespace

void THQWAVScope::DrawWaveData_HQ_Scale(TDIB& DIB, int64_t x, double Scale, double y, double h, uint32_t Color,
                                        int32_t Alpha, int32_t ChanSel)
{
    TWAVSample* S = FWAVSample;
    if (!S || S->Length < 1)
        return;
    int32_t StepsPerPixel = 1, Step = 4096;
    TSegWeight Weight = LineWeight;
    if (DoubleAccuracy) {
        // From here on Scale means frames per half-pixel step, no longer frames per pixel.
        Scale *= 0.5;
        StepsPerPixel = 2;
        Step = 2048;
        if (!FancyMode)
            Weight = 0;
    }
    Weight = std::clamp(Weight, 0, 3);
    const double m = h * VisScale * (1.0 / 16383);

    const TWAVMipMap* MipMap = nullptr;
    bool MipMapOnly = false;
    if (MaxQuality != 0) {
        const int32_t B = std::abs(MaxQuality);
        const int64_t Frames = Round(Scale);
        // Short steps read the samples directly. With MaxQuality = -96 the mip-map comes in at 96
        // * 5 / 4 = 120 frames per step and whole blocks alone are read from 288; a positive value
        // never sets MipMapOnly.
        if (Frames >= B * 5 / 4) {
            MipMap = &S->GetMipMap(B, ChanSel);
            MipMapOnly = MaxQuality < 0 && Frames >= 3 * int64_t(B);
        }
    }

    const TRect& Clip = DIB.ClipR();
    const int64_t First = std::max<int64_t>(x, Clip.Left - 1);
    int64_t v = (First - x) * StepsPerPixel;
    // Column positions are fixed point, 4096 to a pixel. Drawing starts one step left of First, so
    // in half-pixel steps the first block straddles First - 1 and First.
    int64_t u = First * 4096 - Step;
    int64_t a = std::max<int64_t>(0, Round(double(v) * Scale - 0.5));
    const int64_t Length = S->Length;

    const auto PeakOf = [&](int64_t From, int64_t Count) {
        T16IDPeak P{32767, -32768};
        S->GetDisplayPeak_MipMap(int32_t(From), int32_t(Count), ChanSel, P, MipMap, MipMapOnly);
        return P;
    };
    TVSegY Seg;
    {
        // A single frame gives the first column something to join on to; the index is held to the
        // last frame in case a already lies at or past the end.
        const T16IDPeak P = PeakOf(std::min(a, Length - 1), 1);
        const double mc = m * ColumnGain(DIB, x, u >> 12);
        Seg.Advance(float(y - P.Min * mc), float(y - P.Max * mc), NarrowStep, VSegY_FirstColumn);
    }
    const auto& W = SegWeights[size_t(Weight)];
    const int64_t End = int64_t(Clip.Right) * 4096;
    while (u < End && a <= Length) {
        ++v;
        int64_t b = a;
        // Each boundary is computed from the step number, not added up, so rounding errors don't
        // build up over a long drawing. A block runs from the previous boundary to this one; when
        // zoomed in so far that both round to the same frame, n = 1 reads that frame again.
        a = Round(double(v) * Scale - 0.5);
        int64_t n = std::max<int64_t>(a - b, 1);
        // The last block ends at the last frame.
        if (b + n > Length) {
            n = std::max<int64_t>(Length - b, 1);
            b = Length - n;
        }
        const T16IDPeak P = PeakOf(b, n);
        const int64_t Col = u >> 12;
        const double mc = m * ColumnGain(DIB, x, Col);
        Seg.Advance(float(y - P.Min * mc), float(y - P.Max * mc), NarrowStep, 0);
        if (FancyMode) {
            Seg.yMax1 = float(y);
            Seg.yMin1 = float(y);
        }
        // The fraction of u is the share that goes to the next column. With Alpha = 256, u = 2048
        // gives 128 to column 1 and 128 to column 0; u = 4096 gives k = 0 and everything to column
        // 1. Whole-pixel steps have no fraction, so only the second call draws.
        const int32_t k = int32_t((Alpha * (u & 4095)) >> 12);
        if (k > 0)
            DIB.FillVSegment_GradUpDown(int32_t(Col + 1), Seg.yMax1, Seg.yMax2, Seg.yMin1, Seg.yMin2, Color, Weight,
                                        W[size_t(std::min(k, 256))]);
        // Both shares pass through the weight table, with the index capped at 256, and a share of
        // zero is skipped.
        if (Alpha > k)
            DIB.FillVSegment_GradUpDown(int32_t(Col), Seg.yMax1, Seg.yMax2, Seg.yMin1, Seg.yMin2, Color, Weight,
                                        W[size_t(std::min(Alpha - k, 256))]);
        u += Step;
    }
}
