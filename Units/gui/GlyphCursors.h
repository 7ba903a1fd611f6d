#pragma once
// The program's own mouse cursors: each is one glyph of the cursor font "QVCursors", drawn with
// a black outline, a coloured body and, when the system shows cursor shadows, a soft shadow, at
// a size that follows the "Cursors PPI" setting. They take the place of the system's cursors in
// the screen's cursor list, so every control that sets a cursor shows ours.
#include <climits>
#include <cstdint>

#include "Units/gui/DIBmp.h"
#include "Units/gui/QuickFont.h"
#include "platform/win/Cursors.h"

// An Index that only makes the cursor, without putting it in the screen's list.
constexpr int32_t GlyphCursorUnlisted = INT_MAX;
// The engine's own cursor numbers in the screen's list.
constexpr int32_t FirstEngineCursor = 200;
constexpr int32_t LastEngineCursor = 213;

// Renders Glyph as a cursor and, unless Index is GlyphCursorUnlisted, puts it in the screen's
// list at Index (the one there before is destroyed). Color is a TColor for the body, -1 white;
// Font nullptr is the shared cursor font. 0 when no cursor could be made.
HCURSOR CreateGlyphCursor(char16_t Glyph, int32_t Index, int32_t Color, TQuickFont* Font);
// Every cursor of both tables: the engine's own first, then the system's from -22 up to 0.
void CreateGlyphCursors();
// Gives the system's cursors back at every number that has a glyph.
void FreeGlyphCursors();
// A cursor from the top-left Width x Height pixels of a 32-bit picture with straight alpha.
HCURSOR CreateIconFromDIB(const TDIB& DIB, int32_t Width, int32_t Height, TPoint Hotspot);

// The glyph of a number in the screen's list, 0 for none.
char16_t GlyphOfCursor(int32_t Index);

// Where a glyph lies in its cursor picture: the pen origin (X0, Y0), the extent before the
// rounding and the side B of the square picture.
struct TGlyphCursorBox {
    int32_t X0 = 0, Y0 = 0, W = 0, H = 0, B = 0;
};
// Shadow is 1 with a shadow, else 0; Font is sized and weighted for the outline.
TGlyphCursorBox MeasureGlyphCursor(TQuickFont& Font, char16_t Glyph, int32_t Shadow);

// The cursor size taken at the first cursor made, (0, 0) before; the shared font, nullptr before.
TPoint GlyphCursorSize();
TQuickFont* GlyphCursorFont();

// Start-up: installs the cursor step of the display metrics and runs their start-up, which makes
// the cursors. Shut-down: the system's cursors back, the shared font and the size forgotten.
void InitGlyphCursors();
void DoneGlyphCursors();
