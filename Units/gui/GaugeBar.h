#pragma once
// The thin rounded gauge of information labels.
#include <cstdint>

#include "Units/gui/DIBmp.h"

enum TGaugeBarFlag : uint32_t {
    GB_FillValue = 1, // fill the part up to Value
    GB_Centered = 2   // the filled part runs from the middle to Value
};
using TGaugeBarFlags = uint32_t;

// A bar in the middle 3/11 of R's height: an outline in Color (a pixel colour) at opacity 64
// and, with GB_FillValue, the part for Value of Max filled opaque. Max <= 0 fills nothing.
void DrawGaugeBar(TDIB& DIB, const TRect& R, int32_t Value, int32_t Max, uint32_t Color, TGaugeBarFlags Flags);
