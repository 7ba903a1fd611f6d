#pragma once
// Lays a text out in its rectangle by the format word: lines, wrapping, ellipses, alignment,
// accelerators and in-text codes. The result says where each glyph and underline goes and
// where each character's cell is; drawing and measuring both read it.
#include <vector>

#include "platform/fontcache/FontFace.h"

// Format word bits.
constexpr uint32_t tfHorzMask = 0x3;           // 0 left, 1 right, 2 and 3 centred
// Any of these makes one line: 8 top, 16 bottom, 24 and 48.. middle, 32 capitals centred,
// 40 lower case (the x-height) centred; 0 lays out several lines from the top.
constexpr uint32_t tfVertMask = 0x38;
constexpr uint32_t tfEndEllipsis = 0x40;
constexpr uint32_t tfStartEllipsis = 0xC0;     // with the end bit
constexpr uint32_t tfMiddleEllipsis = 0x100;
constexpr uint32_t tfWrapAnywhere = 0x400;
constexpr uint32_t tfWrapWords = 0x800;
constexpr uint32_t tfFillWidth = 0x2000;       // alone: one line's letters spread, at most MaxXSpacing each
constexpr uint32_t tfJustify = 0x6000;         // both bits: wrapped lines spread at their spaces
// 0x4000 alone changes nothing, and neither does 0x4000000 (an editable text): it lays out as
// it is shown, so the caret's cells match the drawing.
constexpr uint32_t tfNoAccelerator = 0x8000;
constexpr uint32_t tfAllInColor = 0x20000;
constexpr uint32_t tfClipToRect = 0x40000;
constexpr uint32_t tfInkBounds = 0x80000;
constexpr uint32_t tfMeasure = 0x100000;
constexpr uint32_t tfMeasureUnmoved = 0x200000;
constexpr uint32_t tfCharPos = 0x8000000;

struct TPlacedGlyph {
    const TGlyph* Glyph;
    int32_t X, Baseline; // pen position in pixels
    uint32_t Color;
    int32_t Opacity; // 0..255
};

struct TPlacedUnderline {
    int32_t X1, X2, Baseline;
    uint32_t Color;
    int32_t Opacity;
};

enum class TLayoutItemKind { Glyph, Silent, Break };

// One character of the text: a glyph, something that takes no space, or a line break.
struct TLayoutItem {
    char32_t Code = 0;
    const TGlyph* Glyph = nullptr;
    int32_t Index = 0, Units = 1; // its UTF-16 units
    TLayoutItemKind Kind = TLayoutItemKind::Glyph;
    bool Underline = false;
    bool Elided = false;
    uint32_t Color = 0;
    int32_t Opacity = 255;
    double Width = 0;
};

struct TLayoutLine {
    size_t First = 0, End = 0;  // items
    bool EndsParagraph = true; // a hard break or the text's end, not a wrap
    int64_t EllipsisBefore = -1; // item the ellipsis is drawn in front of
    double ExtraPerGap = 0;
    int32_t Gaps = 0; // where ExtraPerGap goes: spaces, or every glyph when GapsAreSpaces is false
    bool GapsAreSpaces = true;
    size_t GapEnd = 0; // items from here on get no extra space
    uint32_t EllipsisColor = 0;
    int32_t EllipsisOpacity = 255;
    double Width = 0; // visible width, without trailing spaces
};

struct TTextLayout {
    std::vector<TPlacedGlyph> Glyphs;
    std::vector<TPlacedUnderline> Underlines;
    std::vector<TQFCharPos> CharPos; // one a UTF-16 unit, then the closing entry
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    // Working storage kept between calls.
    std::vector<TLayoutItem> Items;
    std::vector<TLayoutLine> Lines;
};

// Face's lock held by the caller. CharPos is filled only when the format asks for it.
void LayoutText(TFontFace& Face, const TQFTextParams& Params, TTextLayout& Layout);
// Pixel coordinate of a layout position, kept inside the integer range.
int32_t ToPixel(double Value);
