#pragma once
// The columns a circle about (x, y) can cover in each row of its box: the outer span reaches
// sqrt(d2^2 - dy^2) + 0.5 from x, the hole (left out, or filled flat for a disc) sqrt(m^2 - dy^2)
// - 0.5, both split at the centre column. Only these columns need per-pixel work.
#include <cstdint>

#include "platform/win/WinTypes.h"

struct TRimRow {
    int32_t OuterL, OuterR; // [OuterL, OuterR): every column within reach of the outer radius
    int32_t HoleL, HoleR;   // [HoleL, HoleR): columns inside the inner radius, within the box;
                            // the rims are [OuterL, HoleL) and [HoleR, OuterR)
};

class TRimSpans {
public:
    // Outer and Inner: box-height scratch arrays of the caller; d2 below 256 allows fast roots.
    TRimSpans(float x, float y, float d2, float m, const TRect& Box, float* Outer, float* Inner);
    TRimRow Row(int32_t j) const;

private:
    float Fx;
    TRect FBox;
    int32_t FCx;
    const float* FOuter;
    const float* FInner;
};
