#pragma once
// Device contexts: an HDC stands for a pixel surface (its first row, size, stride, bit count
// and, below 24 bits, its colour table or masks) with a clip box. Copies go onto 24- and 32-bit
// surfaces; what the source lacks of colour comes from its table or masks, and a 32-bit
// destination gets alpha 255 from a source without alpha.
#include <cstdint>

#include "platform/win/WinTypes.h"

struct HDC__;
using HDC = HDC__*;

struct TDCSurface {
    uint8_t* Bits = nullptr; // the top row
    int32_t Width = 0;
    int32_t Height = 0;
    int64_t Stride = 0;
    int32_t BitCount = 0;
    const uint32_t* ColorTable = nullptr; // 256 entries 0x00RRGGBB, for 1, 4 and 8 bits
    uint32_t Masks[3] = {0x7C00, 0x03E0, 0x001F}; // red, green, blue of 16-bit pixels
};

constexpr DWORD SRCCOPY = 0x00CC0020;

// A memory device context over Surface; its clip box is the whole surface.
HDC CreateSurfaceDC(const TDCSurface& Surface);
void DeleteDC(HDC DC);
const TDCSurface* GetDCSurface(HDC DC);
// The clip box is kept inside the surface.
void SetDCClipBox(HDC DC, const TRect& Box);
TRect GetClipBox(HDC DC);

// Copies W x H pixels from (SrcX, SrcY) of Src to (X, Y) of Dest, clipped to both surfaces and
// to Dest's clip box; only SRCCOPY is known. False when nothing could be copied that way.
BOOL BitBlt(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, HDC Src, int32_t SrcX, int32_t SrcY, DWORD Rop);
// The same from pixel memory that no device context holds.
BOOL CopySurfaceToDC(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, const TDCSurface& Source, int32_t SrcX,
                     int32_t SrcY);
