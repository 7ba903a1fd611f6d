#pragma once
// Regions of the window system's calls: HRGN handles made, combined, moved and asked.
#include <span>
#include <vector>

#include "platform/win/WinTypes.h"

bool DeleteObject(HRGN Rgn);

// What region calls answer about the region they leave.
constexpr int32_t RGN_ERROR = 0;
constexpr int32_t NULLREGION = 1;
constexpr int32_t SIMPLEREGION = 2;
constexpr int32_t COMPLEXREGION = 3;

constexpr int32_t RGN_AND = 1;
constexpr int32_t RGN_OR = 2;
constexpr int32_t RGN_XOR = 3;
constexpr int32_t RGN_DIFF = 4;
constexpr int32_t RGN_COPY = 5;

HRGN CreateRectRgn(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
HRGN CreateRectRgnIndirect(const TRect& R);
// The union of the rectangles, as a region built from rectangle data.
HRGN ExtCreateRegion(std::span<const TRect> Rects);
bool SetRectRgn(HRGN Rgn, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
// Dest := A op B (B is not read for RGN_COPY); Dest may be A or B.
int32_t CombineRgn(HRGN Dest, HRGN A, HRGN B, int32_t Mode);
int32_t OffsetRgn(HRGN Rgn, int32_t DX, int32_t DY);
int32_t GetRgnBox(HRGN Rgn, TRect& Box);
bool EqualRgn(HRGN A, HRGN B);
bool PtInRegion(HRGN Rgn, int32_t X, int32_t Y);
bool RectInRegion(HRGN Rgn, const TRect& R);
// The region's rectangles in bands, top to bottom and left to right within a band.
std::vector<TRect> GetRegionRects(HRGN Rgn);
