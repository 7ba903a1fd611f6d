#pragma once
// Pictures of gray drawings as text, for golden comparisons.
#include <cstdio>
#include <string>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/gui/DIBmp.h"

// A legend line ("a=80 b=58", hex gray levels in order of first appearance) and one line of
// letters per row of R; Background shows as '.', a pixel that is not opaque gray as '?'.
inline std::string GrayDump(TDIB& B, const TRect& R, uint32_t Background)
{
    std::vector<int> Levels;
    std::string Rows;
    for (int32_t y = R.Top; y < R.Bottom; ++y) {
        for (int32_t x = R.Left; x < R.Right; ++x) {
            const uint8_t* p = B.GetPixelP(x, y);
            const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
            if (v == Background) {
                Rows += '.';
                continue;
            }
            if (p[0] != p[1] || p[1] != p[2] || p[3] != 255) {
                Rows += '?';
                continue;
            }
            size_t i = 0;
            while (i < Levels.size() && Levels[i] != p[0])
                ++i;
            if (i == Levels.size())
                Levels.push_back(p[0]);
            Rows += char('a' + i);
        }
        Rows += '\n';
    }
    std::string Legend;
    for (size_t i = 0; i < Levels.size(); ++i) {
        char Item[8];
        std::snprintf(Item, sizeof Item, "%s%c=%02X", i ? " " : "", char('a' + i), Levels[i]);
        Legend += Item;
    }
    return Legend + '\n' + Rows;
}

// GrayDump of a W x H picture that nothing was drawn on.
inline std::string BlankGrayDump(int32_t W, int32_t H)
{
    std::string Dump = "\n";
    for (int32_t y = 0; y < H; ++y)
        Dump += std::string(W, '.') + '\n';
    return Dump;
}

// A gray bevel with Lightness 40: face 80, top-left edges 58, bottom-right edges A8, and
// Shade(f) = 80 + round(40 f), e.g. Shade(1.75) C6, Shade(0.25) 8A.
inline TBevelCol GrayBevel()
{
    TBevelCol B;
    B.Color = 0x808080;
    B.TLColor = 0x585858;
    B.BRColor = 0xA8A8A8;
    B.Lightness = 40;
    return B;
}

// Not gray, so that it shows as '.' in the dumps.
constexpr uint32_t GrayDumpBackground = 0xFF103050;
