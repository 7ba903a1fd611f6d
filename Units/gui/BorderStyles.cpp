/*
 * Translates between a border style and its set of options by one table, and derives a border's
 * thickness from the options. The table is indexed by the style's number, so its rows must keep
 * the order of the enumeration.
 */
#include <array>
#include <cstddef>

#include "Units/gui/BorderStyleFlags.h"

namespace {

// Indexed by TQuickBorderStyle; the reverse lookup takes the first match in this order.
constexpr std::array<TQuickBorderStyleEx, 20> BorderStyleOptions = {
    0,                                  // bsNone
    0,                                  // bsUnknown
    bsxOldRaised,                       // bsRaised
    bsxSingle | bsxOldRounded,          // bsRounded
    bsxSingle | bsxBlackFill,           // bsBlack
    bsxSingle,                          // bsSingle
    bsxSingle | bsxOldFlat,             // bsFlatSingle
    bsxSingle | bsxOpaque,              // bsOpaqueSingle
    bsxSingle | bsxMiter,               // bsMiterSingle
    bsxSingle | bsxOpaque | bsxMiter,   // bsOpaqueMiterSingle
    bsxSingle | bsxColor,               // bsColorSingle
    bsxSingle | bsxColor | bsxMiter,    // bsColorMiterSingle
    bsxSingle | bsxRoom,                // bsRoomSingle
    bsxDouble,                          // bsDouble
    bsxDouble | bsxOldFlat,             // bsFlatDouble
    bsxDouble | bsxOpaque,              // bsOpaqueDouble
    bsxDouble | bsxMiter,               // bsMiterDouble
    bsxDouble | bsxColor,               // bsColorDouble
    bsxDoubleOutline | bsxOpaque,       // bsOutlineDouble
    bsxDoubleAlt | bsxOpaque,           // bsOpaqueDoubleAlt
};

} // namespace

// A value beyond the table gives 0, the same as bsNone.
TQuickBorderStyleEx BorderStyleToFrameCode(TQuickBorderStyle Style)
{
    return Style < BorderStyleOptions.size() ? BorderStyleOptions[Style] : 0;
}

// The whole set must match: bsxSingle with bsxGradient is in no row and gives bsUnknown. Code 0
// gives bsNone, which stands before bsUnknown in the table; the other styles have distinct sets
// and come back as themselves.
TQuickBorderStyle FrameCodeToBorderStyle(TQuickBorderStyleEx Code)
{
    for (std::size_t i = 0; i < BorderStyleOptions.size(); ++i)
        if (BorderStyleOptions[i] == Code)
            return TQuickBorderStyle(i);
    return bsUnknown;
}

int32_t BorderSizeOfFlags(TQuickBorderStyleEx Options)
{
    // Tested first, so a set with both bsxSingle and bsxDouble counts as 1. The old raised option
    // alone counts as 0.
    if (Options & bsxSingle)
        return 1;
    return Options & (bsxDouble | bsxDoubleAlt | bsxDoubleOutline) ? 2 : 0;
}
