#pragma once
// Inside the window core: what an HDC holds, so that the painting code can make DCs over the
// back buffers of windows.
#include "platform/win/DeviceContext.h"
#include "platform/win/GuiObjectCounts.h"
#include "platform/win/PixelRegion.h"

#include <vector>

struct HBITMAP__ {
    std::vector<uint8_t> Memory;
    TDCSurface Surface;
    wincore::TLiveGdiObject Live;
};

struct HDC__ {
    TDCSurface Surface;
    TPoint Device;            // the surface pixel of device pixel (0, 0)
    TPoint Screen;            // the screen point of device pixel (0, 0)
    TPoint WindowOrg;
    wincore::TPixelRegion System; // device coordinates
    bool HasClip = false;
    wincore::TPixelRegion Clip;   // device coordinates
    wincore::TPixelRegion Drawable; // System within Clip, on the surface: what drawing touches
    COLORREF BkColor = 0xFFFFFF;
    HBITMAP Selected = nullptr; // a memory DC's bitmap
    HBITMAP Empty = nullptr;    // the bitmap a compatible DC starts with, freed with it
    HWND Window = nullptr;      // a window's DC, given back with ReleaseDC
    struct TSaved {
        bool HasClip;
        wincore::TPixelRegion Clip;
        TPoint WindowOrg;
    };
    std::vector<TSaved> Saved; // SaveDC's stack
    bool FromBeginPaint = false; // shown when the thread has handled its paints, not at release
    wincore::TLiveGdiObject Live;

    // Recomputes Drawable after a change of surface, system region or clip region.
    void Refresh();
};
