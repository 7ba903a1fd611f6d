/*
 * Creates a cursor for each nonzero glyph, numbered by table position: index 5 is cursor 10, the
 * coloured one.
 */
#include "engine/mainwindow/MainCursors.h"

#include "Units/gui/GlyphCursors.h"

void CreateMainCursors()
{
    for (int32_t I = 0; I < int32_t(MainCursorGlyphs.size()); ++I) {
        const int32_t Number = FirstMainCursor + I;
        if (MainCursorGlyphs[size_t(I)])
            CreateGlyphCursor(MainCursorGlyphs[size_t(I)], Number, Number == OrangeCursor ? OrangeCursorColor : -1, nullptr);
    }
}
