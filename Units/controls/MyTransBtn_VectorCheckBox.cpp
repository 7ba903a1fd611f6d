/*
 * Paints a check mark whose look depends on one effect position, and keeps the control's glyph
 * size in step with its height, font and scale. DrawGlyph hands FX_Step and the colours in FLook
 * to PaintVectorCheckMark, which derives the geometry and blend factors once in a TMarkState and
 * passes them to the painter for the style. The painters mix direct ring drawing on the bitmap
 * with paths on its Agg2D object, so the order of calls decides what covers what.
 * PaintSkinCheckBox enters the same route without a control.
 */
#include "Units/controls/MyTransBtn_VectorCheckBox.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/FrameSpecs.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/SkinImageWindows.h"

namespace {

// The canvas takes pixel colours; the look keeps TColor values.
uint32_t Px(TColor C) { return OpaqueFromTColor(C & 0xFFFFFF); }

int32_t TColorLuminance(TColor C)
{
    // TColor holds red in the low byte, and the weights add up to 1, so white gives 255. The
    // default off colour gives 70.
    return int32_t(Round(0.299 * (C & 0xFF) + 0.587 * ((C >> 8) & 0xFF) + 0.114 * ((C >> 16) & 0xFF)));
}

void FillEllipse(TAgg2D& A, double cx, double cy, double rx, double ry)
{
    A.resetPath();
    A.addEllipse(cx, cy, rx, ry, TAgg2D::CW);
    A.drawPath(TAgg2D::FillOnly);
}

struct TMarkState {
    TDIB& B;
    TAgg2D& A;
    double cx, cy; // the glyph's centre; the ring painter takes it half a pixel up and left
    double a;      // 0..1
    int32_t m;     // 0..256
    double Px;     // the float pixel size
    double GlyphH;
};

// The LED's common sizes.
struct TLedSizes {
    double r, rOut, rIn, core;
};

TLedSizes LedSizes(const TMarkState& S)
{
    // For a glyph 16 high at pixel size 1: r is 8, rOut 8.5, w is 2 and the ring 1.5 thick, so rIn
    // is 7 and core 6. The lower limits keep the ring visible on very small glyphs.
    TLedSizes L;
    L.r = S.GlyphH * 0.5;
    L.rOut = L.r + 0.5;
    const double t = std::max<double>(double(Round(L.r * 2 / 7)), 2);
    const double w = std::min(3 * S.Px, t);
    const double Ring = std::max(w * 0.5 + 0.25, 1.5);
    L.rIn = L.rOut - Ring;
    L.core = L.r - w;
    return L;
}

void Ring(TMarkState& S, double d1, double d2, uint32_t Color, double Alpha)
{
    S.B.DrawCircle_A(float(S.cx - 0.5), float(S.cy - 0.5), float(d1), float(d2), Color, float(Alpha));
}

void PaintRoundLed(TMarkState& S, const TVectorCheckLook& Look)
{
    const TLedSizes L = LedSizes(S);
    S.A.noLine();
    const TColor Led = MixColors(Look.On, Look.Off, S.m) & 0xFFFFFF;
    // In the off state the gloss is the off colour brightened by its own luminance, so a dark LED
    // gets only a faint shine.
    const TColor Gloss =
        MixColors(Look.Gloss, BrightenColor(Look.Off, TColorLuminance(Look.Off)), S.m) & 0xFFFFFF;
    // Painted from the back forwards: the dark groove, the disc of the LED, then a thin
    // translucent white rim.
    Ring(S, L.core - 0.60710678118, L.rIn + 0.5, Px(BrightenColor(Led, -176)), 0.8);
    Ring(S, 0, L.core + 0.1, Px(BrightenColor(Led, -8)), 1);
    Ring(S, L.rIn, L.rOut, 0xFFFFFFFF, 0.3);
    const double g = L.core - 1;
    // Centred on the lower edge of the disc with a radius of its whole height, so the light seems
    // to come from below.
    S.A.radialGradientEx(S.cx, S.cy + g + 0.5, 2 * g, 0, 1.0, TAgg2D::FillGradient);
    S.B.Agg2D_Gradient(Px(Led), Px(Gloss), 1.4f, GradAltCurve, TAgg2D::FillGradient);
    FillEllipse(S.A, S.cx, S.cy, 0.95 * g, g);
    // The second layer is lit from above. Moving it down by e while shrinking it by e keeps its
    // bottom in place and frees a strip of 2e at the top: with core 6 it reaches from 3.78 above
    // the centre to 4.78 below.
    const double g2 = g - 0.22, e = std::max(g2 * 0.065, 0.5);
    S.A.radialGradientEx(S.cx, S.cy - g2 + 0.5, 2 * g2, 0, 1.4, TAgg2D::FillGradient);
    S.B.Agg2D_Gradient(Px(Led), Px(Gloss), 0.1f, 0, TAgg2D::FillGradient);
    FillEllipse(S.A, S.cx, S.cy + e, 0.95 * g2, g2 - e);
}

void PaintRoundLed2(TMarkState& S, const TVectorCheckLook& Look)
{
    const TLedSizes L = LedSizes(S);
    S.A.noLine();
    const TColor Led = MixColors(Look.On, Look.Off, S.m) & 0xFFFFFF;
    Ring(S, L.core - 0.80710678118, L.rIn + 0.5, Px(BrightenColor(Led, -176)), 0.8);
    Ring(S, 0, L.core - 0.1, Px(BrightenColor(Led, -8)), 1);
    Ring(S, L.rIn, L.rOut, 0xFFFFFFFF, 0.3);
    const double b = L.core - 1, c = b - 0.22;
    // The brightening runs from 64 when off to 224 when on, which makes the LED seem to light up.
    const TColor Bright = BrightenColor(Led, int32_t(Round(S.a * 160)) + 64) & 0xFFFFFF;
    S.A.linearGradient(S.cx, S.cy - b, S.cx, S.cy + c, TAgg2D::FillGradient);
    S.B.Agg2D_Gradient(Px(Led), Px(Bright), 0, 0, TAgg2D::FillGradient);
    FillEllipse(S.A, S.cx, S.cy, 0.95 * c, c);
    // A band of shine along the upper half.
    const double f = std::max(L.r / 7, 1.0), i = b - f * 0.5;
    S.A.linearGradient(S.cx, S.cy - i, S.cx, S.cy - i * 0.5, TAgg2D::FillGradient);
    // Masking off the alpha byte leaves the same colour fully transparent, so the shine fades out
    // downwards.
    S.B.Agg2D_Gradient(Px(Bright), Px(Bright) & 0xFFFFFF, 0, 0, TAgg2D::FillGradient);
    S.A.resetPath();
    S.A.moveTo(S.cx - b, S.cy);
    // The outer arc goes from left to right and the inner one, smaller by f, comes back, so that
    // closing the outline leaves a curved band f thick.
    S.A.arcTo(b, b, 0, false, true, S.cx + b, S.cy);
    S.A.moveTo(S.cx + b - f, S.cy);
    S.A.arcTo(b - f, b - f, 0, false, false, S.cx - b + f, S.cy);
    S.A.closePolygon();
    S.A.drawPath(TAgg2D::FillOnly);
}

void PaintFlat(TMarkState& S, const TVectorCheckLook& Look, const TRect& G)
{
    const double Gw = G.Right - G.Left, Gh = G.Bottom - G.Top;
    const double s = std::min(Gw, Gh);
    const double p = double(Round(0.8 * S.Px));
    const double u = -S.a * p; // the mark shrinks as it is checked
    S.A.resetPath();
    if (Look.Style == VCS_FlatRound) {
        S.A.addEllipse(S.cx, S.cy, Gw * 0.5 + u, Gh * 0.5 + u, TAgg2D::CW);
    } else {
        TFrameSpecs F;
        F.R = {float(G.Left - u), float(G.Top - u), float(G.Right + u), float(G.Bottom + u)};
        const float w = (F.R.Right - F.R.Left) * 0.5f, h = (F.R.Bottom - F.R.Top) * 0.5f;
        // Each corner takes half the side, so neighbouring corners meet and no straight part is
        // left between them.
        F.Width = {w, w, w, w};
        F.Height = {h, h, h, h};
        const float Roundness = float(S.a * 0.5 + 0.5);
        F.Roundness = {Roundness, Roundness, Roundness, Roundness};
        F.Style = {FC_Rounded, FC_Rounded, FC_Rounded, FC_Rounded};
        S.B.CreateButtonPath(F);
        // Turns the square by up to 45 degrees, so at the full effect it stands on its tip as a
        // diamond.
        if (S.a > 0)
            S.B.Agg2D_Rotate(float(S.cx), float(S.cy), float(S.a * std::numbers::pi / 4), 0, 0);
    }
    const double LineW = std::max(s * 0.1, 1.2);
    S.A.lineColor(Px(MixColors(Look.Off, Look.On, int32_t(Round(S.a * 192 + 64)))));
    S.A.lineWidth(LineW);
    S.A.drawPath(TAgg2D::StrokeOnly);
    // The transform stays in the bitmap's drawing object, so it must be cleared after the outline
    // is drawn or later painting would come out rotated.
    S.B.Agg2D_ResetTransform();
    // The dot grows from 80 to 100 percent of its size while it fades in. With s at 16 and p at 1
    // the line is 1.6 wide and the full radius is 3.
    const double d = (s - 5 * LineW - 2 * p) * 0.5 * (S.a * 0.2 + 0.8);
    Ring(S, 0, d + 0.5, Px(Look.On), S.a);
}

} // namespace

void PaintVectorCheckMark(TDIB& DIB, const TRect& G, const TVectorCheckLook& Look, int32_t FXStep,
                          const TDispMetrics& M)
{
    // The integer division by 48 brings the effect position into the 0 to 256 range that the
    // colour mixing takes.
    TMarkState S{DIB,
                 DIB.Agg2D(),
                 (G.Left + G.Right) * 0.5,
                 (G.Top + G.Bottom) * 0.5,
                 double(FXStep) / FXFull,
                 FXStep / 48,
                 double(M.PixelSize),
                 double(G.Bottom - G.Top)};
    switch (Look.Style) {
    case VCS_RoundLed: PaintRoundLed(S, Look); break;
    case VCS_RoundLed2: PaintRoundLed2(S, Look); break;
    case VCS_Flat:
    case VCS_FlatRound: PaintFlat(S, Look, G); break;
    }
}

TVectorCheckBox::TVectorCheckBox(TComponent* AOwner) : TQuickCheckBox(AOwner)
{
    FStyle = FS_VectorTransparent;
    FOptions |= tbTransparent;
    SetTransparent(true);
}

void TVectorCheckBox::Loaded()
{
    // A loaded glyph image is dropped, as DrawGlyph paints the mark itself. The size is worked out
    // last, when the height and font have been read.
    FreeGlyph();
    TQuickCheckBox::Loaded();
    UpdateCheckSize();
}

void TVectorCheckBox::ChangeScale(int32_t M, int32_t D)
{
    TQuickCheckBox::ChangeScale(M, D);
    // The product is taken in 64 bits so that it cannot overflow, and the result is cut off: 25
    // scaled by 120/96 becomes 31. An automatic size of 0 stays 0.
    if (D != 0)
        FCheckSize = int32_t(int64_t(M) * FCheckSize / D);
    UpdateCheckSize();
}

void TVectorCheckBox::UpdateCheckSize()
{
    int32_t Size = FCheckSize;
    if (Size == 0)
        Size = std::min(Height(), std::max(Height() / 4, QuickFont().GetNiceHeight(1.0)));
    GlyphW = Size;
    GlyphH = Size;
    Invalidate();
}

void TVectorCheckBox::SetCheckSize(int32_t Value)
{
    FCheckSize = Value;
    UpdateCheckSize();
}

void TVectorCheckBox::SetCheckStyle(TVectorCheckBoxCheckStyle Value)
{
    FLook.Style = Value;
    Invalidate();
}

void TVectorCheckBox::SetCheckOffColor(TColor Value)
{
    FLook.Off = Value;
    Invalidate();
}

void TVectorCheckBox::SetCheckOnColor(TColor Value)
{
    FLook.On = Value;
    Invalidate();
}

void TVectorCheckBox::SetCheckGlossColor(TColor Value)
{
    FLook.Gloss = Value;
    Invalidate();
}

void TVectorCheckBox::DrawGlyph(const TRect& G)
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    // Stands in with default metrics when the control has none.
    static const TDispMetrics DesignSize;
    const TDispMetrics* M = GetDispMetrics(*this);
    PaintVectorCheckMark(*DIB, G, FLook, FX_Step, M ? *M : DesignSize);
}

void PaintSkinCheckBox(const TSkinCheckBoxLook& Look, const TDispMetrics& Context, const TRect& Bounds, bool Checked,
                       TDIB& Dest, int32_t X, int32_t Y)
{
    // A frameless box with no caption: its glyph fills the bounds.
    TVectorCheckLook Mark;
    Mark.Off = Look.CheckOffColor;
    Mark.On = Look.CheckOnColor;
    // Spacing is added to both the left and right edges, so it moves the mark without changing its
    // width.
    const TRect G{Bounds.Left + X + Look.Spacing, Bounds.Top + Y, Bounds.Right + X + Look.Spacing, Bounds.Bottom + Y};
    PaintVectorCheckMark(Dest, G, Mark, Checked ? FXFull : 0, Context);
}
