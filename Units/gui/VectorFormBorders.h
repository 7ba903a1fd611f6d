#pragma once
// The border styles of the vector forms: border widths and caption-bar margins for the normal
// and the maximized state, scaled from their design at 96 pixels per inch.
#include <array>
#include <cstdint>

#include "platform/win/WinTypes.h"

enum TVectorFormBorderStyle : uint8_t { vfbsNone, vfbsMinimal, vfbsSingle, vfbsPopup, vfbsSizable, vfbsSizableAltMax };

// [0] normal, [1] maximized: X the caption bar's left and right margin, Y its top margin
// (negative: the bar reaches into the border).
using TCaptionMargin = std::array<TPoint, 2>;

struct TVectorFormBorders {
    TCaptionMargin CaptionMargin{};
    TRect WindowBorder{0, 0, 0, 0};
    TRect WindowBorder_Maximized{0, 0, 0, 0};
    bool Resizable = false;
};

// Scaling: the display scaling without rounding; each scaled length is rounded to the nearest
// (ties to even). NoMaximizedBorder: the maximized caption bar is not moved off the screen edge.
TVectorFormBorders VectorFormBorders(TVectorFormBorderStyle Style, float Scaling, bool NoMaximizedBorder);
