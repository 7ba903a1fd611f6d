/*
 * Classifies characters by the font cache's own code ranges, and removes the icon class from a
 * text in place.
 */
#include "Units/gui/IconGlyphCodes.h"

#include <algorithm>

#include "platform/fontcache/InTextCodes.h"

void StripIconGlyphs(std::u16string& s)
{
    std::erase_if(s, [](char16_t c) { return GetIconGlyphKind(c) == 1; });
}

int32_t GetIconGlyphKind(char16_t c) { return InTextCodeClass(c); }
