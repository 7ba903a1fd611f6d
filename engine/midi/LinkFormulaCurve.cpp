/*
 * Samples a mapping formula over the inputs 0..1 and draws it as one antialiased line.
 * PaintFormulaCurve lays down background, grid, curve and rim in that order, so the rim covers
 * whatever reaches the edge. FormulaCurveInputAt is the reverse mapping from a pixel to an input
 * and must use the same inset as the painting.
 */
#include "engine/midi/LinkFormulaCurve.h"

#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "platform/dsp_ipp/Agg2DCanvas.h"
#include "engine/midi/LinkFormulas.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t CurveSamplesPerPixel = 3;
constexpr double CurveLineWidth = 1.4;
// Below this the grid would crowd the curve.
constexpr int32_t CurveGridMinHeight = 32;
constexpr uint32_t CurveGridColor = 0xFF4A555C;
constexpr double CurveGridMinAspect = 0.3;

// 0: no grid.
int32_t CurveGridOpacity(TFormulaCurveGrid Grid, int32_t W, int32_t H)
{
    if (Grid == TFormulaCurveGrid::WhenTall)
        return H >= CurveGridMinHeight ? 255 : 0;
    const double Aspect = double(H) / double(W);
    if (Aspect <= CurveGridMinAspect)
        return 0;
    // Height 100 on width 200 gives aspect 0.5, so 0.2 * 255 / 0.7 is about 73; a square gives
    // 255, and taller areas are capped there.
    return std::min<int32_t>(255, RoundInt32((Aspect - CurveGridMinAspect) * 255 / (1 - CurveGridMinAspect)));
}
// The border's rims, from the outside in: dark above and left, light below and right.
constexpr uint32_t CurveRimColors[2][2] = {{0xFF20262A, 0xFF5A666E}, {0xFF2A3135, 0xFF48535A}};
// The curve runs inside the rim, so that outputs 0 and 1 stay visible.
constexpr int32_t CurveInset = int32_t(std::size(CurveRimColors));

} // namespace

std::vector<float> SampleFormulaCurve(TFormulaEval* Formula, int32_t Width)
{
    const int32_t Count = std::max(1, Width * CurveSamplesPerPixel);
    std::vector<float> Samples(size_t(Count), 0.0f);
    for (int32_t I = 0; I < Count; ++I) {
        const float X = Count > 1 ? float(I) / float(Count - 1) : 0.0f;
        // If the formula fails at some input, EvaluateLinkFormula marks it invalid and returns X,
        // so the later samples run along the 1:1 line.
        Samples[size_t(I)] = std::clamp(EvaluateLinkFormula(Formula, X), 0.0f, 1.0f);
    }
    return Samples;
}

void PaintFormulaCurve(TDIB& Dib, const TRect& Area, TFormulaEval* Formula, uint32_t LineColor, int32_t PixelsPerInch,
                       TFormulaCurveGrid Grid)
{
    Dib.FillRect(Area, FormulaCurveBackground, 255);
    const int32_t W = Area.Right - Area.Left, H = Area.Bottom - Area.Top;
    // An empty area must stop here, since the ByAspect grid divides by the width.
    if (W <= 0 || H <= 0)
        return;
    if (const int32_t GridOpacity = CurveGridOpacity(Grid, W, H))
        for (int32_t Q = 1; Q < 4; ++Q) {
            const int32_t X = Area.Left + W * Q / 4, Y = Area.Top + H * Q / 4;
            Dib.FillRect({X, Area.Top, X + 1, Area.Bottom}, CurveGridColor, GridOpacity);
            Dib.FillRect({Area.Left, Y, Area.Right, Y + 1}, CurveGridColor, GridOpacity);
        }
    const int32_t Inset = CurveInset;
    const int32_t PlotW = std::max(1, W - 2 * Inset), PlotH = std::max(1, H - 2 * Inset);
    const std::vector<float> Samples = SampleFormulaCurve(Formula, PlotW);
    TAgg2D& Agg = Dib.Agg2D();
    Agg.resetPath();
    // The samples span PlotW - 1 pixels, from the centre of the first to the centre of the last. A
    // width of 100 leaves a plot of 96, thus 288 samples 95/287 of a pixel apart.
    const double Step = Samples.size() > 1 ? double(PlotW - 1) / double(Samples.size() - 1) : 0;
    for (size_t I = 0; I < Samples.size(); ++I) {
        const double X = Area.Left + Inset + 0.5 + Step * double(I);
        // Y grows downwards, so output 1 lands on the top row of the plot and output 0 on the
        // bottom one.
        const double Y = Area.Top + Inset + 0.5 + (1.0 - Samples[I]) * (PlotH - 1);
        if (I == 0)
            Agg.moveTo(X, Y);
        else
            Agg.lineTo(X, Y);
    }
    Agg.noFill();
    Agg.lineColor(LineColor);
    // The width follows the screen scale: 1.4 at 96 pixels per inch, 2.1 at 144.
    Agg.lineWidth(CurveLineWidth * PixelsPerInch / 96.0);
    Agg.drawPath(TAgg2D::StrokeOnly);
    TRect Rim = Area;
    for (const auto& Colors : CurveRimColors) {
        Dib.Frame3D(Rim, Colors[0], Colors[1], 255);
        Rim = {Rim.Left + 1, Rim.Top + 1, Rim.Right - 1, Rim.Bottom - 1};
    }
}

double FormulaCurveInputAt(int32_t X, int32_t Width)
{
    const int32_t PlotW = std::max(1, Width - 2 * CurveInset);
    // For width 100, X = 2 gives 0 and X = 97 gives 95/95 = 1; pixels on the rim clamp to the
    // nearer end.
    return std::clamp(double(X - CurveInset) / std::max(1, PlotW - 1), 0.0, 1.0);
}
