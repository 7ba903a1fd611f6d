/*
 * Paints antialiased discs and rings by turning squared distances from the centre into coverage
 * that ramps over about one pixel at a rim. DrawCircle_A refuses empty shapes and picks a painter:
 * DrawCircleBox_A works out every pixel of the bounding box, while DrawCircleSpans_A computes just
 * the rim pixels of a row and fills a disc's inside as one run. Both get coverage from
 * CircleCoverage, already scaled to 256 x Alpha, and hand whole-number opacities to PutOpacity.
 * DrawCircle_SA repeats the drawing with a shifted centre through DrawColourPlanes.
 */
#include <algorithm>
#include <cmath>

#include "Units/gui/DIBAABox.h"
#include "Units/gui/DIBCircles.h"
#include "Units/gui/DIBOpacityWrite.h"
#include "Units/gui/DIBRimSpans.h"
#include "Units/gui/DIBScratch.h"
#include "Units/gui/DIBSubPixel.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

// Coverage times A' of Count pixels whose squared distances are in R2 (overwritten), into Cov:
// a disc's outer rim alone, limited to A'; a ring's two rims, each limited to 1.
void CircleCoverage(float* R2, float* Cov, int32_t Count, float d1, float d2, float APrime)
{
    // (d2^2 - r^2) / (2 d2) stands in for d2 - r near the rim and needs no square root: with d2 =
    // 10 and r = 9.5 it gives 9.75 / 20 = 0.4875.
    if (d1 <= 1) {
        ippsSubCRev_32f(R2, d2 * d2, Cov, Count);
        ippsMulC_32f_I(APrime / (2 * d2), Cov, Count);
        ippsThreshold_GT_32f_I(Cov, Count, APrime);
        return;
    }
    // The inner rim goes to Cov first because R2 is still needed for the outer rim, which then
    // overwrites it.
    const float m = RingInnerRadius(d1);
    ippsSubC_32f(R2, m * m, Cov, Count);
    ippsMulC_32f_I(1 / (2 * m), Cov, Count);
    ippsThreshold_GT_32f_I(Cov, Count, 1.0f);
    ippsSubCRev_32f_I(d2 * d2, R2, Count);
    ippsMulC_32f_I(1 / (2 * d2), R2, Count);
    ippsThreshold_GT_32f_I(R2, Count, 1.0f);
    ippsMul_32f_I(R2, Cov, Count);
    ippsMulC_32f_I(APrime, Cov, Count);
}

} // namespace

bool CircleBox(const TDIB& DIB, float x, float y, float d2, TRect& Box)
{
    // The box reaches half a pixel past d2. False means there is nothing to draw.
    return AABox(DIB, x, y, x, y, double(d2) + 0.5, Box);
}

void DrawCircleBox_A(TDIB& DIB, const TRect& Box, float x, float y, float d1, float d2, uint32_t Color, float Alpha)
{
    const int32_t W = BoxWidth(Box);
    const TScratchArrays S(4, W, 8);
    float *DX2 = S.F(0), *R2 = S.F(1), *Cov = S.F(2);
    int32_t* Opacity = S.I(3);
    // The squared x distances are the same for each row, so they are computed once and a row just
    // adds its dy^2.
    ippsVectorSlope_32f(DX2, W, double(Box.Left) - x, 1.0);
    ippsSqr_32f_I(DX2, W);
    for (int32_t j = Box.Top; j < Box.Bottom; ++j) {
        const float dy = float(j) - y;
        ippsAddC_32f(DX2, dy * dy, R2, W);
        CircleCoverage(R2, Cov, W, d1, d2, 256 * Alpha);
        ippsConvert_32f32s_Sfs(Cov, Opacity, W, ippRndZero, 0);
        for (int32_t i = 0; i < W; ++i)
            PutOpacity(DIB, Box.Left + i, j, Color, Opacity[i], false);
    }
}

void DrawCircleSpans_A(TDIB& DIB, const TRect& Box, float x, float y, float d1, float d2, uint32_t Color,
                       float Alpha)
{
    const bool Disc = d1 <= 1;
    const TScratchArrays S(5, std::max(BoxWidth(Box), BoxHeight(Box)), 4);
    float *DX2 = S.F(2), *Cov = S.F(3);
    int32_t* Opacity = S.I(4);
    // A disc's flat inside ends where its coverage reaches 1, r^2 = d2^2 - 2 d2: a little short of
    // d2 - 1, so that no partly covered pixel is filled solid.
    const float Solid = Disc ? std::sqrt(std::max(d2 * d2 - 2 * d2, 0.0f)) : RingInnerRadius(d1);
    const TRimSpans Spans(x, y, d2, Solid, Box, S.F(0), S.F(1));
    const float APrime = 256 * Alpha;
    const int32_t Opaque = RoundToPixel(APrime);
    for (int32_t j = Box.Top; j < Box.Bottom; ++j) {
        const TRimRow R = Spans.Row(j);
        // The left and right rim parts lie packed in the same arrays. With OuterL 10, HoleL 13,
        // HoleR 20 and OuterR 22, nLeft is 3 and nRight 2, so k = 3 lands at x = 20.
        const int32_t nLeft = std::max(R.HoleL - R.OuterL, 0), nRight = std::max(R.OuterR - R.HoleR, 0);
        const int32_t n = nLeft + nRight;
        // This comes before the test of n, since the inside must be filled even on a row without
        // rim pixels.
        if (Disc && R.HoleR > R.HoleL)
            DIB.FillRect({R.HoleL, j, R.HoleR, j + 1}, Color, Opaque);
        if (n == 0)
            continue;
        if (nLeft)
            ippsVectorSlope_32f(DX2, nLeft, double(R.OuterL) - x, 1.0);
        if (nRight)
            ippsVectorSlope_32f(DX2 + nLeft, nRight, double(R.HoleR) - x, 1.0);
        const float dy = float(j) - y;
        ippsSqr_32f_I(DX2, n);
        ippsAddC_32f_I(dy * dy, DX2, n);
        CircleCoverage(DX2, Cov, n, d1, d2, APrime);
        ippsConvert_32f32s_Sfs(Cov, Opacity, n, ippRndNear, 0);
        for (int32_t k = 0; k < n; ++k)
            PutOpacity(DIB, k < nLeft ? R.OuterL + k : R.HoleR + k - nLeft, j, Color, Opacity[k], false);
    }
}

void TDIB::DrawCircle_A(float x, float y, float d1, float d2, uint32_t Color, float Alpha)
{
    // An inner radius beyond the outer one has no ring to draw.
    TRect Box;
    // The negated comparisons also turn away NaN radii.
    if (!(d2 > 0) || !(d1 <= d2) || !CircleBox(*this, x, y, d2, Box))
        return;
    // Spans pay off when the rim is a small part of the box: radii 8 and 9 use them (10 > 9),
    // radii 4 and 9 take the whole box (5 < 9).
    if (d1 == 0 || 1.25f * d1 > d2)
        DrawCircleSpans_A(*this, Box, x, y, d1, d2, Color, Alpha);
    else
        DrawCircleBox_A(*this, Box, x, y, d1, d2, Color, Alpha);
}

void TDIB::DrawCircle_SA(float x, float y, float d1, float d2, uint32_t Color, float Alpha)
{
    DrawColourPlanes(*this, [&](float Shift) { DrawCircle_A(x + Shift, y, d1, d2, Color, Alpha); });
}
