/*
 * Draws the shaded parts of round knobs by computing an opacity from 0 to 256 for each pixel from
 * its radius and angle, then blending the colour with it. The gradient disc or ring works row by
 * row on the columns that TRimSpans yields and shades them through TFaceShade. The other two
 * methods limit their shape by angle with GapCoverage, one on a band between two ellipses, pixel
 * by pixel, the other on the whole clip area through arrays. Radial edges fade over one pixel.
 */
#include <algorithm>
#include <cmath>

#include "Units/gui/DIBAABox.h"
#include "Units/gui/DIBAngles.h"
#include "Units/gui/DIBCircles.h"
#include "Units/gui/DIBKernels.h"
#include "Units/gui/DIBOpacityWrite.h"
#include "Units/gui/DIBRimSpans.h"
#include "Units/gui/DIBScratch.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

// The shading of a knob face, step by step.
struct TFaceShade {
    int32_t NumSteps;
    TGGCFlags Flags;
    float Angle, GrooveSize, GrooveDepth, AlphaOfs, d2;

    // From the pixel's angle term (phi, or atan(dx^2 / dy^2) with GGC_Alt) and its radius r.
    float operator()(float AngleTerm, float r) const
    {
        float s;
        if (Flags & GGC_Alt) {
            // The arctangent of a squared ratio lies between 0 and pi / 2, so this maps it to 0 to
            // 1, with 0.5 on the diagonals. Angle and NumSteps have no effect here.
            s = AngleTerm * float(2 / M_PI);
        } else {
            // The scale makes the wave's argument grow by NumSteps over a full turn.
            s = TriangleWave((AngleTerm + Angle + float(3 * AngleHalfPi)) * float(NumSteps / AngleTwoPi));
            if (!(Flags & GGC_LargeSteps))
                s *= s;
        }
        // Cuts off the dark end and stretches the rest back to full range: with -0.5, a shade of
        // 0.75 becomes 0.25 / 0.5 = 0.5, and 1 stays 1.
        if (AlphaOfs < 0)
            s = std::max(s + AlphaOfs, 0.0f) / (AlphaOfs + 1);
        if (Flags & GGC_HardSteps)
            s *= s;
        // Keeps 0 and 1 fixed and lifts the middle: 0.5 becomes 0.25 * 2.25 = 0.5625.
        if (Flags & GGC_SmoothSteps)
            s = s * s * (2 - s) * (2 - s);
        // Added after the shaping steps, so the shade can pass 1; the caller caps the opacity.
        if (AlphaOfs > 0)
            s += AlphaOfs;
        // The factor runs from 0 at the centre to 1 at radius d2 and is 0.75 halfway, which hides
        // the point where the sectors meet.
        if (Flags & GGC_SmoothCenter) {
            const float c = 1 - r / d2;
            s *= 1 - c * c;
        }
        if (Flags & GGC_Groove)
            s *= 1 - GrooveDepth * TriangleWave(r * GrooveSize / 2);
        return s;
    }
};

} // namespace

void TDIB::DrawGlowGradientCircle_A(float x, float y, float d1, float d2, uint32_t Color, float Alpha,
                                    int32_t NumSteps, TGGCFlags Flags, float Angle, float GrooveSize,
                                    float GrooveDepth, float AlphaOfs)
{
    TRect Box;
    if (!AABox(*this, x - double(d2), y - double(d2), x + double(d2), y + double(d2), 0.5, Box))
        return;
    const bool Ring = d1 > 0;
    const TScratchArrays S(8, std::max(BoxWidth(Box), BoxHeight(Box)), 4);
    float *Dx = S.F(2), *R = S.F(3), *Ang = S.F(4), *Op = S.F(5);
    int32_t *Cols = S.I(6), *Opacity = S.I(7);
    const TRimSpans Spans(x, y, d2, Ring ? RingInnerRadius(d1) : 0, Box, S.F(0), S.F(1));
    const TFaceShade Shade{NumSteps, Flags, Angle, GrooveSize, GrooveDepth, AlphaOfs, d2};
    const float APrime = 256 * Alpha;
    const bool GreyAdd = AddsGrey(*this, Color);
    const bool Alt = Flags & GGC_Alt;
    for (int32_t j = Box.Top; j < Box.Bottom; ++j) {
        const TRimRow Row = Spans.Row(j);
        // A disc row is one span; a ring row leaves out its hole.
        int32_t n = 0;
        // Packs the drawn columns without holes, so the arrays below are indexed by k, and Cols[k]
        // gives the real column.
        const auto Add = [&](int32_t From, int32_t To) {
            for (int32_t i = From; i < To; ++i)
                Cols[n++] = i;
        };
        if (Ring) {
            Add(Row.OuterL, Row.HoleL);
            Add(Row.HoleR, Row.OuterR);
        } else {
            Add(Row.OuterL, Row.OuterR);
        }
        if (n == 0)
            continue;
        // On a row through the centre the reciprocal would be infinite; 65536 stands in for it and
        // matches 1 / dy at the limit of 2^-16.
        const float dy = float(j) - y, InvDy = std::fabs(dy) < 0x1p-16f ? 65536.0f : 1 / dy;
        for (int32_t k = 0; k < n; ++k)
            Dx[k] = float(double(Cols[k]) - x);
        ippsSqr_32f(Dx, R, n);
        ippsAddC_32f_I(dy * dy, R, n);
        // The A11 variant is accurate to about 11 bits, which at radius 256 can mean an error of
        // 1/8 pixel, enough to show in a one-pixel edge. Larger discs take the more exact root.
        if (d2 < 256)
            ippsSqrt_32f_A11(R, R, n);
        else
            ippsSqrt_32f_A21(R, R, n);
        if (Alt) {
            ippsSqr_32f(Dx, Ang, n);
            ippsMulC_32f_I(InvDy * InvDy, Ang, n);
        } else {
            ippsMulC_32f(Dx, InvDy, Ang, n);
        }
        ippsAtan_32f_A11(Ang, Ang, n);
        // The arctangent covers only half a turn, so an offset chosen from dy completes the angle.
        // The squared ratio is the same on all sides and needs none.
        if (!Alt)
            ippsAddC_32f_I(RowAngleOffset(dy), Ang, n);
        for (int32_t k = 0; k < n; ++k) {
            const float r = R[k];
            // A ring rises from 0 at d1 - 1 to full at d1 and falls from full at d2 - 1 to 0 at
            // d2. With d1 = 10, radius 9.5 gets half. A disc has only the outer fall.
            const float Edge = Ring ? std::min(r - d1 + 1, 1.0f) * std::min(d2 - r, 1.0f) * APrime
                                    : std::min(APrime * (d2 - r), APrime);
            Op[k] = std::max(Edge, 0.0f) * Shade(Ang[k], r);
        }
        ippsConvert_32f32s_Sfs(Op, Opacity, n, ippRndNear, 0);
        // A raised shade can give more than full opacity: 1.5 * 256 = 384 is cut to 256.
        ippsThreshold_GT_32s_I(Opacity, n, 256);
        if (GreyAdd) {
            // Runs of neighbouring columns go through the row kernel together.
            for (int32_t k = 0; k < n;) {
                int32_t e = k + 1;
                // Columns 3, 4, 5, 9, 10 give runs of 3 and 2, so a ring's hole splits the row.
                while (e < n && Cols[e] == Cols[e - 1] + 1)
                    ++e;
                uint8_t* p = GetPixelP(Cols[k], j);
                AddGreyRow(p, p, e - k, Opacity + k);
                k = e;
            }
            continue;
        }
        for (int32_t k = 0; k < n; ++k)
            PutOpacity(*this, Cols[k], j, Color, Opacity[k], false);
    }
}

void TDIB::DrawCircleEx_A(float x1, float y1, float d1, float a1, float x2, float y2, float d2, float a2, float sa,
                          float ea, float cx1, float cy1, uint32_t Color, float Alpha)
{
    // An aspect of zero or less has no circle.
    TRect Box;
    if (!(a1 > 0) || !(a2 > 0) ||
        !AABox(*this, x2 - double(d2), y2 - double(d2) * a2, x2 + double(d2), y2 + double(d2) * a2, 0.5, Box))
        return;
    const bool Concentric = x1 == x2 && y1 == y2 && a1 == a2;
    // Mid is the middle direction between the two angles and h is half their difference: sa 5 and
    // ea 1 give 3 and 2.
    const float Mid = (sa + ea) / 2, h = (sa - ea) / 2, APrime = 256 * Alpha;
    for (int32_t j = Box.Top; j < Box.Bottom; ++j)
        for (int32_t i = Box.Left; i < Box.Right; ++i) {
            // Dividing the vertical distance by the aspect turns the ellipse into a circle, so the
            // radius compares directly with d2.
            const float r2 = std::hypot(float(i) - x2, (float(j) - y2) / a2);
            const float Out = std::min(d2 - r2, 1.0f);
            if (!(Out > 0))
                continue;
            const float r1 = Concentric ? r2 : std::hypot(float(i) - x1, (float(j) - y1) / a1);
            const float Band = Out * std::min(r1 - d1 + 1, 1.0f);
            if (!(Band > 0))
                continue;
            // Angles wrap at a full turn: Mid 0.2 and a pixel at 6.2 differ by -6.0, which becomes
            // about 0.28. Only one turn is corrected, so the raw difference must stay within 3 pi.
            float Delta = Mid - PixelAngle(float(i) - cx1, float(j) - cy1);
            if (Delta > float(M_PI))
                Delta -= float(AngleTwoPi);
            else if (Delta < -float(M_PI))
                Delta += float(AngleTwoPi);
            PutOpacity(*this, i, j, Color, RoundToPixel(Band * GapCoverage(Delta, h, r2) * APrime));
        }
}

// Has no radial limit: the clip area is covered whole, and only the angle and the distance from
// (x1, y1) shape the opacity.
void TDIB::DrawRectCircle_A(float x1, float y1, float sa, float ea, uint32_t Color, float Alpha)
{
    TRect Box;
    if ((FBitCount != 24 && FBitCount != 32) || !IntersectClipR(FClipR, Box))
        return;
    const int32_t W = BoxWidth(Box), N = W * BoxHeight(Box);
    const TScratchArrays S(3, N, 4);
    float *R = S.F(0), *Phi = S.F(1);
    int32_t* Opacity = S.I(2);
    // Distances and angles of the whole region first, then the gap's edge.
    for (int32_t j = Box.Top; j < Box.Bottom; ++j) {
        // Must not be zero, because the row is multiplied by 1 / dy below.
        const float dy = NonZeroDy(float(j) - y1);
        float *Rr = R + int64_t(j - Box.Top) * W, *Pr = Phi + int64_t(j - Box.Top) * W;
        ippsVectorSlope_32f(Pr, W, double(Box.Left) - x1, 1.0);
        // Pr still holds the horizontal distances here; the squares must be taken before Pr is
        // turned into angles in place.
        ippsSqr_32f(Pr, Rr, W);
        ippsAddC_32f_I(dy * dy, Rr, W);
        ippsMulC_32f_I(1 / dy, Pr, W);
        ippsAtan_32f_A11(Pr, Pr, W);
        ippsAddC_32f_I(RowAngleOffset(dy), Pr, W);
    }
    ippsSqrt_32f_A11(R, R, N);
    const float Mid = (sa + ea) / 2, h = (sa - ea) / 2, APrime = 256 * Alpha;
    for (int32_t k = 0; k < N; ++k) {
        float Delta = Mid - Phi[k];
        // Both sides, or a gap across angle 0 shows on one side of it only.
        if (Delta > float(M_PI))
            Delta -= float(AngleTwoPi);
        else if (Delta < -float(M_PI))
            Delta += float(AngleTwoPi);
        // Overwrites the angle with the opacity, so each entry can be processed only once.
        Phi[k] = GapCoverage(Delta, h, R[k]) * APrime;
    }
    ippsConvert_32f32s_Sfs(Phi, Opacity, N, ippRndNear, 0);
    PutBoxOpacities(*this, Box, Opacity, Color, true);
}
