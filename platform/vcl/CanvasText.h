#pragma once
// Text of the standard controls: one line in a control font, drawn through the font cache
// straight into the pixels a canvas's device context may touch.
#include <cstdint>
#include <string>

#include "platform/vcl/Controls.h"

class TCanvas;

// The height of a line in Font.
int32_t TextLineHeight(const TFont& Font);
// One line in R of the canvas, in the canvas's font and its colour (0x00BBGGRR or a system
// colour), placed by Alignment and centred vertically; what does not fit ends in an ellipsis.
void CanvasTextRect(TCanvas& Canvas, const TRect& R, const std::u16string& Text, TAlignment Alignment);
