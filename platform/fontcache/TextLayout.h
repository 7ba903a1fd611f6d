#pragma once
// Lays a text out in its rectangle by the format word: lines, wrapping, ellipses, alignment,
// accelerators and in-text codes. The result says where each glyph and underline goes and
// where each character's cell is; drawing and measuring both read it.
#include <vector>

#include "platform/fontcache/FontFace.h"

// Format word bits.
constexpr uint32_t tfHorzMask = 0x3;           // 0 left, 1 right, 2 and 3 centred
constexpr uint32_t tfVertMask = 0x38;          // any of these: one line
constexpr uint32_t tfEndEllipsis = 0x40;
constexpr uint32_t tfStartEllipsis = 0xC0;     // with the end bit
constexpr uint32_t tfMiddleEllipsis = 0x100;
constexpr uint32_t tfWrapAnywhere = 0x400;
constexpr uint32_t tfWrapWords = 0x800;
constexpr uint32_t tfFillWidth = 0x2000;       // alone: one line spread to the full width
constexpr uint32_t tfJustify = 0x6000;         // both bits: wrapped lines spread to the full width
constexpr uint32_t tfNoAccelerator = 0x8000;
constexpr uint32_t tfAllInColor = 0x20000;
constexpr uint32_t tfClipToRect = 0x40000;
constexpr uint32_t tfInkBounds = 0x80000;
constexpr uint32_t tfMeasure = 0x100000;
constexpr uint32_t tfMeasureUnmoved = 0x200000;
constexpr uint32_t tfCharPos = 0x8000000;

struct TPlacedGlyph {
    char32_t Code;
    int32_t X, Baseline; // pen position in pixels
    uint32_t Color;
    int32_t Opacity; // 0..255
};

struct TPlacedUnderline {
    int32_t X1, X2, Baseline;
    uint32_t Color;
    int32_t Opacity;
};

struct TTextLayout {
    std::vector<TPlacedGlyph> Glyphs;
    std::vector<TPlacedUnderline> Underlines;
    std::vector<TQFCharPos> CharPos; // one a UTF-16 unit, then the closing entry
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// Face's lock held by the caller.
void LayoutText(TFontFace& Face, const TQFTextParams& Params, TTextLayout& Layout);
// Pixel coordinate of a layout position, kept inside the integer range.
int32_t ToPixel(double Value);
