#pragma once
// A wallpaper: a bitmap tiled with four fixed margins (the corners and edges drawn once, the
// middle repeated), or the owner's colour when there is no bitmap.
#include <cstdint>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "platform/vcl/WinControl.h"

// Options of wallpaper controls and forms, one bit per member from bit 0.
using TWPControlOptions = uint16_t;
constexpr TWPControlOptions wpPlainBackground = 1 << 0;
constexpr TWPControlOptions wpNoFlickerSizing = 1 << 1;
constexpr TWPControlOptions wpWheelOnCapture = 1 << 2;
constexpr TWPControlOptions wpSnapChildren = 1 << 3;
constexpr TWPControlOptions wpNoBorderAnimOnShow = 1 << 4;
constexpr TWPControlOptions wpNoFocusAnim = 1 << 5;
constexpr TWPControlOptions wpNoGlass = 1 << 6;
constexpr TWPControlOptions wpNoBlur = 1 << 7;
constexpr TWPControlOptions wpNoMaximizedBorder = 1 << 8;
constexpr TWPControlOptions wpSnapHResize = 1 << 9;
constexpr TWPControlOptions wpSnapVResize = 1 << 10;
constexpr TWPControlOptions wpMovable = 1 << 11;
constexpr TWPControlOptions wpNoMoveFromClient = 1 << 12;

// One copy of a bitmap part: (X, Y, W, H) in the bitmap, drawn at (DestX, DestY).
struct TWallPaperCell {
    int32_t X, Y, W, H, DestX, DestY;
    bool operator==(const TWallPaperCell&) const = default;
};

// The cells that cover (0, 0, ControlW, ControlH) up to the clip's right and bottom. A bitmap
// without a middle part, or a control smaller than the first cell's margins, cannot be tiled:
// it gets one cell, the whole bitmap at its origin, cut to the control.
std::vector<TWallPaperCell> WallPaperCells(int32_t BW, int32_t BH, const TRect& Border, TPoint Center,
                                           int32_t ControlW, int32_t ControlH, int32_t ClipR, int32_t ClipB);

struct TWallPaper {
    TDIBmp* FDIBmp = nullptr; // not owned
    bool FHasBorder = false;
    TRect FBorder{0, 0, 0, 0};
    TPoint FCenter{0, 0}; // the tiling starts at bitmap column -X and row -Y
    TWinControl* Owner = nullptr;

    void SetBorder(const TRect& R);
    bool HasBitmap() const { return FDIBmp && !FDIBmp->GetEmpty(); }
    // Alpha 0..256 is the opacity of the owner's colour when there is no bitmap.
    void Paint(TDIB& DIB, int32_t ControlW, int32_t ControlH, int32_t Alpha) const;
    void Paint(HDC DC, int32_t ControlW, int32_t ControlH) const;
};
