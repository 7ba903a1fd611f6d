/*
 * Turns a rectangle with a style for each corner into corner extents, roundness and kind, and from
 * these into a path that can be filled or hit-tested. The same styles tell how far content must
 * keep from the edges and which part of a side a popup arrow may use. The arrow drawing stands
 * apart and builds its path from its own curves. Paths live on the DIB's shared canvas, so each
 * must be drawn or tested before the next is built.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorFrames.h"

namespace {

// Extents in pixels, with a roundness and a path kind. A negative W or H stands for a notch, which
// GetFrameSpecs turns into a side moved inwards.
struct TFrameCornerShape {
    float W = 0, H = 0, Q = 1;
    TFrameCornerStyle K = FC_None;
};

bool IsLeftCorner(int Corner) { return Corner == FrameTopLeft || Corner == FrameBottomLeft; }
bool IsTopCorner(int Corner) { return Corner == FrameTopLeft || Corner == FrameTopRight; }

float FrameRound(float V) { return float(Round(V)); }

// One corner's extents; Current is the path's rectangle so far (the skews measure it).
TFrameCornerShape CornerShape(TBtnCornerStyle Style, const TRectA<float>& Current, float hw, float hh,
                              const TDispMetrics& M)
{
    // hw and hh are half sizes, so corners with extent m cannot overlap: a frame of 100 by 40 has
    // m = 20, and full rounding gives its short ends half circles.
    const float m = std::min(hw, hh), P = M.PPIScaling;
    const float Pad = m - float(M.ScalePixels(1));
    const float Height = Current.Bottom - Current.Top, Width = Current.Right - Current.Left;
    switch (Style) {
    case BC_Rounded_Light: return {P / 3, P / 3, 1, FC_Rounded};
    case BC_Rounded_Medium: return {3.5f * P, 3.5f * P, 1, FC_Rounded};
    case BC_Rounded_Full:
    case BC_Rounded_Full_MoreRoom: return {m, m, 1, FC_Rounded};
    case BC_Rounded_Full_H: return {hh, hh, 1, FC_Rounded};
    case BC_Rounded_Full_V: return {hw, hw, 1, FC_Rounded};
    case BC_Rounded_Rel_Light: return {m / 16, m / 16, 1, FC_Rounded};
    case BC_Balloon_Light: return {m / 3, m / 3, 0, FC_Rounded};
    case BC_Balloon_Medium: return {2 * m / 3, 2 * m / 3, 0, FC_Rounded};
    case BC_Balloon_Full: return {hw, hh, 0.5f, FC_Rounded};
    case BC_CRT: return {hw, hh, 0, FC_Rounded};
    case BC_Pad_Soft: return {Pad, Pad, 0.92f, FC_Pad};
    case BC_Pad_Light: return {Pad, Pad, 0.92f, FC_Pad2};
    case BC_Pad_Medium: return {Pad, Pad, 0.84f, FC_Pad2};
    case BC_Pad_Full: return {Pad, Pad, 0.76f, FC_Pad2};
    case BC_Pad_Cut: return {0.4f * m, 0.4f * m, 1.0f / 3, FC_Pad};
    case BC_Bulge_H: return {float(M.ScalePixels(4)), m, 2.0f / 3, FC_Rounded};
    case BC_Bulge_V: return {m, float(M.ScalePixels(4)), 2.0f / 3, FC_Rounded};
    case BC_Drop_H: return {std::min(2 * hh / 3, hw), hh, 1, FC_Rounded};
    case BC_Drop_V: return {hw, std::min(2 * hw / 3, hh), 1, FC_Rounded};
    case BC_Bean: return {hw, hh, 0.15f, FC_Rounded};
    case BC_Bean_H: return {std::min(2 * hh / 3, hw), hh, 0.15f, FC_Rounded};
    case BC_Bean_V: return {hw, std::min(2 * hw / 3, hh), 0.15f, FC_Rounded};
    case BC_Bean_Alt_H: {
        const float s = M.ScalePixels_S(11);
        return {std::min(s, m), std::min(s, hh), 0.15f, FC_Rounded};
    }
    case BC_Cushion_Light_H: return {std::min(0.4f * hh, hw), hh, 0, FC_Rounded};
    case BC_Cushion_Medium_H: return {std::min(0.5f * hh, hw), hh, 0.1f, FC_Rounded};
    case BC_Drop_In_H: return {-std::min(2 * hh / 3, hw), hh, 1, FC_Rounded};
    // With hh 20, -7.42 rounds to -7 and the extent becomes -6.85, a notch 6.85 deep. CornerInset
    // takes 7 for the same frame, just enough to clear it.
    case BC_Arrow_In_H: return {FrameRound(-0.3709171875f * hh) + 0.15f, hh, 0.45f, FC_ArrowH2};
    case BC_Arrow_In_V: return {hw, FrameRound(-0.3709171875f * hw) + 0.15f, 0.45f, FC_ArrowV2};
    case BC_Arrow_Out_H: return {FrameRound(0.8242604166666667f * hh), hh, 0.225f, FC_ArrowH};
    case BC_Arrow_Out_V: return {hw, FrameRound(0.8242604166666667f * hw), 0.225f, FC_ArrowV};
    // The skews span the whole current side instead of half of it: a height of 40 gives a width of
    // about 26.4.
    case BC_Skew_H: return {0.6590990257655001f * Height, Height, 0.3f, FC_ArrowH4};
    case BC_Skew_V: return {Width, 0.6590990257655001f * Width, 0.3f, FC_ArrowV4};
    case BC_AltSkew_H: return {0.712132034354f * Height, Height, 0.3f, FC_ArrowH5};
    case BC_AltSkew_V: return {Width, 0.712132034354f * Width, 0.3f, FC_ArrowV5};
    case BC_SharpSkew_H: return {0.5f * Height, Height, 1, FC_None};
    case BC_SharpSkew_V: return {Width, 0.5f * Width, 1, FC_None};
    default: return {};
    }
}

// What a corner takes from the content area across (X) and down (Y).
void CornerInset(TBtnCornerStyle Style, const TRectA<float>& R, float& X, float& Y)
{
    const float hw = (R.Right - R.Left) * 0.5f, hh = (R.Bottom - R.Top) * 0.5f, m = std::min(hw, hh);
    // Styles without a case below take nothing from the content area.
    X = Y = 0;
    switch (Style) {
    case BC_Rounded_Full: X = Y = m / 4; break;
    case BC_Rounded_Full_MoreRoom: X = Y = m / 10; break;
    case BC_Rounded_Full_H:
    case BC_Arrow_Out_H: X = hh / 4; break;
    case BC_Drop_H: X = (2 * m / 3) / 4; break;
    case BC_Rounded_Full_V:
    case BC_Arrow_Out_V: Y = hw / 3; break;
    case BC_Drop_V: Y = (2 * m / 3) / 4; break;
    case BC_Drop_In_H: X = 2 * m / 3; break;
    case BC_Arrow_In_H: X = FrameRound(0.3709171875f * hh); break;
    case BC_Arrow_In_V: Y = FrameRound(0.3709171875f * hw); break;
    case BC_Skew_H:
    case BC_AltSkew_H:
    case BC_SharpSkew_H: X = 0.3f * (R.Bottom - R.Top); break;
    case BC_Skew_V:
    case BC_AltSkew_V:
    case BC_SharpSkew_V: Y = 0.3f * (R.Right - R.Left); break;
    default: break;
    }
}

// A popup arrow keeps clear of the corner's extent; bean corners leave the whole side free.
float PopupCornerExtent(TBtnCornerStyle Style, float Extent)
{
    // A range test over the enum, so it depends on the bean styles standing next to each other
    // there.
    if (Style >= BC_Bean && Style <= BC_Bean_Alt_H)
        return 0;
    // For an outward arrow with hh 20 the extent is 16, of which 13.6 are kept clear.
    return Style == BC_Arrow_Out_H ? Extent * 0.85f : Extent;
}

} // namespace

// Desc.Metrics may be null; a default-constructed object, made once and kept for the whole run,
// then stands in, so the returned reference stays valid in that case.
const TDispMetrics& FrameMetrics(const TFrameDesc& Desc)
{
    static const TDispMetrics DesignSize;
    return Desc.Metrics ? *Desc.Metrics : DesignSize;
}

// Works through the corners in enum order. The half sizes come from the original rectangle, but
// the skews measure S.R, which earlier notches may already have narrowed, so a changed order can
// change the result.
TFrameSpecs GetFrameSpecs(const TFrameDesc& Desc)
{
    const TDispMetrics& M = FrameMetrics(Desc);
    const TRectA<float>& D = Desc.R;
    const float hw = (D.Right - D.Left) * 0.5f, hh = (D.Bottom - D.Top) * 0.5f;
    TFrameSpecs S;
    S.R = D;
    for (int Corner = FrameTopLeft; Corner <= FrameBottomLeft; ++Corner) {
        const TBtnCornerStyle Style = Desc.Corners.Styles[size_t(Corner)];
        const TFrameCornerShape C = CornerShape(Style, S.R, hw, hh, M);
        S.Width[size_t(Corner)] = C.W;
        S.Height[size_t(Corner)] = C.H;
        S.Roundness[size_t(Corner)] = C.Q;
        S.Style[size_t(Corner)] = C.K;
        // Notches cut into the rectangle: the side moves in by the notch's depth.
        if (Style == BC_Drop_In_H || Style == BC_Arrow_In_H) {
            // C.W is negative here, so subtracting it moves the side inwards: Left 10 and -6.85
            // give 16.85. Both corners of a side measure from D and the deeper one wins, so two
            // notches do not add up.
            if (IsLeftCorner(Corner))
                S.R.Left = std::max(S.R.Left, D.Left - C.W);
            else
                S.R.Right = std::min(S.R.Right, D.Right + C.W);
        } else if (Style == BC_Arrow_In_V) {
            if (IsTopCorner(Corner))
                S.R.Top = std::max(S.R.Top, D.Top - C.H);
            else
                S.R.Bottom = std::min(S.R.Bottom, D.Bottom + C.H);
        }
    }
    return S;
}

// Shrinks Desc.R in place, so a second call would inset it again. All the insets are computed
// before the first side moves, because CornerInset measures that same rectangle.
void InsetForCorners(TFrameDesc& Desc)
{
    float X[4], Y[4];
    for (int Corner = FrameTopLeft; Corner <= FrameBottomLeft; ++Corner)
        CornerInset(Desc.Corners.Styles[size_t(Corner)], Desc.R, X[Corner], Y[Corner]);
    constexpr float Tiny = 1.0f / 65536;
    // Each side moves by the larger demand of its two corners, so one rounded corner narrows the
    // content along the full side.
    Desc.R.Left += std::max(X[FrameTopLeft], X[FrameBottomLeft]) + Tiny;
    Desc.R.Right -= std::max(X[FrameTopRight], X[FrameBottomRight]) + Tiny;
    Desc.R.Top += std::max(Y[FrameTopLeft], Y[FrameTopRight]) + Tiny;
    Desc.R.Bottom -= std::max(Y[FrameBottomRight], Y[FrameBottomLeft]) + Tiny;
}

void CreateFramePath(const TFrameDesc& Desc, TDIB& DIB) { DIB.CreateButtonPath(GetFrameSpecs(Desc)); }

// Tests against the same path that a fill would use, and replaces whatever path the canvas held
// before.
bool FrameHitTest(const TFrameDesc& Desc, TDIB& DIB, int32_t X, int32_t Y)
{
    CreateFramePath(Desc, DIB);
    return DIB.Agg2D().HitTestPath(X, Y, 0);
}

void FillFrameShape(TDIB& DIB, const TRect& Rect, const TBtnCorners& Corners, uint32_t Color, int32_t Opacity)
{
    TFrameDesc Desc;
    Desc.R = {float(Rect.Left), float(Rect.Top), float(Rect.Right), float(Rect.Bottom)};
    Desc.Corners = Corners;
    Desc.Metrics = UnscaledDispMetrics;
    CreateFramePath(Desc, DIB);
    TAgg2D& Canvas = DIB.Agg2D();
    Canvas.fillColor(SwapRB(ScaleColorAlpha(Color, Opacity)));
    Canvas.drawPath(TAgg2D::FillOnly);
}

// Start and Stop are in the coordinates of Desc.R. Side 1 gives the range down the right side, any
// other value the range along the bottom. A frame of 100 by 40 at Left 0 with full rounding leaves
// 20 to 80 along the bottom.
void GetFramePopupMetrics(const TFrameDesc& Desc, int32_t Side, float& Start, float& Stop)
{
    const TFrameSpecs S = GetFrameSpecs(Desc);
    const auto& Styles = Desc.Corners.Styles;
    const auto Height = [&](int Corner) { return PopupCornerExtent(Styles[size_t(Corner)], S.Height[size_t(Corner)]); };
    const auto Width = [&](int Corner) { return PopupCornerExtent(Styles[size_t(Corner)], S.Width[size_t(Corner)]); };
    if (Side == 1) {
        Start = Desc.R.Top + Height(FrameTopRight);
        Stop = Desc.R.Bottom - Height(FrameBottomRight);
    } else {
        Start = Desc.R.Left + Width(FrameBottomLeft);
        Stop = Desc.R.Right - Width(FrameBottomRight);
    }
}

void DrawArrowShape(TDIB& DIB, float CX, float CY, float Size, float Aspect, float Tip, float Angle, uint32_t Color,
                    uint32_t Flags)
{
    // Flag 1 strokes the outline instead of filling it, 2 allows fractional sizes, and 4 keeps the
    // colour already set on the canvas.
    const bool SubPixel = Flags & 2;
    float m, o;
    if (SubPixel) {
        m = Size * 0.5f;
        o = -m / 2;
    } else {
        // Whole half sizes, the base on the pixel grid.
        const int32_t h = int32_t(Round(Size + 1)) / 2;
        m = float(h);
        // Size 9 gives h = 5, a base at -2.5 and a tip at 2.5; size 8 gives h = 4, -1.5 and 2.5.
        // With the 0.5 added to the centre below, both fall on whole coordinates when CX and CY
        // are whole and the arrow points along an axis.
        o = -0.5f - float((h - 1) >> 1);
    }
    const float r = m * Aspect;
    // The shape is built with its tip towards positive y and then turned. At Angle 0, c is 0 and s
    // is 1, so the tip lands TipY to the right of the centre.
    const double a = double(Angle) - 3 * std::numbers::pi / 2, c = std::cos(a), s = std::sin(a);
    const double px = double(CX) + 0.5, py = double(CY) + 0.5;
    // Counter-clockwise on the screen (y grows down): 0 points right, pi/2 up.
    const auto X = [&](double x, double y) { return px + x * c + y * s; };
    const auto Y = [&](double x, double y) { return py - x * s + y * c; };

    TAgg2D& Canvas = DIB.Agg2D();
    // Both control points of each side lie level with the tip, so the two curves meet there in one
    // direction and the tip is smooth, not a sharp point.
    const double TipY = o + m, NearX = 0.12 * r;
    Canvas.resetPath();
    Canvas.moveTo(X(-r, o), Y(-r, o));
    Canvas.cubicCurveTo(X(-NearX, TipY), Y(-NearX, TipY), X(-NearX, TipY), Y(-NearX, TipY), X(0, TipY), Y(0, TipY));
    Canvas.cubicCurveTo(X(NearX, TipY), Y(NearX, TipY), X(NearX, TipY), Y(NearX, TipY), X(r, o), Y(r, o));
    // Tip bends the base: 0 leaves it straight, and a positive value pulls its middle towards the
    // tip by half of m * Tip, as a quadratic curve goes half way to its control point.
    const double MidY = o + m * Tip;
    Canvas.quadricCurveTo(X(0, MidY), Y(0, MidY), X(-r, o), Y(-r, o));
    Canvas.closePolygon();
    if (Flags & 1) {
        // When stroking, Tip serves a second time, as the line width.
        Canvas.lineWidth(Tip);
        if (!(Flags & 4))
            Canvas.lineColor(Color);
        Canvas.drawPath(TAgg2D::StrokeOnly);
    } else {
        if (!(Flags & 4))
            Canvas.fillColor(Color);
        Canvas.lineJoin(TAgg2D::JoinRound);
        Canvas.drawPath(TAgg2D::FillOnly);
    }
    Canvas.lineJoin(TAgg2D::JoinRound);
}
