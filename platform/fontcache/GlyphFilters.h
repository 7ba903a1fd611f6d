#pragma once
// The looks of the Filter property, applied to a glyph's coverage mask. Each filter that
// spreads the mask first pads it by FilterPadding pixels on every side.
#include "platform/fontcache/FontFace.h"

constexpr int32_t FilterPadding = 2;

void ApplyGlyphFilter(TGlyph& Glyph, TQFFilter Filter);
