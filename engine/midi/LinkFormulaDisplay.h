#pragma once
// What a link window's formula box shows once its text is compiled: the message, where an
// error starts, and the colours of the curve and the edit's selection.
#include <cstdint>
#include <string>

class TFormulaEval;

// Colours: the error label when it alerts (Windows order, orange-red); the curve; the
// formula's selection.
inline constexpr uint32_t LinkAlertTColor = 0x2038FF;
inline constexpr uint32_t CurveColorCompiled = 0xFF9FD9F2, CurveColorDefault = 0xFFC3BFB9, CurveColorError = 0xFF2038FF;
inline constexpr uint32_t FormulaSelectionColor = 0xFF0080FF, FormulaErrorSelectionColor = 0xFFFF3820;

struct TFormulaDisplay {
    std::u16string Message;
    bool Error = false;
    int32_t ErrorPos = -1; // the edit selects from here to the end
    uint32_t CurveColor = CurveColorDefault;
    uint32_t SelectionColor = FormulaSelectionColor;
};

// Releases Formula and compiles Text into it (nullptr for the default or an error).
TFormulaDisplay CompileDisplayFormula(const std::u16string& Text, TFormulaEval*& Formula);

// The curve's hint for the pointer at input In: both with two decimals.
std::u16string FormulaCurveHintText(TFormulaEval* Formula, double In);
