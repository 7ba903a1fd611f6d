#pragma once
// The mapping formulas a link window offers in its presets menu: a caption and the formula it
// sets, headings (captions starting with "-") without one.
#include <functional>
#include <span>
#include <string>

class TMenuItem;

struct TLinkFormulaPreset {
    const char16_t* Caption;
    const char16_t* Formula; // nullptr for a heading
};

std::span<const TLinkFormulaPreset> LinkFormulaPresets();

// One item per preset under Menu, each hinting its formula; choosing one hands it to OnPick.
void FillLinkFormulaMenu(TMenuItem& Menu, std::function<void(const std::u16string& Formula)> OnPick);
