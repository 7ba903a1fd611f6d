/*
 * Draws the same line of text in a range of weights, filters and hintings and compares each sheet
 * with a stored picture. A test builds a list of properties with Look, and CheckGolden gives each
 * one a row, encodes the sheet as PNG and hands it to ExpectGoldenPng. Adding, removing or
 * reordering rows changes the sheet and so needs a new golden.
 */
#include <gtest/gtest.h>

#include "platform/fontcache/tests/TextCanvas.h"
#include "testing/GoldenPng.h"

namespace {

// Draws one labelled row a font; compares the picture with the stored golden, which a
// missing file or VN_UPDATE_GOLDENS=1 makes anew for review.
void CheckGolden(const char* Name, const std::vector<TQuickFontProperties>& Rows)
{
    constexpr int32_t RowHeight = 30, Width = 360;
    TTextCanvas Canvas(Width, RowHeight * int32_t(Rows.size()));
    for (int32_t Y = 0; Y < Canvas.Height; ++Y)
        for (int32_t X = 0; X < Width; ++X) {
            uint8_t* P = Canvas.Pixel(X, Y);
            P[0] = P[1] = P[2] = uint8_t(Y / RowHeight % 2 ? 0x30 : 0x24), P[3] = 255;
        }
    for (size_t I = 0; I < Rows.size(); ++I) {
        TFontHold Font(Rows[I]);
        // The text brings accents, Cyrillic, digits and an underlined accelerator into each row.
        // 0x18 centres it vertically.
        TQFTextParams P = Canvas.Params(u"Velvona Ångström — Ёж 0123 &Mix", 6, double(I) * RowHeight, Width, double(I + 1) * RowHeight,
                                        0x18, 0xFFE8F0FF, 272);
        Font->DrawText(P);
    }
    // Starts at the first inner pixel and steps by the full stride, which leaves the guards out of
    // the picture.
    const std::string Png = EncodePng(Canvas.Pixel(0, 0), Canvas.Stride, Width, Canvas.Height);
    const std::string Path = std::string(VN_TEST_DATA) + "/goldens/" + Name + ".png";
    vntest::ExpectGoldenPng(Path, Png);
}

TQuickFontProperties Look(float Weight, TQFFilter Filter, TQFHinting Hinting, float Italic = 0)
{
    TQuickFontProperties P = SizedProperties(15, Filter, Weight, Italic);
    P.Hinting = Hinting;
    return P;
}

} // namespace

TEST(Looks, Weights)
{
    CheckGolden("weights", {Look(-0.5f, QFF_Default, QFH_Default), Look(0, QFF_Default, QFH_Default),
                            Look(0.5f, QFF_Default, QFH_Default), Look(1, QFF_Default, QFH_Default),
                            Look(0, QFF_Default, QFH_Default, 0.25f)});
}

TEST(Looks, Filters)
{
    std::vector<TQuickFontProperties> Rows;
    // Walks the enum by number, so a filter placed after QFF_OutGlow would not be drawn.
    for (uint16_t F = QFF_None; F <= QFF_OutGlow; ++F)
        Rows.push_back(Look(0, TQFFilter(F), QFH_Default));
    CheckGolden("filters", Rows);
}

TEST(Looks, Hinting)
{
    std::vector<TQuickFontProperties> Rows;
    // The same walk over hintings; QFH_LCD must stay the last value.
    for (uint16_t H = QFH_None; H <= QFH_LCD; ++H)
        Rows.push_back(Look(0, QFF_Default, TQFHinting(H)));
    CheckGolden("hinting", Rows);
}
