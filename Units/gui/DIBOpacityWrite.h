#pragma once
// Writing computed opacities: 256 and more draw the colour (it replaces the pixel) where the
// primitive says so, otherwise every positive opacity blends; 0 and less leave the pixel.
#include "Units/gui/DIBmp.h"

inline void PutOpacity(TDIB& DIB, int32_t i, int32_t j, uint32_t Color, int32_t Opacity, bool DrawOpaque = true)
{
    if (DrawOpaque && Opacity >= 256)
        DIB.DrawPixel(i, j, Color);
    else if (Opacity > 0)
        DIB.BlendPixel(i, j, Color, Opacity);
}

// The opacities of every pixel of Box, row after row.
inline void PutBoxOpacities(TDIB& DIB, const TRect& Box, const int32_t* Opacity, uint32_t Color, bool DrawOpaque)
{
    for (int32_t j = Box.Top; j < Box.Bottom; ++j)
        for (int32_t i = Box.Left; i < Box.Right; ++i)
            PutOpacity(DIB, i, j, Color, *Opacity++, DrawOpaque);
}

// Additive drawing of a grey colour (all four bytes equal) on 32 bits adds one value to every
// byte of a pixel, through the grey row kernel.
inline bool AddsGrey(const TDIB& DIB, uint32_t Color)
{
    return DIB.PixelMode() == PM_Add && DIB.BitCount() == 32 && Color == (Color & 255) * 0x01010101u;
}
