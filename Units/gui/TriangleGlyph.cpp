/*
 * Builds the triangle line by line in a temporary image, from the base towards the tip, then
 * blends the finished image onto the device context in one call.
 */
#include "Units/gui/TriangleGlyph.h"

#include "Units/gui/DIBmp.h"

void DrawTriangleGlyph(HDC DC, int32_t X, int32_t Y, int32_t Size, int32_t Direction, uint32_t Color, int32_t Odd,
                       int32_t Alpha, int32_t EdgeAlpha)
{
    if (Size <= 0 || Direction < 0 || Direction > 3)
        return;
    const int32_t n = (Size + 1) >> 1;
    const bool Columns = Direction < 2;
    const int32_t W = Columns ? n : Size, H = Columns ? Size : n;
    TDIB* Glyph = GetTempDIB(W, H, true);
    // Clears the temporary image first, so that the pixels the triangle leaves out stay
    // transparent in the blend.
    Glyph->FillRect({0, 0, W, H}, 0, 256);
    const uint32_t Pixel = SwapRB(Color) | 0xFF000000u;
    // Step k counts from the base; left and up glyphs have their base at the far side.
    const bool Reversed = Direction == 0 || Direction == 2;
    auto Line = [&](int32_t k, int32_t From, int32_t To, int32_t A) {
        const int32_t s = Reversed ? n - 1 - k : k;
        Glyph->FillRect(Columns ? TRect{s, From, s + 1, To} : TRect{From, s, To, s + 1}, Pixel, A);
    };
    int32_t Lo = 0, Hi = Size;
    for (int32_t k = 0; k < n && Lo < Hi; ++k) {
        Line(k, Lo, Hi, 256);
        if (k >= Odd && k + 1 < n) {
            Line(k + 1, Lo, Lo + 1, EdgeAlpha);
            if (Hi - 1 > Lo)
                Line(k + 1, Hi - 1, Hi, EdgeAlpha);
            ++Lo;
            --Hi;
        }
    }
    const int32_t Left = Columns ? X : X - Size / 2;
    const int32_t Top = Columns ? Y - Size / 2 : Y;
    AlphaBlendToDC(DC, Left, Top, W, H, Glyph->Image().Surface(), 0, 0, Alpha, true);
    Glyph->ReleaseTempDIB();
}
