#pragma once
// The simple border painter of panels and the text placement of controls against their glyph.
// Bevel colours are TColor values.
#include <cstdint>

#include "Units/base/AllTools_Color.h"
#include "Units/gui/BorderStyleFlags.h"
#include "Units/gui/DIBmp.h"

enum TTextAlign : uint8_t {
    ttaTopLeft,
    ttaTop,
    ttaTopRight,
    ttaRight,
    ttaBottomRight,
    ttaBottom,
    ttaBottomLeft,
    ttaLeft,
    ttaCenter,
    ttaBitmapLeft,
    ttaBitmapRight,
    ttaBitmapTop,
    ttaBitmapBottom
};

// The same border on a canvas and on a bitmap (opaque, in its origin and clip rectangle). Only
// the raised, single, flat, double and black styles draw here; the others are vector frames.
void DrawQuickBorderGDI(TQuickBorderStyle Style, TCanvas& Canvas, const TRect& R, const TBevelCol& Bevel);
void DrawQuickBorderDIB(TQuickBorderStyle Style, TDIB& DIB, const TRect& R, const TBevelCol& Bevel);
