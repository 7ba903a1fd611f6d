#pragma once
// Sub-pixel drawing for colour-striped displays: Draw runs once per colour byte k = 0, 1, 2 with
// only that byte written and the shape moved by (k - 1) / 3 pixel; the bitmap ends in PM_Normal.
#include "Units/gui/DIBmp.h"

template <typename TDraw> void DrawColourPlanes(TDIB& DIB, TDraw Draw)
{
    DIB.SetPixelMode(PM_ColPlane);
    for (int32_t k = 0; k < 3; ++k) {
        DIB.PixelMode_ColPlane = k;
        Draw(float(k - 1) / 3.0f);
    }
    DIB.SetPixelMode(PM_Normal);
}
