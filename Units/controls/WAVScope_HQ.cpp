// The waveform scope: its settings, the column gains and the whole sample drawn across a
// rectangle in one or two lanes.
#include <algorithm>

#include "Units/audio/DSP_Resample.h"
#include "Units/audio/FFTBank.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/ProceduralSkinDrawing.h"

THQWAVScope::THQWAVScope(TComponent* AOwner) : TCustomWAVScope(AOwner), Resampler(std::make_unique<TResampler>())
{
    // The base constructor runs its own SetLineColor, not the override here, so the pixel colour
    // has to be derived again.
    FDrawColor = OpaqueFromTColor(uint32_t(LineColor()));
    Resampler->SetIPMethod(IP_Sinc256);
}

THQWAVScope::~THQWAVScope()
{
    SetOptions(0);
    SetSpecNumBands(0, 0);
}

void THQWAVScope::SetLineColor(TColor Value)
{
    TCustomWAVScope::SetLineColor(Value);
    FDrawColor = OpaqueFromTColor(uint32_t(Value));
}

void THQWAVScope::SetVisMode(int32_t Value)
{
    FVisMode = Value;
    // Comes before Animate because the UpdatePaintSize override fits the spectrogram's bands to
    // the height in mode 1.
    UpdatePaintSize();
    Animate(true);
}

void THQWAVScope::SetMultiChannel(bool Value)
{
    FMultiChannel = Value;
    UpdatePaintSize();
    Animate(true);
}

void THQWAVScope::InitScopeColumnMul(int32_t Length, float Value)
{
    if (Length >= 1)
        ScopeColumnMul.assign(size_t(Length), Value);
    else
        ScopeColumnMul.clear();
}

float THQWAVScope::ColumnMulAt(int64_t Index) const
{
    if (ScopeColumnMul.empty())
        return 1;
    // Indexes outside the table take the nearest end: with 3 entries, -2 reads entry 0 and 7 reads
    // entry 2.
    return ScopeColumnMul[size_t(std::clamp<int64_t>(Index, 0, int64_t(ScopeColumnMul.size()) - 1))];
}

float THQWAVScope::ColumnGain(const TDIB& DIB, int64_t x, int64_t Column) const
{
    if (ScopeColumnMul.empty())
        return 1;
    // Entry 2 belongs to the first drawn column inside the clip. With Left = 0, x = 10 gives
    // Origin 8 and x = -50 gives Origin -2, so columns 10 and 0 both read entry 2; the entries
    // before it serve the columns just to the left.
    const int64_t Left = DIB.ClipR().Left;
    const int64_t Origin = x < Left ? Left - 2 : x - 2;
    return ColumnMulAt(Column - Origin);
}

void THQWAVScope::DrawWaveData_HQ(TDIB& DIB, const TRect& R, uint32_t Color)
{
    const int32_t W = R.Right - R.Left;
    if (!FWAVSample || W <= 0)
        return;
    const double Scale = double(FWAVSample->Length) / W;
    if (FVisMode != 0) {
        DrawWaveData_Spec_Scale(DIB, R.Left, Scale, R.Top, R.Bottom - R.Top);
        return;
    }
    const int32_t Lanes = FMultiChannel && FWAVSample->FNumChans == 2 ? 2 : 1;
    // For 100 rows Half is 49; two lanes get (49 - 1) * 0.5 = 24 each, centred on rows 24 and 75,
    // which leaves rows 49 and 50 free between them.
    float Half = float((R.Bottom - R.Top - 1) / 2);
    if (Lanes == 2)
        Half = (Half - 1) * 0.5f;
    for (int32_t Lane = 0; Lane < Lanes; ++Lane) {
        const double Centre = Lane == 0 ? R.Top + Half : R.Bottom - 1 - Half;
        const int32_t ChanSel = Lanes == 1 ? -1 : Lane;
        // With MaxAutoSinc at its default of 0 this holds at every zoom; the sinc line needs a
        // larger limit.
        if (Scale >= MaxAutoSinc)
            DrawWaveData_HQ_Scale(DIB, R.Left, Scale, Centre, Half, Color, LineAlpha, ChanSel);
        else
            DrawWaveData_Sinc_Scale(DIB, R.Left, Scale, Centre, Half, Color, LineAlpha, ChanSel);
    }
}

void THQWAVScope::DrawWaveData()
{
    if (!FWAVSample)
        return;
    TDIB* DIB = PaintDIB ? PaintDIB.get() : QuickCanvas().FDIB;
    if (!DIB)
        return;
    const TRect R{0, 0, Width(), Height()};
    DrawWaveData_HQ(*DIB, R, FDrawColor);
    DrawLoopPoints(*DIB, R);
}
