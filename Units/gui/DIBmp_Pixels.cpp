/*
 * Reads, writes and blends single pixels, and builds a table of power curves. SetPixelMode picks
 * the routines for the mode and depth and keeps them in member pointers, so it must run again
 * after FBitCount changes. The picked routines pass their coordinates straight to GetPixelP and
 * take blue in the lowest byte of a colour. GetPixelColor is the slower way in that checks bounds,
 * handles indexed and compressed images and returns red in the lowest byte.
 */
#include <cmath>
#include <cstring>

#include "Units/base/Rounding.h"
#include "Units/gui/DIBArith.h"
#include "Units/gui/DIBmp.h"

// Entry [r][n] is 256 * (n / 256) to the power Exponents[r], so each row runs from 0 to 256 and
// later rows rise faster. For n = 64 the four rows hold 64, 81, 102 and 128.
const std::array<std::array<int32_t, 257>, 4> SegWeights = [] {
    const double Exponents[4] = {1.0, 5.0 / 6.0, 2.0 / 3.0, 0.5};
    std::array<std::array<int32_t, 257>, 4> T{};
    for (int r = 0; r < 4; ++r)
        for (int n = 0; n <= 256; ++n) {
            const double x = n / 256.0;
            // Zero is handled apart because log has no finite value there.
            T[r][n] = int32_t(Round(256.0 * (n == 0 ? 0.0 : std::exp(Exponents[r] * std::log(x)))));
        }
    return T;
}();

namespace {

// Applies Op to the Bytes bytes of the pixel at p and the matching bytes of Color.
template <typename Op> void EachByte(uint8_t* p, int Bytes, uint32_t Color, Op op)
{
    for (int k = 0; k < Bytes; ++k)
        p[k] = op(p[k], uint8_t(Color >> (8 * k)));
}

} // namespace

// Any depth other than 24 gets the routines that touch four bytes per pixel, so the pointers suit
// 24 and 32 bit images. The read routine depends on the depth alone.
void TDIB::SetPixelMode(TPixelMode Value)
{
    FPixelMode = Value;
    const bool Is24 = FBitCount == 24;
    FReadPixel = Is24 ? &TDIB::ReadPixel_24 : &TDIB::ReadPixel_32;
    switch (Value) {
    case PM_Add:
        FDrawPixel = Is24 ? &TDIB::DrawPixel_Add_24 : &TDIB::DrawPixel_Add_32;
        FBlendPixel = Is24 ? &TDIB::BlendPixel_Add_24 : &TDIB::BlendPixel_Add_32;
        break;
    case PM_Sub:
        FDrawPixel = Is24 ? &TDIB::DrawPixel_Sub_24 : &TDIB::DrawPixel_Sub_32;
        FBlendPixel = Is24 ? &TDIB::BlendPixel_Sub_24 : &TDIB::BlendPixel_Sub_32;
        break;
    // One pair serves both depths, since it touches a single byte of the pixel.
    case PM_ColPlane:
        FDrawPixel = &TDIB::DrawPixel_ColPlane;
        FBlendPixel = &TDIB::BlendPixel_ColPlane;
        break;
    default:
        FDrawPixel = Is24 ? &TDIB::DrawPixel_24 : &TDIB::DrawPixel_32;
        FBlendPixel = Is24 ? &TDIB::BlendPixel_24 : &TDIB::BlendPixel_32;
        break;
    }
}

uint32_t TDIB::ReadPixel_24(int64_t x, int64_t y) const
{
    const uint8_t* p = GetPixelP(x, y);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

uint32_t TDIB::ReadPixel_32(int64_t x, int64_t y) const
{
    uint32_t v;
    // memcpy reads the four bytes without any demand on the alignment of the address.
    std::memcpy(&v, GetPixelP(x, y), 4);
    return v;
}

// Writes three separate bytes, because a four-byte store would overwrite the first byte of the
// next pixel.
void TDIB::DrawPixel_24(int64_t x, int64_t y, uint32_t Color)
{
    uint8_t* p = GetPixelP(x, y);
    p[0] = uint8_t(Color);
    p[1] = uint8_t(Color >> 8);
    p[2] = uint8_t(Color >> 16);
}

void TDIB::DrawPixel_32(int64_t x, int64_t y, uint32_t Color) { std::memcpy(GetPixelP(x, y), &Color, 4); }

void TDIB::BlendPixel_24(int64_t x, int64_t y, uint32_t Color, int32_t Alpha)
{
    EachByte(GetPixelP(x, y), 3, Color, [Alpha](uint8_t d, uint8_t c) { return BlendByte(d, c, Alpha); });
}

void TDIB::BlendPixel_32(int64_t x, int64_t y, uint32_t Color, int32_t Alpha)
{
    // The fourth byte is blended as well, with the top byte of Color as its source.
    EachByte(GetPixelP(x, y), 4, Color, [Alpha](uint8_t d, uint8_t c) { return BlendByte(d, c, Alpha); });
}

void TDIB::DrawPixel_Add_24(int64_t x, int64_t y, uint32_t Color)
{
    // The bytes are added as int, so 200 + 100 reaches Sat8 as 300 and not wrapped to 44.
    EachByte(GetPixelP(x, y), 3, Color, [](uint8_t d, uint8_t c) { return Sat8(d + c); });
}

void TDIB::DrawPixel_Add_32(int64_t x, int64_t y, uint32_t Color)
{
    EachByte(GetPixelP(x, y), 4, Color, [](uint8_t d, uint8_t c) { return Sat8(d + c); });
}

void TDIB::BlendPixel_Add_24(int64_t x, int64_t y, uint32_t Color, int32_t Alpha)
{
    EachByte(GetPixelP(x, y), 3, Color, [Alpha](uint8_t d, uint8_t c) { return AddByte(d, c, Alpha); });
}

void TDIB::BlendPixel_Add_32(int64_t x, int64_t y, uint32_t Color, int32_t Alpha)
{
    EachByte(GetPixelP(x, y), 4, Color, [Alpha](uint8_t d, uint8_t c) { return AddByte(d, c, Alpha); });
}

void TDIB::DrawPixel_Sub_24(int64_t x, int64_t y, uint32_t Color)
{
    // The difference is an int too: 50 - 80 reaches Sat8 as -30.
    EachByte(GetPixelP(x, y), 3, Color, [](uint8_t d, uint8_t c) { return Sat8(d - c); });
}

void TDIB::DrawPixel_Sub_32(int64_t x, int64_t y, uint32_t Color)
{
    EachByte(GetPixelP(x, y), 4, Color, [](uint8_t d, uint8_t c) { return Sat8(d - c); });
}

void TDIB::BlendPixel_Sub_24(int64_t x, int64_t y, uint32_t Color, int32_t Alpha)
{
    EachByte(GetPixelP(x, y), 3, Color, [Alpha](uint8_t d, uint8_t c) { return SubByte(d, c, Alpha); });
}

void TDIB::BlendPixel_Sub_32(int64_t x, int64_t y, uint32_t Color, int32_t Alpha)
{
    EachByte(GetPixelP(x, y), 4, Color, [Alpha](uint8_t d, uint8_t c) { return SubByte(d, c, Alpha); });
}

// Changes one byte and leaves the pixel's others as they were. With plane 2 and Color 0x336699 it
// stores 0x33 in the third byte. The plane must be below the number of bytes per pixel.
void TDIB::DrawPixel_ColPlane(int64_t x, int64_t y, uint32_t Color)
{
    GetPixelP(x, y)[PixelMode_ColPlane] = uint8_t(Color >> (8 * PixelMode_ColPlane));
}

void TDIB::BlendPixel_ColPlane(int64_t x, int64_t y, uint32_t Color, int32_t Alpha)
{
    uint8_t& d = GetPixelP(x, y)[PixelMode_ColPlane];
    d = BlendByte(d, uint8_t(Color >> (8 * PixelMode_ColPlane)), Alpha);
}

uint32_t TDIB::GetPixelColor(int32_t X, int32_t Y) const
{
    // A compressed image is expanded whole for each call, so a loop over many pixels is much
    // cheaper after Decompress.
    if (FImage->FCompressed) {
        TDIB Expanded;
        Expanded.AttachNewImage(FImage->CopyExpanded(true));
        return Expanded.GetPixelColor(X, Y);
    }
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight || !FPBits)
        return clNone;
    const uint8_t* Row = GetPixelP(Y);
    const TRGBQuads& T = FImage->FColorTable;
    uint32_t C;
    switch (FBitCount) {
    // The leftmost pixel sits in the highest bit: X = 10 reads byte 1 shifted right by 5.
    case 1: C = T[(Row[X / 8] >> (7 - X % 8)) & 1]; break;
    case 4: C = T[X % 2 ? Row[X / 2] & 15 : Row[X / 2] >> 4]; break;
    case 8: C = T[Row[X]]; break;
    case 16: C = uint32_t(Row[2 * X] | Row[2 * X + 1] << 8); break;
    case 24: C = uint32_t(Row[3 * X]) | uint32_t(Row[3 * X + 1]) << 8 | uint32_t(Row[3 * X + 2]) << 16; break;
    default: C = ReadPixel_32(X, Y); break;
    }
    // Drops the top byte and swaps red and blue: 0x112233 is returned as 0x332211.
    return SwapRB(C & 0xFFFFFF);
}
