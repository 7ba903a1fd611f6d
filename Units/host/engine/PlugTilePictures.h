#pragma once
// The pictures of the picker's tiles that are not files: names drawn as text, and the finish
// every preset's own picture gets.
#include <memory>
#include <string>

#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFont.h"

// Lighter by a tenth, with a soft shadow around it.
void FinishPresetPicture(TDIB& Picture);
// Text in Font (already sized) on transparency, MinWidth pixels wide at least.
std::unique_ptr<TDIB> MakeTextTile(TQuickFont& Font, const std::u16string& Text, int32_t MinWidth);
