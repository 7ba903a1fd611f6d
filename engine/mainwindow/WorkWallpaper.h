#pragma once
// The work area's procedural wallpaper: its definition file (background colours, caption, dot
// grid) and its painting into a bitmap of the work panel's size.
#include <cstdint>
#include <string>

class TDIB;
class TQuickFont;

// Pixel colours 0xAARRGGBB.
struct TWallpaperDefinition {
    uint32_t Color1 = 0xFF6B747C;
    uint32_t Color2 = 0xFF6B747C - 1316888;
    std::u16string Caption = u"O";
    double CaptionSize = 150;
    uint32_t CaptionColor = 0;
    uint32_t GlowColor = 0; // 0: no glow
    double DotSize = 10;    // already scaled for the display
    double Strength1 = 2.0 / 3;
    double Strength2 = 4.0 / 3;
    double Falloff = 1;
    double HFactor = 1;
    double VFactor = 1;
};

// The defaults of a definition at the display's font scale FontScale.
TWallpaperDefinition DefaultWallpaperDefinition(double FontScale);
// Reads FileName over the defaults; a missing or unreadable file gives the defaults.
TWallpaperDefinition ReadWallpaperDefinition(const std::u16string& FileName, double FontScale);

// What the wallpaper writes besides its definition: the fonts of the caption (the main font,
// bold) and of the version line, and that line's text.
struct TWallpaperTexts {
    TQuickFont* CaptionFont = nullptr;
    TQuickFont* VersionFont = nullptr;
    std::u16string VersionText;
};

// The whole wallpaper into DIB (32 bits, its own size) at the display scale FontScale; the
// bitmap stays at 32 bits.
void PaintWorkBackground(TDIB& DIB, const TWallpaperDefinition& Def, double FontScale, const TWallpaperTexts& Texts);
