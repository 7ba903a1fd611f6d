#pragma once
// A small pixel triangle (menu and scroller arrows), drawn onto a device context.
#include <cstdint>

#include "platform/win/DeviceContext.h"

// Direction 0 points left, 1 right, 2 up, 3 down. The glyph is Size pixels across and
// (Size + 1) div 2 deep; the base and the Odd lines after it have the full width, then each
// line loses a pixel at each end, that pixel drawn at EdgeAlpha (0..256). The glyph is centred
// across the direction on (X, Y) and starts there along it (with its tip for left and up, its
// base for right and down); it is blended at Alpha (0..255). Color is a TColor.
void DrawTriangleGlyph(HDC DC, int32_t X, int32_t Y, int32_t Size, int32_t Direction, uint32_t Color, int32_t Odd,
                       int32_t Alpha, int32_t EdgeAlpha);
