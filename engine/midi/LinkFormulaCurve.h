#pragma once
// The curve of a link's mapping formula as link windows draw it: outputs over inputs 0..1,
// clamped to 0..1, on a dark ground with a quarter grid.
#include <cstdint>
#include <vector>

#include "platform/win/WinTypes.h"

class TDIB;
class TFormulaEval;

inline constexpr uint32_t FormulaCurveBackground = 0xFF363F45;

// Three samples a pixel of Width (at least one), each clamped to 0..1; nullptr passes values.
std::vector<float> SampleFormulaCurve(TFormulaEval* Formula, int32_t Width);
// When the quarter grid shows: at full strength once the area is tall enough, or fading in
// as the area turns from wide (height 0.3 of the width) to square.
enum class TFormulaCurveGrid { WhenTall, ByAspect };

// Into Area of Dib; the line is 1.4 pixels wide at 96 pixels per inch.
void PaintFormulaCurve(TDIB& Dib, const TRect& Area, TFormulaEval* Formula, uint32_t LineColor, int32_t PixelsPerInch,
                       TFormulaCurveGrid Grid = TFormulaCurveGrid::WhenTall);
// The input the curve plots at pixel X of an area Width wide: 0 at its rim's inner edge, 1 at
// the other.
double FormulaCurveInputAt(int32_t X, int32_t Width);
