// Close zoom: the sample as a sinc-interpolated line through one value per pixel column, or as
// one dot per frame.
#include <algorithm>
#include <vector>

#include "Units/audio/DSP_Resample.h"
#include "Units/base/Rounding.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/DIBVSegY.h"

void THQWAVScope::DrawWaveData_Sinc_Scale(TDIB& DIB, int64_t x, double Scale, double y, double h, uint32_t Color,
                                          int32_t Alpha, int32_t ChanSel)
{
    TWAVSample* S = FWAVSample;
    if (!S || S->Length < 1)
        return;
    const double m = h * VisScale;
    const TRect& Clip = DIB.ClipR();
    // Starts one column before the clip so that the line is already under way at its edge. With x
    // = 0 and a clip of 0..100, First is 0 and Count 102: the values belong to columns -1 to 100
    // and the loop below draws columns -1 to 99.
    const int64_t First = std::max<int64_t>(x, Clip.Left - 1);
    const int64_t Skip = First - x;
    const int64_t Count = int64_t(Clip.Right) - First + 2;
    // Fewer than two values means that First lies beyond the clip's right edge.
    if (Count < 2)
        return;
    // Value k is the sample at column First - 1 + k; what lies past the end stays silent.
    std::vector<float> Values(size_t(2 * Count), 0.0f);
    Resampler->SetWAVSample(S, false, -1, -1, -1, -1);
    Resampler->SetStep(Scale);
    // Counted in columns, not frames: with x = -30 and Left = 0, First is -1 and Skip 29, so
    // reading starts 28 columns into the sample, at column -2.
    Resampler->Advance(double(Skip - 1));
    Resampler->Process_32F(Values.data(), int32_t(Count), false);

    const bool Stereo = S->FNumChans == 2;
    const auto ValueAt = [&](int64_t k) -> float {
        if (!Stereo)
            return Values[size_t(k)];
        if (ChanSel < 0)
            return (Values[size_t(2 * k)] + Values[size_t(2 * k + 1)]) * 0.5f;
        return Values[size_t(2 * k + std::min(ChanSel, 1))];
    };
    int64_t Col = First - 1;
    const float y0 = float(y - ValueAt(0) * m * ColumnGain(DIB, x, Col));
    TVSegY Seg;
    // Old and current extents all start at the first value, so the first segment begins there.
    Seg.yMax1 = Seg.yMax2 = Seg.yMin1 = Seg.yMin2 = Seg.OldyMax = Seg.OldyMin = y0;
    // Column c joins the value at c with the one at c + 1.
    for (int64_t k = 1; k < Count; ++k, ++Col) {
        const float yk = float(y - ValueAt(k) * m * ColumnGain(DIB, x, Col));
        Seg.Advance(yk, yk, 0, 0);
        DIB.FillVSegment_GradUpDown(int32_t(Col), Seg.yMax1, Seg.yMax2, Seg.yMin1, Seg.yMin2, Color, LineWeight, Alpha);
    }
}

void THQWAVScope::DrawWaveData_Dots_Scale(TDIB& DIB, int64_t x, double Scale, double y, double h, double DotSize,
                                          uint32_t Color, int32_t Alpha, int32_t ChanSel)
{
    TWAVSample* S = FWAVSample;
    if (!S || S->Length <= 0)
        return;
    const double e = h * VisScale;
    const int64_t d = Round(DotSize);
    const TRect& Clip = DIB.ClipR();
    int64_t i = 0;
    if (x < Clip.Left - d) {
        // Jumps to the first frame whose dot can reach the clip. With x = -100, Left = 0, d = 3
        // and Scale = 0.25 this is Round(97 * 0.25) = 24, drawn at column -4; frame 25 falls on
        // column 0.
        i = std::max<int64_t>(0, Round(double(Clip.Left - d - x) * Scale));
        if (i >= S->Length)
            return;
    }
    const int32_t Chans = S->FNumChans;
    // A channel the sample lacks falls back to its last one. For a negative ChanSel the result
    // goes unused, because the mix branch is taken.
    const TWAVChanNum Chan = TWAVChanNum(std::min(ChanSel, Chans - 1));
    for (; i < S->Length; ++i) {
        const double p = double(x) + double(i) / Scale;
        // The negated test also stops on a NaN position, such as 0 / 0 for frame 0 with a Scale of
        // 0.
        if (!(p < double(Clip.Right + d)))
            break;
        const int32_t Frame = int32_t(i);
        float Value;
        if (ChanSel < 0) {
            Value = S->GetSampleAt(S->DisplayLockData, Frame, 0);
            if (Chans > 1)
                Value = (Value + S->GetSampleAt(S->DisplayLockData, Frame, 1)) / float(Chans);
        } else {
            Value = S->GetSampleAt(S->DisplayLockData, Frame, Chan);
        }
        const double Gain = e * ColumnMulAt(Round(p));
        DIB.DrawCircle_A(float(p), float(y - Value * Gain), float(DotSize - 0.9), float(DotSize), Color,
                         float(Alpha) / 256);
    }
}
