#pragma once
// The border options of panels and frames, a set stored in 16 bits.
#include <cstdint>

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
