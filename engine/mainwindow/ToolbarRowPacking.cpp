/*
 * Finds a spot for each bar and records where its rows now end; Y carries over, so the next bar
 * starts from the row the last one reached.
 */
#include "engine/mainwindow/ToolbarRowPacking.h"

#include <algorithm>

namespace {

int32_t RowOf(int32_t Y, int32_t RowSize) { return std::clamp(Y / RowSize, 0, TToolbarRowPacking::RowCount - 1); }

} // namespace

TPoint TToolbarRowPacking::Place(int32_t Width, int32_t Height)
{
    const auto RowsEnd = [&](int32_t Top) {
        int32_t X = 0;
        // With RowSize 24, a bar at Y 0 covers row 0 at height 24, but rows 0 and 1 at height 25.
        for (int32_t R = RowOf(Top, RowSize); R <= RowOf(Top + Height - 1, RowSize); ++R)
            X = std::max(X, RowEnds[size_t(R)]);
        return X;
    };
    int32_t X = RowsEnd(Y);
    // Summed in 64 bits so that a large width cannot overflow.
    while (int64_t(X) + Width > AvailableWidth) {
        const int32_t Next = std::max(Y + RowSize, MinMovedY);
        if (Next / RowSize >= RowCount)
            break;
        Y = Next;
        X = RowsEnd(Y);
    }
    for (int32_t R = RowOf(Y, RowSize); R <= RowOf(Y + Height - 1, RowSize); ++R)
        RowEnds[size_t(R)] = X + Width + Overlap;
    return {X, Y};
}
