// The vector slider's paint, back to front: the rail with its value fill, the pause-step
// markers, the ruler with its inter-fill, and last the handle (its cached picture when one is
// set and the press animation rests). The rail is drawn in slider space through the canvas's
// transform; markers, ruler and handle map their coordinates themselves.
#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"

// Paint fills this before the first layer and the layers share it by reference. PaintRail changes
// it on the way: it may widen RR, replace K, narrow the ruler limits and record Fill and k for
// what is drawn later.
struct TVectorSlider::TPaintState {
    TPaintState(TDIB& ABitmap, TAgg2D& ACanvas, const TDispMetrics& AMetrics)
        : B(ABitmap), A(ACanvas), M(AMetrics), px(AMetrics.PixelSizeR), hp(AMetrics.HalfPixelSizeR)
    {
    }
    TDIB& B;
    TAgg2D& A;
    const TDispMetrics& M;
    float px, hp;
    float off = 0; // puts lines of odd width on pixel centres
    float W = 0;
    bool Horizontal = false;
    TRectA<float> Hs{}; // the handle on the screen
    TRectA<float> RR{}; // the working rail
    float RulerLeft = 0, RulerRight = 0;
    float Y1 = 0, Y2 = 0, cx = 0, ShadowHeight = 0;
    uint32_t F = 0, K = 0, Rc = 0; // TColor values with their opacity
    double cur = 0;                // the value, not smoothed, normalised
    // The value fill's end radius (-1 without a fill) and its rectangle, for the reflections.
    float k = -1;
    TRectA<float> Fill{};
    // The handle's colour and its brightness factor (0..1.8).
    uint32_t hc = 0;
    float G = 0;

    // Along the rail between T and B, its ends bulging out by k / 2; filled in the fill colour.
    void Capsule(float L, float T, float R, float Bo, float kk) const
    {
        A.resetPath();
        A.moveTo(L, T);
        // A quadratic curve's middle lies halfway between its chord and its control point, hence
        // the k / 2: with T = 10 and kk = 4 the control point is at 6 and the top of the bulge at
        // 8. The control point sits at cx, so cx must be set before the first call.
        A.quadricCurveTo(cx, T - kk, R, T);
        A.lineTo(R, Bo);
        A.quadricCurveTo(cx, Bo + kk, L, Bo);
        A.closePolygon();
        A.drawPath(TAgg2D::FillOnly);
    }
    void Capsule(const TRectA<float>& R, float kk) const { Capsule(R.Left, R.Top, R.Right, R.Bottom, kk); }
    void FillColor(uint32_t C) const { A.fillColor(SwapRB(C)); }
};

namespace {

constexpr float Pi = 3.14159265358979f;

TRectA<float> Ordered(float L, float T, float R, float B)
{
    return {std::min(L, R), std::min(T, B), std::max(L, R), std::max(T, B)};
}

} // namespace

void TVectorSlider::Paint()
{
    TDIB* Bitmap = QuickCanvas().FDIB;
    if (!Bitmap)
        return;
    // Static because P keeps a reference to the metrics it is given; the fallback has to live at
    // least as long as P.
    static const TDispMetrics Unscaled;
    const TDispMetrics* Metrics = GetDispMetrics(*this);
    TPaintState P(*Bitmap, Bitmap->Agg2D(), Metrics ? *Metrics : Unscaled);
    P.off = Round(P.hp) % 2 == 0 ? 0.5f : 0.0f;
    P.W = float(Width());
    P.Horizontal = IsHorizontal();
    P.Hs = SliderToScreen(GetHandleRectAt(FSmoothedValue, VectorOptions() & vwSnapHandle));
    P.RR = {RailR.Left, RailR.Top - P.off, RailR.Right, RailR.Bottom - P.off};
    P.RulerLeft = RulerLeft;
    P.RulerRight = RulerRight;
    uint32_t F = uint32_t(FFillColor);
    if (FX_Step > 0) {
        if (!IsPaused() || ShiftHeld)
            F = MixColors(uint32_t(FFillPressedColor), F, int32_t(Round(FX_Step * 256.0f)));
        // Half the growth goes to either side, so the centre stays put: with sizes 4 and 8 and a
        // step of 0.5, g is 1 and the rail gains 2 in width.
        const float g = FX_Step * float(RailPressedSize - RailSize) * 0.5f;
        P.RR.Left -= g;
        P.RR.Right += g;
    }
    P.F = F | 0xFF000000u;
    GetFillRange(FSmoothedValue, P.Y1, P.Y2);
    P.ShadowHeight = ShadowHeight;
    // The handler starts from the computed values, so a field it leaves alone keeps its value. It
    // sees the fill ends before the off shift, which is applied afterwards to whatever it returns.
    if (OnAdjustParams) {
        TParams_VectorSlider Params{int32_t(P.F), P.Y1, P.Y2, P.ShadowHeight};
        OnAdjustParams(*this, Params);
        P.F = uint32_t(Params.FillColor);
        P.Y1 = Params.RailY1;
        P.Y2 = Params.RailY2;
        P.ShadowHeight = Params.ShadowHeight;
    }
    P.cx = (P.RR.Left + P.RR.Right) / 2;
    P.Rc = uint32_t(RailColor()) | 0xFF000000u;
    P.K = ShadeColor(P.Rc, -80);
    P.Y1 -= P.off;
    P.Y2 -= P.off;
    // Computed by the same formula as the steps in PaintPauseSteps, which compares the two with
    // ==; change both together.
    P.cur = (double(FValue) - FMin) * DivRange;

    // The rail goes first for more than its place at the back: the markers and the ruler read the
    // colour K, the ruler limits and the rail rectangle as PaintRail leaves them.
    PaintRail(P);
    PaintPauseSteps(P);
    PaintRuler(P);
    if (FMin < FMax)
        PaintHandle(P);
}

void TVectorSlider::PaintRail(TPaintState& P)
{
    if (RailStyle == VSR_None)
        return;
    // The rail is laid out as if the slider were vertical, and this quarter turn puts it on the
    // horizontal one. It has to be undone at the end, since the later layers swap their
    // coordinates themselves and would be turned twice.
    if (P.Horizontal)
        P.B.Agg2D_Rotate(0, P.W, Pi / 2, 0, -P.W);
    P.A.noLine();
    const bool FillRail = VectorOptions() & vwFillRail;
    TRectA<float>& RR = P.RR;
    float k = -1;
    switch (RailStyle) {
    case VSR_Line: {
        const float kr = std::min(4 * P.px, float(Round((RR.Right - RR.Left) / 2)));
        P.FillColor(P.K);
        P.Capsule(RR, kr);
        k = kr;
        break;
    }
    case VSR_Gauge:
    case VSR_AltGauge: {
        const float o = P.px * RailOutline;
        const float h = (RR.Right - RR.Left) / 2;
        // The ruler starts outside the outline.
        const TRectA<float> I = RR;
        RR = {RR.Left - o, RR.Top - o, RR.Right + o, RR.Bottom + o};
        P.FillColor(P.K);
        if (RailStyle == VSR_Gauge) {
            // The ends reach past the rail by 15% of the handle's height on the screen, but at
            // least by the inner half width h. The corner radius h + o is half the widened rail,
            // so the ends are full half circles: h = 4 and o = 1 give a rail 10 wide with radius
            // 5.
            const float e = std::max(float(Round(0.15f * (P.Hs.Bottom - P.Hs.Top))), h);
            P.A.roundedRect(RR.Left, RR.Top - e, RR.Right, RR.Bottom + e, h + o);
        } else {
            P.Capsule(RR, P.px);
        }
        if (I.Right > I.Left) {
            P.FillColor(ShadeColor(P.Rc, -32));
            P.Capsule(I, P.px);
        }
        // The gauge fills its inner groove here; the local k stays -1, so the shared fill after
        // the switch does not paint over the outline as well.
        if (FillRail && I.Right > I.Left) {
            P.FillColor(P.F);
            P.Capsule(I.Left, P.Y1, I.Right, P.Y2, P.px);
            P.k = P.px;
            P.Fill = {I.Left, P.Y1, I.Right, P.Y2};
        }
        break;
    }
    case VSR_Carved: {
        const float c = float(Round(float(AcrossSize()) * 0.15f));
        P.FillColor(P.K);
        P.A.roundedRect(0, RailR.Top + HandleR.Top - c, float(AcrossSize()), RailR.Bottom + HandleR.Bottom + c - 1, c);
        P.K = ShadeColor(P.K, 120);
        P.FillColor(P.K);
        P.Capsule(RR, 2 * P.px);
        k = 2 * P.px;
        P.RulerLeft += 3 * P.px;
        P.RulerRight -= 3 * P.px;
        break;
    }
    default: break;
    }
    if (FillRail && k >= 0) {
        P.FillColor(P.F);
        P.Capsule(RR.Left, P.Y1, RR.Right, P.Y2, k);
        P.k = k;
        P.Fill = {RR.Left, P.Y1, RR.Right, P.Y2};
    }
    if (P.Horizontal)
        P.B.Agg2D_ResetTransform();
}

void TVectorSlider::PaintPauseSteps(TPaintState& P)
{
    if (PauseStepsShown() != 2)
        return;
    const TDispMetrics& M = P.M;
    const uint32_t c0 = P.K, c1 = ShowEnabled() ? P.F : P.K;
    const bool Side[2] = {RulerPan >= 0, RulerPan <= 0};
    // The origin along the rail. Horizontally the position is mirrored as yo0 - y, so with W = 100
    // and off = 0 a y of 30 lands at 70; vertically yo0 is subtracted.
    float yo0 = P.off + (P.Horizontal ? P.W : 0);
    float x[2] = {0, 0};
    float d = 0, A = 0, h = 0, r = 0;
    switch (PauseStepStyle) {
    case VSPS_Dot: {
        d = float(M.ScalePixels(3)) * 0.5f + 0.5f;
        const float Q = d - float(M.ScalePixels(3) + M.ScalePixels(1));
        x[0] = P.RulerLeft + Q - 1;
        x[1] = P.RulerRight - Q;
        if (P.Horizontal)
            yo0 -= 1;
        break;
    }
    case VSPS_Bar:
    case VSPS_Ruler: {
        A = float(PauseStepStyle == VSPS_Bar ? M.ScalePixels(1) : M.ScalePixels(2));
        h = PauseStepStyle == VSPS_Bar ? M.ScalePixels_S(2.5f) : P.hp * 0.5f;
        const float L1 = float(M.ScalePixels(1));
        x[0] = P.RulerLeft - A - L1;
        x[1] = P.RulerRight + L1;
        yo0 -= 0.5f;
        break;
    }
    case VSPS_HorseShoe: {
        const float D = float(M.ScalePixels(5));
        P.A.noFill();
        P.A.lineWidth(P.px);
        r = D / 2 - P.px / 2;
        const float U = P.px / 2 + r - float(M.ScalePixels(3));
        x[0] = P.RulerLeft + U;
        x[1] = P.RulerRight - U;
        yo0 -= 0.5f;
        break;
    }
    default: return;
    }
    const float a0 = P.Horizontal ? Pi / 2 : 0;
    for (int32_t Step : PauseSteps) {
        const double v = (double(Step) - FMin) * DivRange;
        float y = RailBase + float(v) * RailMul;
        if (VectorOptions() & vwSnapRuler)
            y = float(Round(y));
        // An exact comparison works because equal numbers go through the same arithmetic. It is
        // made on the normalised value, so snapping y does not disturb it.
        const uint32_t Color = v == P.cur ? c1 : c0;
        for (int s = 0; s < 2; ++s) {
            if (!Side[s])
                continue;
            switch (PauseStepStyle) {
            case VSPS_Dot:
                if (P.Horizontal)
                    P.B.DrawCircle_A(yo0 - y, x[s], 0, d, SwapRB(Color), 1.0f);
                else
                    P.B.DrawCircle_A(x[s], y - yo0, 0, d, SwapRB(Color), 1.0f);
                break;
            case VSPS_Bar:
            case VSPS_Ruler:
                P.B.FillRect_A(P.Horizontal ? TRectA<float>{yo0 - y - h, x[s], yo0 - y + h, x[s] + A}
                                            : TRectA<float>{x[s], y - h - yo0, x[s] + A, y + h - yo0},
                               SwapRB(Color), 256, 0);
                break;
            default: {
                P.A.lineColor(SwapRB(Color));
                // Half a turn from here covers the half away from the rail: on a vertical slider
                // the first side runs from Pi / 2 to 3 Pi / 2, whose middle points left. a0 turns
                // both sides for a horizontal one.
                const float Start = a0 + (s == 0 ? Pi / 2 : 3 * Pi / 2);
                if (P.Horizontal)
                    P.A.arc(yo0 - y, x[s], 1.5f * r, r, Start, Pi);
                else
                    P.A.arc(x[s], y - yo0, r, 1.5f * r, Start, Pi);
                break;
            }
            }
        }
    }
}

void TVectorSlider::PaintRuler(TPaintState& P)
{
    if (RulerStyle == VSRU_None)
        return;
    const uint32_t c0 = SwapRB(P.K), c1 = SwapRB(P.F);
    const float gap = P.px * RulerGap;
    float s[2] = {P.RR.Left - gap, P.RR.Right + gap};
    float b[2] = {s[0] - P.RulerLeft, P.RulerRight - s[1]};
    // Taken before the inward case negates b; tested afterwards, sides with room would be dropped.
    const bool Side[2] = {b[0] >= 0, b[1] > 0};
    const float t = P.hp;
    const bool Inward = RulerStyle == VSRU_RulerIn || RulerStyle == VSRU_InterFillIn;
    const bool InterFill = RulerStyle == VSRU_InterFillIn || RulerStyle == VSRU_InterFill;
    const int32_t SmallAlpha = RulerStyle == VSRU_Transparent ? 96 : 256;
    // With room for 12, a big mark of full size is 12 long and a small one 8, or 6 when marks grow
    // inward; the transparent style keeps 12 and fades the small marks instead.
    const float SmallFactor = RulerStyle == VSRU_Transparent ? 1.0f : Inward ? 0.5f : 2.0f / 3.0f;
    if (Inward) {
        // The marks grow from the outer limits toward the rail.
        s[0] = P.RulerLeft;
        s[1] = P.RulerRight;
        b[0] = -b[0];
        b[1] = -b[1];
    }
    if (InterFill)
        P.A.fillColor(SwapRB((P.K & 0x00FFFFFFu) | 0x38000000u));
    float h1 = 1, h2 = 0; // none lit
    if (VectorOptions() & vwFillRuler) {
        GetFillRange(P.cur, h1, h2);
        if (h1 > h2)
            std::swap(h1, h2);
    } else if (PauseStepStyle == VSPS_InRuler && !ShiftHeld && IsPaused()) {
        h1 = h2 = RailBase + float(P.cur) * RailMul;
    }
    // Per side, the previous mark's tip and the line above it, for the inter-fill.
    float pt[2] = {0, 0}, py[2] = {0, 0};
    bool First = true;
    for (const TRulerStep& Step : RulerSteps) {
        float y = RailBase + Step.NormVal * RailMul;
        // Tested before y is snapped, because h1 and h2 are not snapped: a mark and a limit both
        // at 10.4 would no longer match once y became 10.
        const uint32_t Color = h1 <= y && y <= h2 ? c1 : c0;
        if (VectorOptions() & vwSnapRuler)
            y = float(Round(y));
        const bool Big = std::signbit(Step.Size);
        const float Factor = Big ? 1.0f : SmallFactor;
        const int32_t Alpha = Big ? 256 : SmallAlpha;
        const float z = std::abs(Step.Size);
        // For a whole y both edges fall on whole pixels: t = 3 with off = 0 gives y - 1 to y + 2,
        // and t = 2 with off = 0.5 gives y - 1 to y + 1.
        const float Top = y - (t - 1) / 2 - P.off, Bottom = Top + t;
        for (int i = 0; i < 2; ++i) {
            if (!Side[i])
                continue;
            const float Dir = float(2 * i - 1);
            const float len = z * Factor * b[i];
            if (len != 0) {
                const TRectA<float> R = Ordered(s[i], Top, s[i] + len * Dir, Bottom);
                P.B.FillRect_A(SliderToScreen(R), Color, Alpha, 0);
            }
            if (!InterFill)
                continue;
            const float tip = s[i] + z * SmallFactor * b[i] * Dir;
            if (!First) {
                const float yb = Bottom + P.px;
                // G is how far the line between the two tips moves over 1.5 px, the way from a
                // mark's middle to the band's edge, so the trimmed corners stay on that line. With
                // px = t = 1, tips at 10 and 7 and marks 10 apart, G is 3 / 10 * 1.5 = 0.45.
                const float G = (pt[i] - tip) / (py[i] - yb + 3 * P.px) * P.px * 1.5f;
                pt[i] -= G;
                const auto Point = [&](float X, float Y, bool Move) {
                    const float sx = P.Horizontal ? P.W - Y : X, sy = P.Horizontal ? X : Y;
                    if (Move)
                        P.A.moveTo(sx, sy);
                    else
                        P.A.lineTo(sx, sy);
                };
                P.A.resetPath();
                Point(tip + G, yb, true);
                Point(s[i], yb, false);
                Point(s[i], py[i], false);
                Point(pt[i], py[i], false);
                P.A.closePolygon();
                P.A.drawPath(TAgg2D::FillOnly);
            }
            pt[i] = tip;
            py[i] = Top - P.px;
        }
        First = false;
    }
}

void TVectorSlider::PaintHandle(TPaintState& P)
{
    const int32_t Step = int32_t(Round(FX_Step * 256.0f));
    // The test uses the rounded step, so an FX_Step of 0.001 still shows the picture. This way out
    // leaves hc and G at zero.
    if (ImageCacheGlyph && Step == 0) {
        ImageCacheGlyph->AlphaBlend_Alt(P.B, int32_t(Round(P.Hs.Left)) + ImageCacheGlyph->DrawOfs.X,
                                        int32_t(Round(P.Hs.Top)) + ImageCacheGlyph->DrawOfs.Y,
                                        ImageCacheGlyph->GetRect(), 256);
        return;
    }
    const uint32_t hc = uint32_t(FHandlePressedColor) == clNone
                            ? uint32_t(FHandleColor)
                            : MixColors(uint32_t(FHandlePressedColor), uint32_t(FHandleColor), Step);
    // The low byte is red, weighted 0.299: the factor below is 0 for black and 255 / 256 * 1.8,
    // about 1.79, for white.
    P.hc = hc | 0xFF000000u;
    // The Rec. 601 weights over 256: dark handles get small highlights.
    P.G = (float(P.hc & 0xFF) * 0.00116796875f + float((P.hc >> 8) & 0xFF) * 0.00229296875f +
           float((P.hc >> 16) & 0xFF) * 0.0004453125f) *
          1.8f;
    // Each handle style draws its body and then its pointer here.
}
