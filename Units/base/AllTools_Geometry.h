#pragma once
// Rectangle arithmetic and simple plane geometry for drawing, snapping and hit tests. In-place
// operations change their first parameter. A segment is a TRect read as (x1, y1, x2, y2).
#include <cstdint>

#include "platform/win/WinTypes.h"

bool RectsOverlap(const TRect& A, const TRect& B);
bool RectsTouch(const TRect& A, const TRect& B);       // edges touching count
bool RectContainsRect(const TRect& A, const TRect& B); // B inside A, edges inclusive
bool PointInRect(const TRect& R, const TPoint& P);     // Right and Bottom exclusive
void ClearPoint(TPoint& P);
void ClearRect(TRect& R);
void SetPointCoords(TPoint& P, int32_t X, int32_t Y);
void SetRectCoords(TRect& R, int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
// An empty intersection collapses R to its top-left corner.
void IntersectRectInPlace(TRect& R, const TRect& S);
void UnionRectInPlace(TRect& R, const TRect& S);
void OffsetRectBy(TRect& R, int32_t DX, int32_t DY);
void InflateRectBy(TRect& R, int32_t DX, int32_t DY);
void InflateRectAll(TRect& R, int32_t D);
bool RectIsEmpty(const TRect& R);
void NormalizeRect(TRect& R);
void WidthHeightToRect(TRect& R); // R held X, Y, width, height
void SwapRectAxes(TRect& R);
void ScaleRect(TRect& R, int32_t A, int32_t B); // every coordinate * A div B

// The part to redraw when a rectangle grows or shrinks on one side: true with that strip when
// A and B differ in one edge only, else false with their union.
bool GetRectChangeStrip(TRect& R, const TRect& A, const TRect& B);
// Snaps Moved (a window at Rect) to Target's edges when they are nearer than DX, DY; DX and DY
// end as the gaps used, so that trying several targets in turn snaps to the nearest.
void SnapRectToRect(TRect& Moved, const TRect& Rect, const TRect& Target, int32_t& DX, int32_t& DY);

float PointToRectDistance(int32_t X, int32_t Y, const TRect& R); // 0 inside, edges inclusive
int64_t DistanceToRange(int64_t V, int64_t Lo, int64_t Hi);
float AngleOfVector(float A, float B); // 0..2 pi, for rotary controls
bool SegmentIntersection(const TRect& A, const TRect& B, TPoint& P);
// The crossing of S with R's edges nearest to S's first point; else that point when it lies
// inside R.
bool NearestRectEdgeIntersection(const TRect& S, const TRect& R, TPoint& P);
