#pragma once
// A standard font as controls and forms carry it: face name, height, style and colour.
#include <cstdint>
#include <string>

#include "platform/vcl/Graphics.h"

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = uint8_t;

class TFont : public TPersistent {
public:
    std::u16string Name = u"Tahoma";
    int32_t Height = -11; // negative: the em's pixels; positive: the cell's
    TFontStyles Style = 0;
    uint32_t Color = 0; // 0x00BBGGRR
};
