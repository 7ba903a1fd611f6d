#pragma once
// Blends coverage into 32-bit BGRA pixels: each byte d moves to the colour byte c by
// d + floor((c - d) x A / 256), with A = coverage x Alpha x colour alpha x opacity, 0..256.
#include <cstdint>

#include "platform/fontcache/FontFace.h"

struct TPixelTarget {
    uint8_t* Buffer;
    int32_t Stride;
    int32_t ClipLeft, ClipTop, ClipRight, ClipBottom; // pixels that may be written
};

// Opacities of the 256 coverage values for one colour, Alpha and in-text opacity.
struct TCoverageRamp {
    uint32_t Color = 0;
    int32_t Alpha = -1, Opacity = -1;
    int32_t Channels[4] = {}; // blue, green, red, alpha
    uint16_t Weight[256];

    void Prepare(uint32_t AColor, int32_t AAlpha, int32_t AOpacity);
};

void BlendGlyph(const TPixelTarget& Target, const TGlyph& Glyph, int32_t PenX, int32_t Baseline, const TCoverageRamp& Ramp);
void BlendBar(const TPixelTarget& Target, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const TCoverageRamp& Ramp);
