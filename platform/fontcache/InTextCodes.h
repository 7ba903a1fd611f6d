#pragma once
// Characters that take no space and change how the characters after them are drawn, until the
// next code of their class. Class 1 (U+E400..U+E4FF) picks an inline style, U+E4FF plain
// again; class 2 (U+E500 + k) draws at k/255 of the opacity.
#include <cstdint>

constexpr char32_t StyleCodeFirst = 0xE400, StylePlain = 0xE4FF;
constexpr char32_t OpacityCodeFirst = 0xE500, OpacityCodeLast = 0xE5FF;

// 0 an ordinary character, 1 a style code, 2 an opacity code.
inline int32_t InTextCodeClass(char32_t Code)
{
    if (Code >= StyleCodeFirst && Code <= StylePlain)
        return 1;
    return Code >= OpacityCodeFirst && Code <= OpacityCodeLast ? 2 : 0;
}

struct TInlineStyle {
    bool OwnColor = false;
    uint32_t Color = 0; // 0xAARRGGBB, when OwnColor
    int32_t Opacity = 255;
    bool Underline = false;
};

inline TInlineStyle InlineStyleOf(char32_t Code)
{
    switch (Code) {
    case 0xE411: return {false, 0, 255, true};         // marked
    case 0xE409: return {true, 0xFFFFC040, 255, false}; // highlight
    case 0xE427: return {true, 0xFF60D0FF, 255, false}; // second highlight
    case 0xE422: return {false, 0, 128, false};         // dim
    case 0xE446: return {true, 0xFFFF5050, 255, false}; // error
    default: return {};                                 // plain, and codes without a style of their own
    }
}
