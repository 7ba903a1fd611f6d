/*
 * Measures and draws the mixer's level meters. BuildMeterImages prepares one picture per meter
 * kind, unlit on the left half and lit on the right, and sets the curve factor K, so it comes
 * before measuring and drawing. On each update UpdateFXMeters reads all tracks and bends their
 * levels by the curve, UpdateMeterPositions turns one track's values into pixel positions in
 * TMeterMarks, and DrawFXTrackMeter copies picture parts to match. DrawFXTrackHistory instead
 * draws recent peaks as lines, coloured from the CurrentMeter picture.
 */
#include "engine/mixer/FXMeters.h"

#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFont.h"
#include "platform/dsp_ipp/ipps.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

namespace {

constexpr uint32_t MeterBackColor = 0xFF1D262B;
constexpr uint32_t UnlitTopColor = 0xFF3F484D, UnlitBottomColor = 0xFF363D43;
constexpr uint32_t OverColor = 0xFFFD7830;
constexpr uint32_t HighTopColor = 0xFFFDBB40, HighBottomColor = 0xFFEEC54E;
constexpr uint32_t LowTopColor = 0xFFB8DC4E, LowBottomColor = 0xFFA0DC40;
constexpr uint32_t ScaleLabelColor = 0xFF7A7F83;
// Opacity out of 256 of the unlit picture laid over a disabled meter, about 45%.
constexpr int32_t DisabledDimming = 114;
constexpr int32_t HoldProfile[4] = {0, 224, 224, 0};  // a two-pixel line placed by sub-pixels
// Ticks count in steps of 3 dB downwards: -1 is +3 dB, 0 is 0 dB and 20 is -60 dB.
constexpr int32_t TicksAlternativeFirst = 0, TicksFirst = -1, TicksLast = 20;

std::u16string DecimalText(int32_t Value)
{
    std::u16string Text;
    for (char Ch : std::to_string(Value))
        Text.push_back(char16_t(Ch));
    return Text;
}

int32_t Opacity(double A256) { return int32_t(std::clamp<int64_t>(Round(A256), 0, 255)); }

// The rounded rectangles are tiny: their corners are the corner pixels half covered.
void SoftenCorners(TDIB& DIB, const TRect& R, uint32_t Back)
{
    for (const TRect& C : {TRect{R.Left, R.Top, R.Left + 1, R.Top + 1}, TRect{R.Right - 1, R.Top, R.Right, R.Top + 1},
                           TRect{R.Left, R.Bottom - 1, R.Left + 1, R.Bottom},
                           TRect{R.Right - 1, R.Bottom - 1, R.Right, R.Bottom}})
        DIB.FillRect(C, Back, 128);
}

// A vertical gradient that runs over at least MinHeight, cut to R.
void FillCutGradient(TDIB& DIB, const TRect& R, uint32_t Top, uint32_t Bottom, int32_t MinHeight)
{
    if (R.Bottom <= R.Top)
        return;
    TRect Saved;
    DIB.SaveClipR(Saved);
    DIB.MergeClipR(R, 0);
    // A bar shorter than MinHeight shows only the upper part of the gradient: 30 rows of a 48-row
    // run stop before the bottom colour is reached.
    const TRect G{R.Left, R.Top, R.Right, std::max(R.Bottom, R.Top + MinHeight)};
    DIB.FillRectVGrad(G, Top, Bottom, 256, 0);
    DIB.RestoreClipR(Saved, 0);
}

// The insets are rounded to whole pixels. For an unlit bar 10 wide and 100 high at Left 0, scale 1
// gives {0, 1, 10, 100} and scale 2 gives {1, 1, 9, 99}.
TRect InsetBar(int32_t Left, int32_t Width, int32_t Height, double Side, double Top, double Bottom)
{
    return TRect{Left + int32_t(Round(Side)), int32_t(Round(Top)), Left + Width - int32_t(Round(Side)),
                 Height - int32_t(Round(Bottom))};
}

} // namespace

// A larger factor lifts quiet sounds: level 0.1 reaches about 0.44 of the scale with 41, but only
// about 0.17 with 2.
float MeterCurveFactor(bool AlternativeScale) { return AlternativeScale ? 2.0f : 41.0f; }

// Two halves of four floats per track: the first holds the values, the second is working space for
// UpdateFXMeters.
TFXMeters::TFXMeters() : MeterValues(size_t(2 * 4 * FXTrackCount), 0.0f) {}

TFXMeters::~TFXMeters() = default;

int32_t TFXMeters::S(double X) const { return int32_t(std::floor(X * Scale)); }

// Maps 0 to 0 and 1 to 1 for any positive K; levels above 1 go on past 1.
float TFXMeters::Curve(float V) const { return std::log(1 + K * V) / std::log(1 + K); }

// Y grows downwards. With a height of 120 and a scale height of 100, level 0 lies at 120 and level
// 1 at 20, which leaves 20 rows for louder levels.
float TFXMeters::MeterLevelToY(int32_t Kind, float V) const
{
    const double Curved = std::log1p(double(K) * V) / std::log1p(double(K));
    return float(MeterHeight[size_t(Kind)] - Curved * MeterScaleHeight[size_t(Kind)]);
}

float TFXMeters::MeterYToLevel(int32_t Kind, float Y) const
{
    // Inverse of MeterLevelToY: in the same example Y 20 gives exponent 1 and so level 1. The
    // floor of 1 avoids dividing by a zero scale height.
    const double Exponent = (MeterHeight[size_t(Kind)] - double(Y)) / std::max(MeterScaleHeight[size_t(Kind)], 1);
    return float((std::pow(1.0 + K, Exponent) - 1) / K);
}

void TFXMeters::UpdateFXMeters(const TFXTrack* Tracks)
{
    constexpr int32_t Count = 4 * FXTrackCount;
    float* Values = MeterValues.data();
    float* Scratch = Values + Count;
    for (int32_t T = 0; T < FXTrackCount; ++T)
        Tracks[T].AudioMeter.GetOutPH(Values + 4 * T);
    // The same formula as Curve, run over all tracks at once: multiply by K, add 1, take the
    // logarithm, divide by ln(1 + K). The logarithms go to the scratch half and the result returns
    // to the first half, where UpdateMeterPositions reads it.
    ippsMulC_32f_I(K, Values, Count);
    ippsAddC_32f_I(1, Values, Count);
    ippsLn_32f_A21(Values, Scratch, Count);
    ippsMulC_32f(Scratch, 1 / std::log(1 + K), Values, Count);
}

bool TFXMeters::UpdateMeterPositions(int32_t Track, int32_t Kind, int32_t MeterRHeight, TMeterMarks& Marks) const
{
    bool Changed = false;
    for (size_t I = 0; I < 4; ++I) {
        const float X = MeterValues[size_t(4 * Track) + I];
        // With height 100, scale height 80 and value 0.5 the position is 60. Negative values are
        // held at the bottom, while loud ones may give a position above the top, which DrawBars
        // handles.
        const float Position = float(MeterRHeight) - std::max(0.0f, X * float(MeterScaleHeight[size_t(Kind)]));
        // Comparing bits gives an exact test without tolerance; the result tells the caller
        // whether any of the four marks moved.
        if (std::bit_cast<uint32_t>(Position) != std::bit_cast<uint32_t>(Marks.OutPH[I])) {
            Marks.OutPH[I] = Position;
            Changed = true;
        }
    }
    return Changed;
}

void TFXMeters::DrawBars(TDIB& Target, int32_t X, int32_t Y, const TDIB& Images, const TMeterMarks& Marks) const
{
    // The picture has four columns of width Q: unlit left, unlit right, lit left, lit right. Marks
    // 0 and 1 are the bar tops, marks 2 and 3 the hold lines.
    const int32_t Q = Images.Width() / 4, Height = Images.Height(), Lit = 2 * Q;
    for (int32_t C = 0; C < 2; ++C) {
        const int32_t Column = C * Q, DestX = X + Column;
        const float P = Marks.OutPH[size_t(C)];
        // B is the first fully lit row and Edge the lit share of the row above. A top at 20.3
        // gives B 21 and Edge 0.7, so row 20 later gets the lit colour at 179 of 256.
        int32_t B = std::max(int32_t(std::ceil(P)), 0);
        float Edge = float(B) - P;
        if (B > Height) {
            B = Height;
            Edge = 0;
        }
        if (B > 0)
            Images.DrawPart(Target, DestX, Y, TRect{Column, 0, Column + Q, B});
        const float H = Marks.OutPH[size_t(2 + C)];
        const int32_t I = int32_t(std::floor(H));
        const float D = H - float(I);
        // The hold line is spread over three rows by its fraction: at 20.25, rows 20, 21 and 22
        // get 168, 224 and 56. Rows from B on are left out, since the lit part covers them anyway.
        for (int32_t J = std::max(I, 0); J <= std::min(B - 1, I + 2); ++J) {
            const double A = HoldProfile[J - I] * D + HoldProfile[J - I + 1] * (1 - D);
            Images.AlphaBlend(Target, DestX, Y + J, TRect{Lit + Column, J, Lit + Column + Q, J + 1}, Opacity(A));
        }
        if (B < Height)
            Images.DrawPart(Target, DestX, Y + B, TRect{Lit + Column, B, Lit + Column + Q, Height});
        // Comes after the unlit part and the hold line because it blends over them. B is 0 when
        // the bar passes the top, and then there is no row above to blend.
        if (B > 0 && Edge > 0)
            Images.AlphaBlend(Target, DestX, Y + B - 1, TRect{Lit + Column, B - 1, Lit + Column + Q, B},
                              Opacity(Edge * 256));
    }
}

void TFXMeters::DrawFXTrackMeter(TDIB& Target, int32_t X, int32_t Y, int32_t Kind, const TMeterMarks& Marks,
                                 bool Enabled) const
{
    // Null for a kind without a size, see BuildMeterImages; nothing is drawn then.
    const TDIB* Images = FXMeterIL[size_t(Kind)].get();
    if (!Images)
        return;
    DrawBars(Target, X, Y, *Images, Marks);
    if (!Enabled)
        Images->AlphaBlend(Target, X, Y, TRect{0, 0, Images->Width() / 2, Images->Height()}, DisabledDimming);
}

void TFXMeters::DrawFXTrackHistory(TDIB& Target, int32_t X, int32_t Y, int32_t Kind, TAudioMeter& Meter,
                                   TMeterMarks& Marks, bool Enabled) const
{
    const TDIB* Images = FXMeterIL[size_t(Kind)].get();
    const TDIB* Colors = FXMeterIL[size_t(CurrentMeter)].get();
    if (!Images || !Colors)
        return;
    const int32_t Width = Images->Width() / 2, Height = Images->Height();
    Images->DrawPart(Target, X, Y, TRect{0, 0, Width, Height});
    const int32_t Rows = int32_t(Marks.MeterHistory.size()), R = HistoryRowsPerPixel;
    // The rows are used only when the meter's buffer holds exactly R entries for each; otherwise
    // just the unlit background appears.
    if (Rows > 0 && Meter.HistoryLength == Rows * R) {
        // The row that HistoryPos points into may still be filling, so the loop stops before it.
        // With 4 entries per row, position 41 lies in row 10 and rows up to 9 are taken over. The
        // acquire load keeps the reads of History from moving ahead of it.
        const int32_t AudioRow = (Meter.HistoryPos.load(std::memory_order_acquire) / R) % Rows;
        while (Meter.HistoryLastPos != AudioRow) {
            // Limiting the row first brings an out-of-range HistoryLastPos back into the ring, so
            // the loop can reach AudioRow.
            const int32_t Row = std::clamp(Meter.HistoryLastPos, 0, Rows - 1);
            float L = 0, Rt = 0;
            for (int32_t E = 0; E < R; ++E) {
                L = std::max<float>(L, Meter.History[size_t(Row * R + E)][0]);
                Rt = std::max<float>(Rt, Meter.History[size_t(Row * R + E)][1]);
            }
            Marks.MeterHistory[size_t(Row)] = {Curve(L), Curve(Rt)};
            Meter.HistoryLastPos = (Row + 1) % Rows;
        }
        // The middle of the left lit column: half the picture plus half of a column that is a
        // quarter wide.
        const int32_t ColorX = Colors->Width() / 2 + Colors->Width() / 8;
        // Stays above the bottom border of the lit bar, whose colour would not match the gradient.
        const int32_t ColorBottom = Colors->Height() - 1 - std::max(S(2), 1);
        const float Half = float(Width) / 2, Centre = float(X) + Half;
        for (int32_t Line = 0; Line < std::min(Height, Rows); ++Line) {
            // The newest row is drawn at the top and older ones below it. Adding 2 * Rows keeps
            // the remainder from going negative: with 100 rows and HistoryLastPos 0, the first
            // line reads row 99.
            const auto& V = Marks.MeterHistory[size_t((Meter.HistoryLastPos - 1 - Line + 2 * Rows) % Rows)];
            // The line takes the colour the large meter has at the height of the louder channel.
            const float Top = float(MeterHeight[CurrentMeter]) - std::max(V[0], V[1]) * float(MeterScaleHeight[CurrentMeter]);
            const uint32_t Color = Colors->ReadPixel(ColorX, std::clamp(int32_t(Top), 0, std::max(ColorBottom, 0))) | 0xFF000000;
            const float Left = Centre - std::clamp(V[0], 0.0f, 1.0f) * Half, Right = Centre + std::clamp(V[1], 0.0f, 1.0f) * Half;
            // Whole pixels are filled solid and the ends by their covered share: a left end at
            // 10.3 fills from 11 and gives pixel 10 an opacity of 179.
            const int32_t L0 = int32_t(std::ceil(Left)), R0 = int32_t(std::floor(Right)), Row = Y + Line;
            if (R0 > L0)
                Target.FillRect(TRect{L0, Row, R0, Row + 1}, Color, 256);
            Target.FillRect(TRect{L0 - 1, Row, L0, Row + 1}, Color, Opacity((float(L0) - Left) * 256));
            Target.FillRect(TRect{R0, Row, R0 + 1, Row + 1}, Color, Opacity((Right - float(R0)) * 256));
        }
    }
    if (!Enabled)
        Images->AlphaBlend(Target, X, Y, TRect{0, 0, Width, Height}, DisabledDimming);
}

void TFXMeters::BuildMeterImages(bool ViewWave, bool AlternativeScale)
{
    // K is set before any picture is built, because the ticks and the colour limits are placed
    // through MeterLevelToY.
    K = MeterCurveFactor(AlternativeScale);
    for (int32_t Kind = 0; Kind < MeterKinds; ++Kind) {
        const int32_t W = MeterWidth[size_t(Kind)], H = MeterHeight[size_t(Kind)];
        auto& Images = FXMeterIL[size_t(Kind)];
        // A kind without a size loses its old picture, which makes the draw methods skip it.
        if (W <= 0 || H <= 0) {
            Images.reset();
            continue;
        }
        if (!Images)
            Images = std::make_unique<TDIB>(2 * W, H, 32, true);
        else
            Images->SetSize(2 * W, H, 32);
        BuildUnlit(*Images, Kind, ViewWave, AlternativeScale);
        BuildLit(*Images, Kind);
    }
}

void TFXMeters::BuildUnlit(TDIB& Images, int32_t Kind, bool ViewWave, bool AlternativeScale)
{
    const int32_t W = MeterWidth[size_t(Kind)], H = MeterHeight[size_t(Kind)], Q = W / 2;
    Images.FillRect(TRect{0, 0, W, H}, MeterBackColor, 256);
    for (int32_t C = 0; C < 2; ++C) {
        const TRect Bar = InsetBar(C * Q, Q, H, 0.4 * Scale, 0.6 * Scale, 0.4 * Scale);
        FillCutGradient(Images, Bar, UnlitTopColor, UnlitBottomColor, S(48));
        SoftenCorners(Images, Bar, MeterBackColor);
    }
    // The normal meter gets no ticks in the wave view.
    if (!(Kind == NormalMeter && ViewWave))
        DrawScaleTicks(Images, Kind, AlternativeScale);
}

void TFXMeters::DrawScaleTicks(TDIB& Images, int32_t Kind, bool AlternativeScale)
{
    const int32_t W = MeterWidth[size_t(Kind)], Margin = int32_t(Round(0.2 * W));
    const auto Tick = [&](float Y) {
        const int32_t Row = int32_t(Round(Y));
        Images.Lighten_Mul(TRect{Margin, Row, W - Margin, Row + 1}, float(0x74) / float(0x80));
    };
    if (Kind == NormalMeter) {
        Tick(MeterLevelToY(Kind, 1));
        // The -6 dB tick, at level 0.501, needs a meter taller than 48 scaled pixels.
        if (S(48) < MeterHeight[size_t(Kind)])
            Tick(MeterLevelToY(Kind, std::pow(10.0f, -6.0f / 20)));
        return;
    }
    TQuickFont Font;
    Font.SetName("P_DigitWheel");
    bool Labels = true;
    float Previous = 0;
    for (int32_t J = AlternativeScale ? TicksAlternativeFirst : TicksFirst; J <= TicksLast; ++J) {
        const float Y = MeterLevelToY(Kind, std::pow(10.0f, -3.0f * float(J) / 20));
        const bool First = J == (AlternativeScale ? TicksAlternativeFirst : TicksFirst);
        // The first tick has none before it, so its spacing is measured to the next one.
        const float Spacing = First ? MeterLevelToY(Kind, std::pow(10.0f, -3.0f * float(J + 1) / 20)) - Y : Y - Previous;
        // Equal dB steps move closer together towards the bottom, so once they are under 3 pixels
        // apart the rest are skipped as well.
        if (!First && Spacing < 3)
            break;
        Tick(Y);
        // Once the spacing falls to 9 pixels the labels stay off, while the ticks may go on.
        Labels = Labels && Spacing > 9;
        if (Labels) {
            // Half the spacing, raised to 8 and then capped: at scale 1 a spacing of 20 gives size
            // 10, and one of 30 gives 12 for the first ticks but 10 from J 4 on.
            const int32_t Size = std::min(J < 4 ? S(12) : S(10), std::max(8, int32_t(Round(Spacing / 2))));
            if (Font.Size() != float(Size))
                Font.SetSize(float(Size));
            Images.DrawText(Font, DecimalText(std::abs(3 * J)), double(W) / 2, double(Y) - double(Size) / 4, 2 + 24, ScaleLabelColor, 256);
        }
        Previous = Y;
    }
}

void TFXMeters::BuildLit(TDIB& Images, int32_t Kind)
{
    const int32_t W = MeterWidth[size_t(Kind)], H = MeterHeight[size_t(Kind)], Q = W / 2;
    Images.FillRect(TRect{W, 0, 2 * W, H}, MeterBackColor, 256);
    const int32_t ZeroDB = int32_t(Round(MeterLevelToY(Kind, 1)));
    const int32_t Minus6 = int32_t(Round(MeterLevelToY(Kind, std::pow(10.0f, -6.0f / 20))));
    for (int32_t C = 0; C < 2; ++C) {
        const TRect Bar = InsetBar(W + C * Q, Q, H, Scale / 3, 0.5833 * Scale, Scale / 3);
        // The limits keep Top, Zero, Six and Bottom in order, so on a very low meter a colour zone
        // shrinks to nothing instead of overlapping its neighbour.
        const int32_t Zero = std::clamp(ZeroDB, Bar.Top, Bar.Bottom);
        Images.FillRect(TRect{Bar.Left, Bar.Top, Bar.Right, Zero}, OverColor, 256);
        if (Kind == CurrentMeter) {
            const int32_t Six = std::clamp(Minus6, Zero, Bar.Bottom);
            FillCutGradient(Images, TRect{Bar.Left, Zero, Bar.Right, Six}, HighTopColor, HighBottomColor, 1);
            FillCutGradient(Images, TRect{Bar.Left, Six, Bar.Right, Bar.Bottom}, LowTopColor, LowBottomColor, 1);
        } else {
            FillCutGradient(Images, TRect{Bar.Left, Zero, Bar.Right, Bar.Bottom}, HighTopColor, LowBottomColor, 1);
        }
        // Gloss: white, strongest down the middle of the bar.
        const int32_t BarWidth = Bar.Right - Bar.Left;
        for (int32_t X = 0; X < BarWidth; ++X) {
            // Off is 0 at the middle and near 1 at the sides: a bar 4 pixels wide gets the
            // opacities 6, 18, 18 and 6.
            const double Off = std::fabs(2.0 * (X + 0.5) / BarWidth - 1);
            Images.FillRect(TRect{Bar.Left + X, Bar.Top, Bar.Left + X + 1, Bar.Bottom}, 0xFFFFFFFF,
                            int32_t(Round(0x18 * (1 - Off))));
        }
        Images.DrawRect(Bar, 0xFF000000, 40, 1);
        // Comes last so that the background also softens the corners of the gloss and the outline.
        SoftenCorners(Images, Bar, MeterBackColor);
    }
}
