#include "platform/win/DeviceContext.h"

#include <algorithm>
#include <cstring>

struct HDC__ {
    TDCSurface Surface;
    TRect Clip;
};

namespace {

TRect WholeSurface(const TDCSurface& S) { return {0, 0, S.Width, S.Height}; }

int32_t LowBit(uint32_t Mask)
{
    int32_t n = 0;
    while (Mask && !(Mask & 1)) {
        Mask >>= 1;
        ++n;
    }
    return n;
}

// Widens a masked field to 8 bits, its bits repeated below, as displays do.
uint32_t MaskedTo8(uint32_t Value, uint32_t Mask)
{
    if (!Mask)
        return 0;
    const int32_t Shift = LowBit(Mask);
    int32_t Bits = 0;
    for (uint32_t m = Mask >> Shift; m & 1; m >>= 1)
        ++Bits;
    const uint32_t Field = (Value & Mask) >> Shift;
    if (Bits >= 8)
        return Field >> (Bits - 8);
    uint32_t r = Field << (8 - Bits);
    for (int32_t Have = Bits; Have < 8; Have *= 2)
        r |= r >> Have;
    return r & 0xFF;
}

// The pixel at (x, y) as 0xAARRGGBB; sources without alpha give 255.
uint32_t SourcePixel(const TDCSurface& S, int32_t x, int32_t y)
{
    const uint8_t* Row = S.Bits + y * S.Stride;
    switch (S.BitCount) {
    case 1:
    case 4:
    case 8: {
        const int32_t PerByte = 8 / S.BitCount;
        const uint8_t Byte = Row[x / PerByte];
        const int32_t Shift = 8 - S.BitCount * (x % PerByte + 1);
        const uint32_t Index = (Byte >> Shift) & ((1u << S.BitCount) - 1);
        return 0xFF000000u | (S.ColorTable ? S.ColorTable[Index] & 0xFFFFFF : 0);
    }
    case 16: {
        const uint32_t v = uint32_t(Row[2 * x] | Row[2 * x + 1] << 8);
        return 0xFF000000u | MaskedTo8(v, S.Masks[0]) << 16 | MaskedTo8(v, S.Masks[1]) << 8 | MaskedTo8(v, S.Masks[2]);
    }
    case 24:
        return 0xFF000000u | uint32_t(Row[3 * x + 2]) << 16 | uint32_t(Row[3 * x + 1]) << 8 | Row[3 * x];
    default: {
        uint32_t v;
        std::memcpy(&v, Row + 4 * x, 4);
        return v;
    }
    }
}

bool Copy(const TDCSurface& D, const TRect& Clip, int32_t X, int32_t Y, int32_t W, int32_t H, const TDCSurface& S,
          int32_t SX, int32_t SY)
{
    if (!D.Bits || !S.Bits || (D.BitCount != 24 && D.BitCount != 32))
        return false;
    // Clip against the source, then the destination's clip box.
    const int32_t L = std::max({Clip.Left, X, X - SX}), T = std::max({Clip.Top, Y, Y - SY});
    const int32_t R = std::min({Clip.Right, X + W, X - SX + S.Width});
    const int32_t B = std::min({Clip.Bottom, Y + H, Y - SY + S.Height});
    if (L >= R || T >= B)
        return true;
    const bool SameLayout = S.BitCount == D.BitCount;
    for (int32_t y = T; y < B; ++y) {
        uint8_t* Row = D.Bits + y * D.Stride;
        const int32_t sy = y - Y + SY;
        if (SameLayout) {
            const int32_t Bytes = D.BitCount / 8;
            std::memcpy(Row + L * Bytes, S.Bits + sy * S.Stride + (L - X + SX) * Bytes, size_t(R - L) * Bytes);
            continue;
        }
        for (int32_t x = L; x < R; ++x) {
            const uint32_t p = SourcePixel(S, x - X + SX, sy);
            if (D.BitCount == 32) {
                std::memcpy(Row + 4 * x, &p, 4);
            } else {
                Row[3 * x] = uint8_t(p);
                Row[3 * x + 1] = uint8_t(p >> 8);
                Row[3 * x + 2] = uint8_t(p >> 16);
            }
        }
    }
    return true;
}

} // namespace

HDC CreateSurfaceDC(const TDCSurface& Surface) { return new HDC__{Surface, WholeSurface(Surface)}; }

void DeleteDC(HDC DC) { delete DC; }

const TDCSurface* GetDCSurface(HDC DC) { return DC ? &DC->Surface : nullptr; }

void SetDCClipBox(HDC DC, const TRect& Box)
{
    const TRect All = WholeSurface(DC->Surface);
    DC->Clip = {std::max(Box.Left, All.Left), std::max(Box.Top, All.Top), std::min(Box.Right, All.Right),
                std::min(Box.Bottom, All.Bottom)};
}

TRect GetClipBox(HDC DC) { return DC->Clip; }

BOOL BitBlt(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, HDC Src, int32_t SrcX, int32_t SrcY, DWORD Rop)
{
    if (!Dest || !Src || Rop != SRCCOPY)
        return false;
    return Copy(Dest->Surface, Dest->Clip, X, Y, W, H, Src->Surface, SrcX, SrcY);
}

BOOL CopySurfaceToDC(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, const TDCSurface& Source, int32_t SrcX,
                     int32_t SrcY)
{
    return Dest && Copy(Dest->Surface, Dest->Clip, X, Y, W, H, Source, SrcX, SrcY);
}
