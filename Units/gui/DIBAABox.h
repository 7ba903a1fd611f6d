#pragma once
// The pixels an anti-aliased primitive can touch: the extent (Left, Top)..(Right, Bottom) grown
// by Margin, as (round(Left - Margin) + 1, round(Top - Margin) + 1, round(Right + Margin),
// round(Bottom + Margin)), right and bottom exclusive, intersected with the clip rectangle.
#include "Units/gui/DIBFloatInt.h"
#include "Units/gui/DIBmp.h"

inline bool AABox(const TDIB& DIB, double Left, double Top, double Right, double Bottom, double Margin, TRect& Box)
{
    const TRect R{RoundToPixel(Left - Margin) + 1, RoundToPixel(Top - Margin) + 1, RoundToPixel(Right + Margin),
                  RoundToPixel(Bottom + Margin)};
    return (DIB.BitCount() == 24 || DIB.BitCount() == 32) && DIB.IntersectClipR(R, Box);
}

inline int32_t BoxWidth(const TRect& R) { return R.Right - R.Left; }
inline int32_t BoxHeight(const TRect& R) { return R.Bottom - R.Top; }
