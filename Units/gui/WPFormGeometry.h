#pragma once
// The geometry rules of the framework's forms, apart from any window: size steps and limits,
// the border hit test, snapping to other windows and the work area, and the limits that keep a
// window reachable on the desktop.
#include <cstdint>
#include <span>

#include "platform/win/WinTypes.h"

// The size limits of a form: MinMax holds minimum width, minimum height, maximum width and
// maximum height of the client area; NCBorder the border widths in force.
struct TWPSizeLimits {
    TRect MinMax{0, 0, 8192, 8192};
    TPoint SizingSnap{1, 1};
    TPoint CaptionSize{0, 0};
    TRect NCBorder{0, 0, 0, 0};
};

constexpr int32_t MaxFormExtent = 8192;
// An edge pushed out of every snap's reach.
constexpr int32_t SnapFarAway = 0x3FFFFFFF;

// A size step below 1 would divide by zero: it counts as free sizing.
inline int32_t EffectiveStep(int32_t Step) { return Step < 1 ? 1 : Step; }

// R less a border of Border.Left, .Top, .Right and .Bottom pixels on its sides.
inline void InsetByBorder(TRect& R, const TRect& Border)
{
    R.Left += Border.Left;
    R.Top += Border.Top;
    R.Right -= Border.Right;
    R.Bottom -= Border.Bottom;
}
// V rounded down to a step above Min, then kept within Min..Max.
int32_t CheckExtent(int32_t V, int32_t Min, int32_t Max, int32_t Step);

// The border zone under (X, Y) in window coordinates of a W x H window (HTCLIENT, HTLEFT...).
LRESULT WPBorderHitTest(int32_t X, int32_t Y, int32_t W, int32_t H, const TWPSizeLimits& L);

// The window size (W, H) kept between the caption size and the maxima, borders included; left
// alone when the minimum equals the maximum both ways.
void ClampWindowSize(int32_t& W, int32_t& H, const TWPSizeLimits& L);

// MoveSide: 0 for a move, else the WM_SIZING edge (1 left ... 8 bottom-right).
bool IsLeftSide(int32_t MoveSide);
bool IsTopSide(int32_t MoveSide);
bool IsRightSide(int32_t MoveSide);
bool IsBottomSide(int32_t MoveSide);

// The dragged edges moved to give the clamped size.
void ApplySizeLimits(int32_t MoveSide, TRect& MoveRect, const TWPSizeLimits& L);
// The dragged edges snapped to the other windows, then to the four bands around Area; a resize
// takes only the edges whose size is not stepped. SnapBuffer is the distance that snaps.
void SnapMoveRect(int32_t MoveSide, TRect& MoveRect, std::span<const TRect> Others, const TRect& Area,
                  const TWPSizeLimits& L, int32_t SnapBuffer);
// The client size rounded to the nearest step above the minimum; a height below halfway to the
// minimum collapses to the caption size.
void ApplySizeSteps(int32_t MoveSide, TRect& MoveRect, const TWPSizeLimits& L);

// Keeps 32 pixels of a window of width W inside the virtual work area V (top-level forms) or
// the parent's client rectangle P (child forms).
void ClipTopLevelPos(int32_t& X, int32_t& Y, int32_t W, const TRect& V);
void ClipChildPos(int32_t& X, int32_t& Y, int32_t W, const TRect& P);

// What a moved window snaps to: the other windows and the four bands around Area.
struct TSnapTargets {
    std::span<const TRect> Others;
    TRect Area;
    int32_t SnapBuffer = 8;
};
// The whole rule for a proposed window rectangle: limits, snapping (none without Snap), steps.
void ClipMoveRect(int32_t MoveSide, TRect& MoveRect, const TWPSizeLimits& L, const TSnapTargets* Snap);
