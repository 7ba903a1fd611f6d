/*
 * Looks a border style up in a table of design widths and scales it to the display, for the normal
 * and the maximized state together.
 */
#include "Units/gui/VectorFormBorders.h"

#include "Units/base/Rounding.h"

namespace {

struct TBorderStyleRow {
    int32_t BorderX, BorderY, MarginX, MarginY;
    bool Resizable;
    int32_t MaxBorderX, MaxBorderY;
};

// The style is the index, so the rows must keep the order of the enum; at() throws for a value
// past the last row.
constexpr std::array<TBorderStyleRow, 6> BorderStyleRows{{
    {0, 0, 0, 0, false, 0, 0},   // vfbsNone
    {1, 1, 2, 2, false, 0, 0},   // vfbsMinimal
    {4, 4, -2, -2, false, 0, 0}, // vfbsSingle
    {7, 7, -5, -4, false, 0, 0}, // vfbsPopup
    {6, 6, -2, -2, true, 0, 0},  // vfbsSizable
    {6, 6, -2, -2, true, 4, 4},  // vfbsSizableAltMax
}};

} // namespace

TVectorFormBorders VectorFormBorders(TVectorFormBorderStyle Style, float Scaling, bool NoMaximizedBorder)
{
    const TBorderStyleRow& Row = BorderStyleRows.at(Style);
    auto Scaled = [Scaling](int32_t V) { return int32_t(Round(double(V) * Scaling)); };
    TVectorFormBorders B;
    B.CaptionMargin[0] = {Scaled(Row.MarginX), Scaled(Row.MarginY)};
    const int32_t MX = Scaled(Row.MaxBorderX), MY = Scaled(Row.MaxBorderY);
    B.WindowBorder_Maximized = {MX, MY, MX, MY};
    // Cancels the maximized border: a width of 4 at scaling 1.5 gives MX 6 and X -6, or -3 once
    // Scaled(2) is added below.
    B.CaptionMargin[1] = {-MX, -MY};
    if (!NoMaximizedBorder) {
        B.CaptionMargin[1].X += Scaled(2);
        B.CaptionMargin[1].Y += Scaled(1);
    }
    const int32_t BX = Scaled(Row.BorderX), BY = Scaled(Row.BorderY);
    B.WindowBorder = {BX, BY, BX, BY};
    B.Resizable = Row.Resizable;
    return B;
}
