/*
 * Wraps runs of operator characters in highlight codes in one pass, adding a code only where the
 * character class changes: in 1-Input just the minus sign is enclosed.
 */
#include "engine/midi/LinkFormulaHighlight.h"

namespace {
bool IsFormulaOperator(char16_t C) { return std::u16string_view(u" !%()*+-/<=>[]^").find(C) != std::u16string_view::npos; }
} // namespace

std::u16string HighlightFormulaOperators(const std::u16string& Text)
{
    std::u16string Result;
    bool InRun = false;
    for (char16_t C : Text) {
        const bool Operator = IsFormulaOperator(C);
        if (Operator != InRun)
            Result += Operator ? FormulaHighlightOn : FormulaHighlightOff;
        InRun = Operator;
        Result += C;
    }
    // A text that ends in an operator still needs its run closed.
    if (InRun)
        Result += FormulaHighlightOff;
    return Result;
}
