#pragma once
// Device contexts: an HDC stands for a pixel surface (its first row, size, stride, bit count
// and, below 24 bits, its colour table or masks) seen through a window origin, a clip region
// and a system region (the part of a window's surface the DC may touch). Copies go onto 24-
// and 32-bit surfaces; what the source lacks of colour comes from its table or masks, and a
// 32-bit destination gets alpha 255 from a source without alpha. Fills are solid colours; text
// goes through the font layer, never through a DC.
#include <cstdint>

#include "platform/win/Regions.h"
#include "platform/win/WinTypes.h"

struct HDC__;
using HDC = HDC__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
using COLORREF = DWORD; // 0x00BBGGRR

constexpr COLORREF RGB(uint8_t R, uint8_t G, uint8_t B) { return COLORREF(R) | COLORREF(G) << 8 | COLORREF(B) << 16; }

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
// A memory device context holding an empty bitmap until one is selected.
HDC CreateCompatibleDC(HDC Like);
void DeleteDC(HDC DC);
const TDCSurface* GetDCSurface(HDC DC);
// Clips to Box (device coordinates), which is kept inside the surface.
void SetDCClipBox(HDC DC, const TRect& Box);
// The bounding box of what the DC may draw, in logical coordinates.
TRect GetClipBox(HDC DC);
// Whether what the DC may draw is one rectangle, given as Box in logical coordinates.
bool GetDrawableRect(HDC DC, TRect& Box);
// Where the logical point (0, 0) lies on the DC's surface.
TPoint GetSurfaceOrigin(HDC DC);

// Top-down 32-bit (or 24-bit) pixels when Height is negative, bottom-up when positive.
struct TBitmapInfoHeader {
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t BitCount = 32;
};
constexpr UINT DIB_RGB_COLORS = 0;
// Bits receives the first byte of the pixel memory; nullptr for sizes or bit counts it cannot
// hold (24 and 32 bits).
HBITMAP CreateDIBSection(HDC DC, const TBitmapInfoHeader& Info, UINT Usage, void** Bits, HANDLE Section,
                         DWORD Offset);
// Selects a bitmap into a memory DC and answers the one it held; nullptr for other DCs.
HBITMAP SelectObject(HDC DC, HBITMAP Bitmap);
bool DeleteObject(HBITMAP Bitmap);

// Logical point (X, Y) lands on device pixel (0, 0).
bool SetWindowOrgEx(HDC DC, int32_t X, int32_t Y, TPoint* Old);
bool GetWindowOrgEx(HDC DC, TPoint& Origin);
bool OffsetWindowOrgEx(HDC DC, int32_t DX, int32_t DY, TPoint* Old);
// The screen point of device pixel (0, 0).
bool GetDCOrgEx(HDC DC, TPoint& Origin);

// Clip regions are in device coordinates, clip rectangles in logical ones. The calls answer
// the kind of what may be drawn afterwards (RGN_ERROR for a bad argument).
int32_t SelectClipRgn(HDC DC, HRGN Rgn); // nullptr: no clip region
int32_t ExtSelectClipRgn(HDC DC, HRGN Rgn, int32_t Mode);
int32_t IntersectClipRect(HDC DC, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
int32_t ExcludeClipRect(HDC DC, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
// The clip region and the window origin kept on the DC's stack: SaveDC answers the state's
// level (from 1; 0 on error); RestoreDC takes a level, or -N for the Nth state from the top,
// and drops the states above it.
int32_t SaveDC(HDC DC);
bool RestoreDC(HDC DC, int32_t Level);
// 1 with the clip region copied into Rgn, 0 when the DC has none, -1 on error.
int32_t GetClipRgn(HDC DC, HRGN Rgn);
constexpr int32_t SYSRGN = 4;
// The system region in screen coordinates: 1 when copied, 0 when there is none, -1 on error.
int32_t GetRandomRgn(HDC DC, HRGN Rgn, int32_t Which);

// Copies W x H pixels from (SrcX, SrcY) of Src to (X, Y) of Dest, clipped to both surfaces and
// to what Dest may draw; only SRCCOPY is known. False when nothing could be copied that way.
BOOL BitBlt(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, HDC Src, int32_t SrcX, int32_t SrcY, DWORD Rop);
// The same from pixel memory that no device context holds.
BOOL CopySurfaceToDC(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, const TDCSurface& Source, int32_t SrcX,
                     int32_t SrcY);
// The same with a 32-bit premultiplied source laid over what Dest holds.
BOOL BlendSurfaceToDC(HDC Dest, int32_t X, int32_t Y, int32_t W, int32_t H, const TDCSurface& Source, int32_t SrcX,
                      int32_t SrcY);

HBRUSH CreateSolidBrush(COLORREF Color);
bool DeleteObject(HBRUSH Brush);
// Opaque fills of R (right and bottom excluded), clipped like every drawing.
int32_t FillRect(HDC DC, const TRect& R, HBRUSH Brush);
int32_t FrameRect(HDC DC, const TRect& R, HBRUSH Brush); // a one-pixel border inside R
COLORREF SetBkColor(HDC DC, COLORREF Color);             // the previous colour
COLORREF GetBkColor(HDC DC);
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
// Only the background fill: with ETO_OPAQUE, R is filled with the background colour. Text is
// refused (false): it is drawn through the font layer.
BOOL ExtTextOut(HDC DC, int32_t X, int32_t Y, UINT Options, const TRect* R, const char16_t* Text, UINT Count,
                const int32_t* Dx);
