#pragma once
// The two routes of DrawCircle_A over one coverage model: outer rim (d2^2 - r^2) / (2 d2) and,
// for rings (d1 > 1), inner rim (r^2 - m^2) / (2 m) with m = max(d1 - 1, 2^-10), each at most 1.
// The box route evaluates every pixel of Box and truncates; the span route evaluates the rims
// only, rounds, and fills a disc's inside with flat rows. Box is the clipped box of DrawCircle_A.
#include "Units/gui/DIBmp.h"

void DrawCircleBox_A(TDIB& DIB, const TRect& Box, float x, float y, float d1, float d2, uint32_t Color, float Alpha);
void DrawCircleSpans_A(TDIB& DIB, const TRect& Box, float x, float y, float d1, float d2, uint32_t Color,
                       float Alpha);
// The box DrawCircle_A draws in: false when nothing is left after clipping.
bool CircleBox(const TDIB& DIB, float x, float y, float d2, TRect& Box);
// The inner radius of a ring's coverage.
inline float RingInnerRadius(float d1) { return d1 - 1 > 0x1p-10f ? d1 - 1 : 0x1p-10f; }
