#pragma once
// Written by rack_layout_goldens.py; do not edit.
#include <array>
#include <cstdint>

#include "platform/win/WinTypes.h"

struct TRackLayoutGolden {
    int32_t PPI, HeaderWidth, ScrollerWidth;
    std::array<int32_t, 7> Columns; // mute, pan, volume, track, name, select, grid
    int32_t LeftWidth, GridWidth;
    std::array<TRect, 8> NameButtons, Grids; // grids of folded rows empty
    int32_t RowsHeight, MinWidth, MaxWidth;
};

// Rows: RFFFFFRR (F folded).
inline constexpr char RackLayoutRows[] = "RFFFFFRR";
inline const TRackLayoutGolden RackLayoutGoldens[] = {
    {96, 308, 17,
     {0, 16, 33, 55, 55, 147, 163},
     180, 258,
     {{{55, 5, 139, 25}, {55, 30, 139, 50}, {149, 30, 233, 50}, {55, 53, 139, 73}, {149, 53, 233, 73}, {55, 76, 139, 96}, {55, 104, 139, 124}, {55, 134, 139, 154}}},
     {{{163, 0, 421, 30}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {163, 99, 421, 129}, {163, 129, 421, 159}}},
     159, 308, 436},
    {144, 460, 25,
     {0, 24, 49, 81, 81, 219, 243},
     268, 386,
     {{{81, 7, 207, 37}, {81, 45, 207, 75}, {222, 45, 348, 75}, {81, 79, 207, 109}, {222, 79, 348, 109}, {81, 113, 207, 143}, {81, 154, 207, 184}, {81, 199, 207, 229}}},
     {{{243, 0, 629, 45}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {243, 147, 629, 192}, {243, 192, 629, 237}}},
     237, 460, 652},
};
