#pragma once
// Packs tool bars into the rows of a dock site, left to right: each bar goes at the end of the
// rows it covers, or one row lower when it does not fit, down to the sixteenth row.
#include <array>
#include <climits>
#include <cstdint>

#include "platform/win/WinTypes.h"

struct TToolbarRowPacking {
    static constexpr int32_t RowCount = 16;
    int32_t RowSize = 1;
    int32_t Overlap = 0;
    int32_t AvailableWidth = INT_MAX;
    // A bar that moves down goes at least this low (below the control bar).
    int32_t MinMovedY = 0;
    int32_t Y = 0;
    std::array<int32_t, RowCount> RowEnds{};

    void ClearRows() { RowEnds.fill(0); }
    // The bar's place; a bar too wide for every row stays at the last row tried.
    TPoint Place(int32_t Width, int32_t Height);
};
