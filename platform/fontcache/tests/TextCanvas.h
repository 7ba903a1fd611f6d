/*
 * Helpers shared by the font tests. A test makes a TTextCanvas, passes its Params to a font held
 * by TFontHold, and then reads pixels or asks GuardsIntact whether drawing strayed.
 * SizedProperties fills in the properties that the tests vary and leaves the others at their
 * defaults.
 */
#pragma once
// A BGRA pixel area for text tests, framed by guard zones that nothing may touch.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fontcache/FontCache.h"

inline constexpr const char* DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct TTextCanvas {
    static constexpr int32_t Guard = 16;
    static constexpr uint8_t Canary = 0x5A;
    // Declared before Memory because its initialiser uses Stride, and members are initialised in
    // declaration order.
    int32_t Width, Height, Stride;
    std::vector<uint8_t> Memory;

    // Memory starts as canary throughout, then the inner area gets Fill. A 60 by 40 canvas has a
    // stride of (60 + 32) x 4 = 368 bytes and 72 rows.
    TTextCanvas(int32_t W, int32_t H, uint8_t Fill = 0)
        : Width(W), Height(H), Stride((W + 2 * Guard) * 4), Memory(size_t(Stride) * (H + 2 * Guard), Canary)
    {
        for (int32_t Y = 0; Y < H; ++Y)
            std::memset(Pixel(0, Y), Fill, size_t(W) * 4);
    }
    // Coordinates count from the inner area's corner and may go down to -Guard, and up to Guard -
    // 1 past the far edge.
    uint8_t* Pixel(int32_t X, int32_t Y) { return &Memory[size_t(Y + Guard) * Stride + size_t(X + Guard) * 4]; }

    // Sees stray writes within 16 pixels of the area, unless they happen to write the canary
    // value.
    bool GuardsIntact()
    {
        for (int32_t Y = -Guard; Y < Height + Guard; ++Y)
            for (int32_t X = -Guard; X < Width + Guard; ++X)
                if ((X < 0 || Y < 0 || X >= Width || Y >= Height) &&
                    (Pixel(X, Y)[0] != Canary || Pixel(X, Y)[1] != Canary || Pixel(X, Y)[2] != Canary ||
                     Pixel(X, Y)[3] != Canary))
                    return false;
        return true;
    }

    // The buffer starts at the first inner pixel, so a write before it or past a row's end lands
    // in a guard.
    TQFTextParams Params(const char16_t* Text, double L, double T, double R, double B, uint32_t Format,
                         uint32_t Color = 0xFFFFFFFF, int32_t Alpha = 256)
    {
        TQFTextParams P;
        P.Buffer = Pixel(0, 0);
        P.Stride = Stride;
        P.Width = Width;
        P.Height = Height;
        P.Left = L, P.Top = T, P.Right = R, P.Bottom = B;
        P.s = Text;
        P.Color = Color;
        P.Alpha = Alpha;
        P.Format = Format;
        return P;
    }
};

inline TQuickFontProperties SizedProperties(float Height, TQFFilter Filter = QFF_Default, float Weight = 0, float Italic = 0)
{
    TQuickFontProperties P;
    P.Height = Height;
    P.Filter = Filter;
    P.Weight = Weight;
    P.Italic = Italic;
    return P;
}

// Owns one hold on a cached font and gives it back at the end of the scope. Font is null if the
// acquisition failed, and operator-> does not check for that.
struct TFontHold {
    TQuickCachedFont* Font;
    explicit TFontHold(const TQuickFontProperties& P, const char* File = DejaVuSans) : Font(FontCache_AcquireFont(File, P)) {}
    explicit TFontHold(float Height = 20) : TFontHold(SizedProperties(Height)) {}
    // Emptying the source keeps the hold from being released twice.
    TFontHold(TFontHold&& Other) noexcept : Font(Other.Font) { Other.Font = nullptr; }
    ~TFontHold()
    {
        if (Font)
            Font->Release();
    }
    TQuickCachedFont* operator->() const { return Font; }
};
