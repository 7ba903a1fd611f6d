/*
 * Draws a rounded gauge bar in two layers: a faint outline over the full width, then, if asked and
 * Max is positive, an opaque part for the value.
 */
#include "Units/gui/GaugeBar.h"

#include <algorithm>

#include "Units/base/Rounding.h"

namespace {

void FillGaugePart(TDIB& DIB, const TRect& Part, int32_t Radius, uint32_t Color)
{
    DIB.FillRoundedRect_A(Part, Radius, Color, 256, true, true, true, true);
}

} // namespace

void DrawGaugeBar(TDIB& DIB, const TRect& R, int32_t Value, int32_t Max, uint32_t Color, TGaugeBarFlags Flags)
{
    // A height of 33 gives cuts of 12, a bar 9 high, radius 3 and line width 2.
    const int32_t Cut = int32_t(Round((R.Bottom - R.Top) * 4 / 11.0));
    const TRect Bar{R.Left, R.Top + Cut, R.Right, R.Bottom - Cut};
    const int32_t h = Bar.Bottom - Bar.Top;
    const int32_t Radius = int32_t(Round(h / 3.0));
    const int32_t LineWidth = std::max<int32_t>(1, int32_t(Round(h / 4.0)));
    DIB.DrawRoundedRect_A(Bar, Radius, LineWidth, Color, 64, true, true, true, true);
    if (!(Flags & GB_FillValue) || Max <= 0)
        return;
    const int32_t At = Bar.Left + int32_t(Round(double(Bar.Right - Bar.Left) * Value / Max));
    if (!(Flags & GB_Centered)) {
        FillGaugePart(DIB, {Bar.Left, Bar.Top, At, Bar.Bottom}, Radius, Color);
        return;
    }
    const int32_t M = (Bar.Left + Bar.Right) / 2;
    // Reaches a pixel to each side of M, so a value at the middle still shows.
    FillGaugePart(DIB, {std::min(At, M - 1), Bar.Top, std::max(At, M + 1), Bar.Bottom}, Radius, Color);
}
