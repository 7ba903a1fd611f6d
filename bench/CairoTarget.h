#pragma once
// The bitmap that drawing benchmarks draw on, and a cairo context on the same memory: an ARGB32
// image surface is premultiplied BGRA, like our 32-bit bitmaps.
#include <cairo.h>

#include "Units/gui/DIBmp.h"

// 1920 x 1080 pixels of 32 bits.
inline TDIB& Target()
{
    static TDIB B(1920, 1080, 32, true);
    return B;
}

// Its source is the colour 0xFF336699 at Alpha.
inline cairo_t* CairoOn(TDIB& B, double Alpha = 1)
{
    cairo_surface_t* S = cairo_image_surface_create_for_data(B.ImagePBits(), CAIRO_FORMAT_ARGB32, B.Width(),
                                                             B.Height(), int(B.Stride()));
    cairo_t* Cr = cairo_create(S);
    cairo_surface_destroy(S);
    cairo_set_source_rgba(Cr, 0.2, 0.4, 0.6, Alpha);
    return Cr;
}
