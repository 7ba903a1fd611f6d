#pragma once
// Private-use characters that the font cache reads as codes inside a text: U+E400..U+E4FF
// style codes (kind 1; icon glyphs of a text), U+E500..U+E5FF opacity codes (kind 2).
#include <cstdint>
#include <string>

// Deletes every character of kind 1, as text shadows are drawn without the icons.
void StripIconGlyphs(std::u16string& s);
// 1, 2, or 0 for every other character.
int32_t GetIconGlyphKind(char16_t c);
