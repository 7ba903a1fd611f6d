#pragma once
// The colour ramps of the vector canvas's gradient buffers.
#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"

// Lane k = byte k of C (0xAARRGGBB: blue, green, red, alpha) x 128.
inline TFColor ColorToFColor128(uint32_t C) { return TFColor::FromPixel(C).Lighten_Mul(128); }

// Count entries from C (entry 0) along the step D, shaped by Tension and Flags: Tension > 0 eases
// in, < 0 eases out; GradAltCurve makes the ease exponential, GradSmooth rounds both ends. Each
// lane is rounded to nearest and limited to the 16-bit range. A single entry is C.
void BuildGradientRamp(TAgg2DGradientEntry* Buffer, int32_t Count, const TFColor& C, const TFColor& D, float Tension,
                       TAgg2DGradientFlags Flags);
