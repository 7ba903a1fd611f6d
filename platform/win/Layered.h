#pragma once
// Layered windows (WS_EX_LAYERED): either the program uploads the whole picture with its own
// per-pixel alpha, or the window paints as usual and is laid over what is below with a
// constant alpha.
#include "platform/win/DeviceContext.h"

struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
};

constexpr uint8_t AC_SRC_OVER = 0x00;
constexpr uint8_t AC_SRC_ALPHA = 0x01;
struct TBlendFunction {
    uint8_t BlendOp = AC_SRC_OVER;
    uint8_t BlendFlags = 0;
    uint8_t SourceConstantAlpha = 255;
    uint8_t AlphaFormat = 0;
};

constexpr DWORD ULW_COLORKEY = 0x00000001;
constexpr DWORD ULW_ALPHA = 0x00000002;
constexpr DWORD ULW_OPAQUE = 0x00000004;
constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;

struct TUpdateLayeredWindowInfo {
    DWORD cbSize = 80;
    HDC hdcDst = nullptr;
    const TPoint* pptDst = nullptr; // the window's new place; nullptr keeps it
    const TSize* psize = nullptr;   // its new size; nullptr keeps it
    HDC hdcSrc = nullptr;
    const TPoint* pptSrc = nullptr;
    COLORREF crKey = 0;
    const TBlendFunction* pblend = nullptr;
    DWORD dwFlags = 0;
    const TRect* prcDirty = nullptr; // the part of the picture that changed; nullptr: all of it
};

// Takes the window's picture from Src (32 bits premultiplied with ULW_ALPHA and AC_SRC_ALPHA),
// moves and sizes the window and shows the dirty part at once. Src nullptr keeps the picture
// uploaded before and changes only the place and the blend. False for a window without
// WS_EX_LAYERED, one laid with SetLayeredWindowAttributes, a colour key, a dirty rectangle
// outside the picture, or no source for a window without a picture or of a new size.
BOOL UpdateLayeredWindow(HWND Wnd, HDC Dst, const TPoint* DstPoint, const TSize* Size, HDC Src,
                         const TPoint* SrcPoint, COLORREF Key, const TBlendFunction* Blend, DWORD Flags);
namespace layered {
BOOL UpdateLayeredWindowIndirect(HWND Wnd, const TUpdateLayeredWindowInfo* Info);
}
// The window paints through WM_PAINT and is shown with the constant Alpha (LWA_ALPHA).
BOOL SetLayeredWindowAttributes(HWND Wnd, COLORREF Key, uint8_t Alpha, DWORD Flags);
