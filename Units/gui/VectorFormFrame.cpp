/*
 * Paints a form's background, top light, outline and grip onto a TDIB, each layer over the one
 * before. At rest the outline is a plain rectangle; during an effect it becomes a path, so that a
 * gradient can fill it. That path stays on the shared canvas and is filled a second time by the
 * show sweep, so nothing may reset it in between.
 */
#include "Units/gui/VectorFormFrame.h"

#include <algorithm>

#include "Units/base/AllTools_Arith.h"
#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/SizingZones.h"

namespace {

// The frame line: the border colour darkened by up to 76 for bright colours.
uint32_t OutlineColor(uint32_t C)
{
    // The weights sum to 65536, green counting most. White gives 255 * 65536, hence 76 * 255 /
    // 256, about 75.7 of darkening; black gives 0.
    const int64_t Weighted = 19595 * int64_t((C >> 16) & 0xFF) + 38470 * int64_t((C >> 8) & 0xFF) + 7471 * int64_t(C & 0xFF);
    return BrightenColor(C, -int32_t(MulDiv64(76, Weighted, int64_t(1) << 24)));
}

void TopGlow(TDIB& DIB, const TRect& I, const TDispMetrics& M)
{
    TRect Saved;
    DIB.SaveClipR(Saved);
    // Only a strip HalfPixelSizeRI high stays open for the glow. The caller's clip is put back
    // afterwards, because the frame drawn next reaches beyond the strip.
    if (DIB.MergeClipR({I.Left, I.Top, I.Right, I.Top + M.HalfPixelSizeRI}, 1)) {
        const float W = float(I.Right - I.Left);
        DIB.SetPixelMode(PM_Add);
        DIB.DrawAspectGlowCircle_A(float(I.Left) + 0.5f * W, float(I.Top), W, float(M.PixelSizeRI) / W, 0x0C0C0C, 1.0f,
                                   1.0f);
        DIB.SetPixelMode(PM_Normal);
    }
    DIB.RestoreClipR(Saved, 1);
}

// The light of a resize, centred on the dragged zone.
void SizingGradient(TDIB& DIB, const TVectorFormFrame& F, uint32_t Light, uint32_t Outline)
{
    const int32_t Z = F.LightZone;
    const double X = IsLeftZone(Z) ? 0.0 : IsRightZone(Z) ? F.Width : F.Width / 2.0;
    const double Y = IsTopZone(Z) ? 0.0 : IsBottomZone(Z) ? F.Height : F.Height / 2.0;
    const bool Corner = Z == 4 || Z == 5 || Z == 7 || Z == 8;
    // A light in a corner has to reach further than one centred on an edge: at a height of 600 the
    // radius is 700 for a corner and 400 for an edge.
    const double Radius = F.Height * (Corner ? 7.0 / 6.0 : 2.0 / 3.0);
    DIB.Agg2D_Gradient(Light, Outline, -0.5f, GradSmooth | GradAltCurve, TAgg2D::FillGradient);
    DIB.Agg2D().radialGradientEx(X, Y, Radius, 0, double(F.Width) / F.Height, TAgg2D::FillGradient);
}

// The ring between O and I, as its four sides: only those that meet the clip rectangle, so that
// a repaint of the frame's strips rasterizes little more than the strips.
void AddRing(TDIB& DIB, const TRect& O, const TRect& I)
{
    TAgg2D& A = DIB.Agg2D();
    // The top and bottom take the full width and the other two run between them, so no corner is
    // covered twice.
    const TRect Sides[] = {{O.Left, O.Top, O.Right, I.Top},
                           {O.Left, I.Bottom, O.Right, O.Bottom},
                           {O.Left, I.Top, I.Left, I.Bottom},
                           {I.Right, I.Top, O.Right, I.Bottom}};
    for (const TRect& S : Sides) {
        if (!DIB.RectInClipR(S))
            continue;
        A.moveTo(S.Left, S.Top);
        A.lineTo(S.Right, S.Top);
        A.lineTo(S.Right, S.Bottom);
        A.lineTo(S.Left, S.Bottom);
        A.closePolygon();
    }
}

void ShowSweep(TDIB& DIB, const TVectorFormFrame& F)
{
    // S runs from -1 to 1, which carries the band from wholly above and left of the form at step
    // 0, across it at 0.5, to its lower right corner and beyond at 1.
    const double S = 2.0 * F.ShowStep - 1.0;
    const double X = S * F.Width, Y = S * F.Height;
    DIB.Agg2D().linearGradient(X, Y, X + F.Width, Y + F.Height, TAgg2D::FillGradient);
    // The light fades as it travels: the factor is 256 at step 0, 192 at 0.5 and 128 at the end.
    const uint32_t A = ScaleColor(F.FocusBorderCol, int32_t(Round((1.0 - 0.5 * F.ShowStep) * 256)));
    DIB.Agg2D_3xGradient(A & 0x00FFFFFF, A | 0xFF000000, A & 0x00FFFFFF, 128, 0, 0, GradSmooth, TAgg2D::FillGradient);
    DIB.Agg2D().drawPath(TAgg2D::FillOnly);
}

void Frame(TDIB& DIB, const TVectorFormFrame& F, const TRect& O, const TRect& I, int32_t w)
{
    const uint32_t Outline = OutlineColor(F.BorderColor);
    const uint32_t Line = MixColors(F.SizingBorderCol, Outline, int32_t(Round(F.SizingStep * 256.0)));
    TAgg2D& A = DIB.Agg2D();
    A.resetPath();
    // At rest the path holds at most the grip, and DrawRect adds the outline at the end; animated,
    // the ring joins the path and DrawRect is left out.
    const bool Animated = F.SizingStep != 0 || F.ShowStep < 1;
    if (Animated) {
        if (F.SizingStep != 0)
            SizingGradient(DIB, F, Line, Outline);
        else
            A.fillColor(Line);
        AddRing(DIB, O, I);
    } else {
        A.fillColor(Line);
    }
    if (F.Resizable) {
        // The grip is a triangle as large as the border leaves beside the line: border 6 and w 1
        // give 5, growing to 7.5 while the lower right corner is dragged at full light.
        double b = std::min(F.NCBorder.Right, F.NCBorder.Bottom) - w;
        if (F.DragZone == 8)
            b *= 1.0 + 0.5 * F.SizingStep;
        A.moveTo(I.Right, I.Bottom);
        A.lineTo(I.Right - b, I.Bottom);
        A.lineTo(I.Right, I.Bottom - b);
        A.closePolygon();
    }
    A.drawPath(TAgg2D::FillOnly);
    if (F.ShowStep < 1)
        ShowSweep(DIB, F);
    if (!Animated)
        DIB.DrawRect(O, Line, 256, w);
}

} // namespace

void PaintVectorFormFrame(TDIB& DIB, const TVectorFormFrame& F)
{
    const TDispMetrics& M = *F.Metrics;
    const TRect O{0, 0, F.Width, F.Height};
    const int32_t w = F.NCBorder.Top == 0 && F.NoMaximizedBorder ? 0 : M.HalfPixelSizeRI;
    const TRect I{O.Left + w, O.Top + w, O.Right - w, O.Bottom - w};
    DIB.FillRect(I, ScaleColorAlpha(F.BorderColor, F.BorderAlpha), 256);
    if (F.Style == fsSober && w > 0 && (F.NCBorder.Top > 0 || F.HasParent))
        TopGlow(DIB, I, M);
    if (w > 0 && !DIB.ClipRInRect(I))
        Frame(DIB, F, O, I, w);
}
