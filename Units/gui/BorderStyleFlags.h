#pragma once
// The border styles of panels, scrollers, tab strips and sheets, and the border options that
// the vector frame painter reads from them.
#include <cstdint>
#include <iterator>

enum TQuickBorderStyle : uint8_t {
    bsNone,
    bsUnknown,
    bsRaised,
    bsRounded,
    bsBlack,
    bsSingle,
    bsFlatSingle,
    bsOpaqueSingle,
    bsMiterSingle,
    bsOpaqueMiterSingle,
    bsColorSingle,
    bsColorMiterSingle,
    bsRoomSingle,
    bsDouble,
    bsFlatDouble,
    bsOpaqueDouble,
    bsMiterDouble,
    bsColorDouble,
    bsOutlineDouble,
    bsOpaqueDoubleAlt
};

// The frame a style takes in device pixels, never scaled: none for bsNone, bsUnknown and
// bsRaised, one for bsRounded to bsRoomSingle, two for the double kinds.
inline constexpr int32_t BorderStyleWidths[] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2};
static_assert(std::size(BorderStyleWidths) == bsOpaqueDoubleAlt + 1);

// A set of border options: bit n holds member n, stored in 16 bits.
enum TQuickBorderStyleExFlag : uint16_t {
    bsxSingle = 1 << 0,
    bsxDouble = 1 << 1,
    bsxDoubleAlt = 1 << 2,
    bsxDoubleOutline = 1 << 3,
    bsxRoom = 1 << 4,
    bsxOpaque = 1 << 5,
    bsxColor = 1 << 6,
    bsxMiter = 1 << 7,
    bsxBlackFill = 1 << 8,
    bsxGradient = 1 << 9,
    bsxOldRaised = 1 << 10,
    bsxOldFlat = 1 << 11,
    bsxOldRounded = 1 << 12
};
using TQuickBorderStyleEx = uint16_t;

TQuickBorderStyleEx BorderStyleToFrameCode(TQuickBorderStyle Style);
// The first style whose options equal Code; bsUnknown when none has them.
TQuickBorderStyle FrameCodeToBorderStyle(TQuickBorderStyleEx Code);
// In pixel sizes: 1 for single borders, 2 for the double kinds, else 0.
int32_t BorderSizeOfFlags(TQuickBorderStyleEx Options);
