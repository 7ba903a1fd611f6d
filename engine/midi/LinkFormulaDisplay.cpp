/*
 * Turns formula text into what the window shows and swaps the compiled formula in the same step.
 * The caller's pointer is released first, so it is nullptr whenever the text is the default or
 * fails to compile.
 */
#include "engine/midi/LinkFormulaDisplay.h"

#include "engine/midi/LinkFormulas.h"
#include "platform/win/CodePage.h"

#include <cstdio>

namespace {

std::u16string HintTwoDecimals(double X)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.2f", X);
    return Utf8ToUtf16(Text);
}

} // namespace

TFormulaDisplay CompileDisplayFormula(const std::u16string& Text, TFormulaEval*& Formula)
{
    ReleaseLinkFormula(Formula);
    TFormulaDisplay Display;
    if (!IsCustomLinkFormula(Text)) {
        Display.Message = u"(default 1:1 mapping)";
        // -2 keeps the default mapping apart from -1, which a successful compile reports.
        Display.ErrorPos = -2;
        return Display;
    }
    Formula = CompileLinkFormula(Text, Display.Message, Display.ErrorPos);
    if (Formula) {
        Display.CurveColor = CurveColorCompiled;
        return Display;
    }
    Display.Error = true;
    Display.CurveColor = CurveColorError;
    Display.SelectionColor = FormulaErrorSelectionColor;
    return Display;
}

std::u16string FormulaCurveHintText(TFormulaEval* Formula, double In)
{
    // The output is not clamped here, so the hint can show values beyond the drawn curve.
    const double Out = EvaluateLinkFormula(Formula, float(In));
    return u"^^In: " + HintTwoDecimals(In) + u" out: " + HintTwoDecimals(Out) + u"^";
}
