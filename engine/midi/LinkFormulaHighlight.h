#pragma once
// A formula as its edit box shows it while typing: each run of operator characters wrapped in
// the text renderer's highlight codes.
#include <string>

inline constexpr char16_t FormulaHighlightOn = u'\uE5A0', FormulaHighlightOff = u'\uE5FF';

std::u16string HighlightFormulaOperators(const std::u16string& Text);
