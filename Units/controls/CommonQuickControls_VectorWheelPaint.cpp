// The vector knob's paint: the quantities every layer shares, the layer order, the pause-step
// marks outside the knob and the rails (the gear, cap and pointer have files of their own). The same routine measures the outside rectangle (on an
// empty bitmap) and draws the cap picture (leaving out what moves with the value).
#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Geometry.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_VectorWheelPaint.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"

namespace {

// The comparison is exact, with no tolerance. FillBandSegment uses it to leave out a side edge of
// zero length, as when a segment of a solid band has no height at that end.
bool SamePoint(TPointA<float> P, TPointA<float> Q) { return P.X == Q.X && P.Y == Q.Y; }

} // namespace

// The layers read and extend one TPaintState, so the order of the calls matters. PaintRail has to
// leave gR before PaintGear runs, and the gear in turn leaves the radii for the cap and the
// pointer. Without a bitmap nothing is drawn; without display metrics the pixel lengths keep their
// default of 1.
void TVectorWheel::Paint()
{
    TDIB* Bitmap = QuickCanvas().FDIB;
    if (!Bitmap)
        return;
    TPaintState S(*Bitmap, Bitmap->Agg2D());
    if (const TDispMetrics* M = GetDispMetrics(*this)) {
        S.px = M->PixelSizeR;
        S.hpx = M->HalfPixelSizeR;
        S.hp = M->HalfPixelSize;
    }
    S.g = 0.75f * S.hp;
    S.cx = float(Width()) / 2;
    // The knob takes the smaller side and sits at the top, centred only across: at 40 by 60 pixels
    // R0, cx and cy are all 20 and the lower 20 rows stay free.
    S.R0 = float(std::min(Width(), Height())) / 2;
    S.cy = S.R0;
    S.Start = StartAngle;
    // Angles fall as the value rises, which is clockwise on the screen. Position 1 lands on Start
    // - span = EndAngle - TwoPi, the same direction as EndAngle; equal start and end angles give a
    // full turn.
    S.span = TwoPi - EndAngle + StartAngle;
    // v glides after the value, while vN is the value itself. The fill angles follow v; the lit
    // ruler and pause marks follow vN and so switch at once.
    S.v = float(SmoothedValue());
    S.vN = float((double(FValue) - FMin) * DivRange_Endless);
    S.angV = S.Ang(S.v);
    ValueToAngles(S.sa, S.ea, S.v, 3 * Pi / 40);
    uint32_t F = uint32_t(FFillColor);
    // The pressed colour comes in with FX_Step, 0.5 giving a weight of 128 out of 256. It is held
    // back while the value rests on a pause step, unless ShiftHeld is set.
    if (FX_Step > 0 && (!IsPaused() || ShiftHeld))
        F = MixColors(uint32_t(FFillPressedColor), F, int32_t(Round(FX_Step * 256.0f)));
    S.F = F | 0xFF000000u;
    if (OnAdjustParams) {
        TParams_VectorWheel Params;
        Params.FillColor = int32_t(S.F);
        OnAdjustParams(*this, Params);
        S.F = uint32_t(Params.FillColor);
    }
    S.Rc = uint32_t(RailColor()) | 0xFF000000u;
    S.Rd = ShadeColor(S.Rc, -80);
    S.SE = ShowEnabled();
    // The stored cap picture serves only the two ends of the pressed effect, each only if its flag
    // is set. In between, at FX_Step 0.4 say, the cap is painted afresh, as it is while measuring.
    S.UseCache = ImageCacheGlyph && !IsMeasuring &&
                 (((ImageCacheFlags & icAtRest) && FX_Step <= 0) || ((ImageCacheFlags & icPressed) && FX_Step >= 1));

    PaintPauseSteps(S);
    PaintRail(S);
    PaintGear(S);
    if (S.UseCache)
        ImageCacheGlyph->AlphaBlend_Alt(S.B, ImageCacheGlyph->DrawOfs.X, ImageCacheGlyph->DrawOfs.Y,
                                        ImageCacheGlyph->GetRect(), 256);
    else
        PaintCap(S);
    FitPointerToCap(S);
    PaintPointer(S);
}

// A result of 0 from PauseStepsShown means neither marks nor room for them. Any other result
// reserves the room while measuring, but only 2 goes on to draw, so the outside rectangle can
// allow for marks that do not show.
void TVectorWheel::PaintPauseSteps(TPaintState& S)
{
    const int32_t f = PauseStepsShown();
    if (f == 0)
        return;
    const float Rm = S.R0 + 2 * S.px;
    // How far the marks reach outward from Rm. A dot takes a tenth of the radius, held between 2 *
    // g and 5 * px: with g 0.75 and px 1, R0 12 gives 1.5, R0 30 gives 3 and R0 100 gives 5.
    const float m = PauseStepStyle == VWPS_Arc     ? 2 * S.g
                    : PauseStepStyle == VWPS_Arrow ? 0.1f * S.R0
                    : PauseStepStyle == VWPS_Dot   ? (2 * S.g > 0.1f * S.R0 ? 2 * S.g : std::min(0.1f * S.R0, 5 * S.px))
                                                   : 2 * S.px + (S.g + 0.5f);
    // The 2 * px is the distance from the knob's edge to Rm. The sum is rounded up to whole
    // pixels: m 1.5 with px 1 makes 3.5, which becomes 4.
    if (IsMeasuring)
        InflateRectAll(FRect_Outside, int32_t(Round(double(m) + 2.0 * S.px + 0.49999997))); // n + 0.49999997 stays n
    if (f != 2)
        return;
    const uint32_t Lit = S.SE ? S.F : S.Rd;
    for (int32_t Step : PauseSteps) {
        const float n = float((double(Step) - FMin) * DivRange_Endless);
        const float a = S.Ang(n);
        // n and vN come from the same formula with the same conversion to float, so an exact
        // comparison finds the step the value rests on. Change one and the other must follow.
        const uint32_t Color = n == S.vN ? Lit : S.Rd;
        switch (PauseStepStyle) {
        case VWPS_Arc: {
            // The stroke runs along the middle of its band, so that its width m covers Rm to Rm +
            // m.
            const float ra = Rm + m / 2;
            S.A.lineWidth(m);
            S.A.lineColor(SwapRB(Color));
            S.A.resetPath();
            S.MoveTo(S.P(a - 0.05f, ra));
            S.ArcTo(ra, false, false, S.P(a + 0.05f, ra));
            S.A.drawPath(TAgg2D::StrokeOnly);
            break;
        }
        case VWPS_Arrow:
            // A triangle pointing outward.
            S.A.fillColor(SwapRB(Color));
            S.A.resetPath();
            S.MoveTo(S.P(a, Rm + m));
            S.LineTo(S.P(a - 0.1f, Rm));
            S.ArcTo(Rm, false, false, S.P(a + 0.1f, Rm));
            S.A.closePolygon();
            S.A.drawPath(TAgg2D::FillOnly);
            break;
        case VWPS_Dot: {
            // The centre comes out at Rm + m / 2 and the radius half a pixel larger than m / 2: m
            // 5 gives a radius of 3 around Rm + 2.5.
            const float rd = m / 2 + 0.5f;
            S.Disc(S.P(a, Rm + rd - 0.5f), 0, rd, Color);
            break;
        }
        case VWPS_Ruler: {
            const float w = S.g + 0.5f;
            S.Line(S.P(a, Rm + w - 0.5f), S.P(a, Rm + 2 * S.px + 0.5f), w, Color);
            break;
        }
        default: break;
        }
    }
}

// Whatever the style, gR gets set, also while the cap picture is being made, because the gear is
// sized by it. A new style has to keep to this.
void TVectorWheel::PaintRail(TPaintState& S)
{
    switch (RailStyle) {
    case VWR_RulerIn:
    case VWR_RulerOut:
    case VWR_InterFillIn:
    case VWR_InterFill: PaintTickRuler(S); break;
    case VWR_SolidRulerIn:
    case VWR_SolidRulerOut: PaintSolidRuler(S); break;
    case VWR_Gauge:
    case VWR_FlatGauge: PaintGauge(S); break;
    case VWR_Line: PaintLineRail(S); break;
    default: S.gR = float(Round(S.R0 * GearSize)); break;
    }
}

// Takes the larger of two radii, one leaving 2 * px for the ruler and one leaving a fifteenth, but
// the second never leaves less than 1. With px 1, R0 60 gives 58 (over 56), and R0 15 gives 14
// (over 13), each before GearSize scales it.
float TVectorWheel::RulerGearRadius(const TPaintState& S) const
{
    const float w = S.R0 - 2 * S.px;
    const float U = float(Round(S.R0 * 14 / 15));
    const float Base = w > U ? w : std::min(U, S.R0 - 1);
    return float(Round(Base * GearSize));
}

// The two angles can arrive in either order and are swapped into lo <= hi. For a single resting
// tick both are equal, so only a tick at exactly that angle matches. The value for "nothing lit"
// lies far above the marks' angles, which makes the tests in both rulers fail.
void TVectorWheel::LitRulerRange(const TPaintState& S, bool TicksLight, float& lo, float& hi)
{
    if (VectorOptions() & vwFillRuler) {
        ValueToAngles(lo, hi, S.vN, 0);
        if (lo > hi)
            std::swap(lo, hi);
    } else if (TicksLight && PauseStepStyle == VWPS_InRuler && !ShiftHeld && IsPaused()) {
        // Only the tick under a resting value.
        lo = hi = S.Ang(S.vN);
    } else {
        lo = hi = 2147483648.0f; // nothing lit
    }
}

void TVectorWheel::PaintTickRuler(TPaintState& S)
{
    // Set before the early return, since the cap picture needs the gear radius too. The ticks stay
    // out of that picture because their colours depend on the value.
    S.gR = RulerGearRadius(S);
    if (IsCaching)
        return;
    const float lw = S.g + 0.5f;
    const float Ro = S.R0 - lw + 0.5f;
    float Ri = lw + S.gR + 1.5f * S.px - 0.5f;
    // With no room between gear and edge the two radii meet and the ticks shrink to nothing
    // instead of reversing.
    if (!(Ro > Ri))
        Ri = Ro;
    if (FGearStyle == VWG_Smooth || FGearStyle == VWG_Cog)
        Ri = Ri - S.gR * DentSize / 2 + 1; // the dents reach under the ticks
    const bool Outward = RailStyle == VWR_RulerOut || RailStyle == VWR_InterFill;
    const bool InterFill = RailStyle == VWR_InterFillIn || RailStyle == VWR_InterFill;
    // Base is where each tick starts; Big and Small are signed lengths from there, negative when
    // ticks grow inward. With Ro 29.25, Ri 23.25 and lw 1.25, outward ticks get 6 and 2.1, inward
    // filled ones -6 and -4.25.
    float Base, Big, Small;
    if (Outward) {
        Base = Ri;
        Big = Ro - Ri;
        Small = std::max(Ro + (Ri - Ro + 2 * lw) * 0.4f - 2 * lw, Ri) - Ri;
    } else {
        Base = Ro;
        // For VWR_RulerIn the big ticks run on inside the gear radius, to two thirds of it or to
        // one third under VWC_GearGlass. PaintGear comes later and so draws over that stretch.
        Big = RailStyle == VWR_RulerIn ? S.gR / 3 * (CapStyle == VWC_GearGlass ? 1 : 2) - Ro : Ri - Ro;
        Small = std::max(Ro + (Ri - Ro + 2 * lw) * 0.5f - 2 * lw, Ri) - Ro;
    }
    const uint32_t Lit = S.SE ? S.F : S.Rd;
    float lo, hi;
    LitRulerRange(S, true, lo, hi);
    const float gl = lw + S.px * 2 / 3, c = lw / 3;
    if (InterFill)
        S.A.fillColor(SwapRB((S.Rd & 0x00FFFFFFu) | 0x38000000u));
    const bool NoGap = StartAngle == EndAngle;
    const size_t Count = RulerSteps.size();
    float PrevA = 0, PrevT = 0;
    for (size_t i = 0; i < Count; ++i) {
        const float a = S.Ang(RulerSteps[i].NormVal);
        const float s = RulerSteps[i].Size;
        // A gapless knob's last mark would repeat the first.
        if (!(NoGap && i == Count - 1)) {
            // The sign of Size selects the kind of tick and its magnitude scales the length: -1 is
            // a full big tick, 0.5 half a small one.
            const float Ext = std::signbit(s) ? Big : Small;
            S.Line(S.P(a, Base + std::abs(s) * Ext), S.P(a, Base), lw, lo <= a && a <= hi ? Lit : S.Rd);
        }
        if (!InterFill)
            continue;
        // The wedges use the small height even beside a big tick. The last mark of a gapless knob
        // gets no tick but still reaches this point, so its wedge closes the ring.
        const float t = Base + std::abs(s) * Small + c;
        if (i >= 1) {
            // A translucent wedge between this tick and the one before.
            FillBandSegment(S, PrevA, a, gl, Base, c, PrevT, t, PrevA - a > Pi);
        }
        PrevA = a;
        PrevT = t;
    }
}

// One segment of a band from angle A0 to A1, in the fill colour already set: the inner edge an arc
// of radius Base with its ends drawn In further in, the outer edge sloping from Outer0 to Outer1;
// thin gaps of Gap at both ends.
void TVectorWheel::FillBandSegment(const TPaintState& S, float A0, float A1, float Gap, float Base, float In,
                                   float Outer0, float Outer1, bool Large)
{
    S.A.resetPath();
    // Dividing the gap by the radius turns a length into an angle, which keeps the gap about
    // equally wide at the inner and outer edge: 1 pixel is 0.05 radians at radius 20 but 0.04 at
    // 25. A0 is the larger angle, so both ends move towards each other.
    const TPointA<float> First = S.P(A0 - Gap / Base, Base - In);
    S.MoveTo(First);
    const TPointA<float> Q1 = S.P(A0 - Gap / Outer0, Outer0);
    if (!SamePoint(Q1, First))
        S.LineTo(Q1);
    const TPointA<float> Q2 = S.P(A1 + Gap / Outer1, Outer1);
    // An arc of the mean radius joins the two heights, 25 for ends at 24 and 26, and this makes
    // the slope.
    S.ArcTo((Outer0 + Outer1) / 2, Large, true, Q2);
    const TPointA<float> Q3 = S.P(A1 + Gap / Base, Base - In);
    if (!SamePoint(Q3, Q2))
        S.LineTo(Q3);
    S.ArcTo(Base, Large, false, First);
    S.A.closePolygon();
    S.A.drawPath(TAgg2D::FillOnly);
}

void TVectorWheel::PaintSolidRuler(TPaintState& S)
{
    S.gR = RulerGearRadius(S);
    if (IsCaching)
        return;
    const float Ro = S.R0;
    float Ri = S.R0 > S.gR + 2.5f * S.px ? S.gR + 2.5f * S.px : S.R0;
    if (FGearStyle == VWG_Smooth || FGearStyle == VWG_Cog)
        Ri = Ri - S.gR * DentSize / 2 + 1;
    // For VWR_SolidRulerIn big marks drop to the inner edge and small ones have full height, so
    // the band is notched at big marks. Otherwise, with Ro 30 and Ri 24, big marks rise by 6 and
    // small ones by 4.
    const float Big = RailStyle == VWR_SolidRulerIn ? 0 : Ro - Ri;
    const float Small = RailStyle == VWR_SolidRulerIn ? Ro - Ri : std::max(Ro - (Ro - Ri) / 3, Ri) - Ri;
    const float gl = S.px * 2 / 3;
    const uint32_t Lit = S.SE ? S.F : S.Rd;
    float lo, hi;
    LitRulerRange(S, false, lo, hi);
    float PrevA = 0, PrevR = 0;
    for (size_t i = 0; i < RulerSteps.size(); ++i) {
        const float a = S.Ang(RulerSteps[i].NormVal);
        const float s = RulerSteps[i].Size;
        const float r = Ri + std::abs(s) * (std::signbit(s) ? Big : Small);
        // A segment needs two marks, so the first only supplies its start. It is lit as soon as it
        // overlaps the lit range: from 2.0 to 1.8 with lo 1.9 it is lit whole, with lo 2.0 not at
        // all.
        if (i >= 1) {
            // One segment of the band; thin gaps between, the outer edge sloping between heights.
            S.A.fillColor(SwapRB(PrevA > lo && hi > a ? Lit : S.Rd));
            FillBandSegment(S, PrevA, a, gl, Ri, 0, PrevR, r, false);
        }
        PrevA = a;
        PrevR = r;
    }
}

void TVectorWheel::PaintGauge(TPaintState& S)
{
    const float Rg = S.R0 - S.hpx;
    const float Gap = EndAngle - StartAngle;
    // The gauge covers the circle without the gap, so a gap of up to half a turn leaves the large
    // arc: a quarter gap leaves three quarters.
    const bool Large = Gap <= Pi;
    const TPointA<float> Centre0{S.cx, S.cy};
    if (!IsCaching) {
        TAgg2D& A = S.A;
        A.resetPath();
        bool FlatDisc = false;
        if (Gap != 0) {
            S.MoveTo(S.P(StartAngle, Rg));
            S.ArcTo(Rg, Large, true, S.P(EndAngle, Rg));
            A.lineTo(S.cx, S.cy);
            S.LineTo(S.P(StartAngle, Rg));
            A.closePolygon();
        } else if (RailStyle == VWR_FlatGauge) {
            // An outline ring round a disc, drawn by the pixel routines.
            S.Disc(Centre0, Rg - 0.20710678118f, Rg + S.hpx + 0.5f, S.Rd);
            S.Disc(Centre0, 0, Rg + 0.5f, S.Rc);
            FlatDisc = true;
        } else {
            A.addEllipse(S.cx, S.cy, Rg, Rg, TAgg2D::CW);
        }
        // The path built above is still current, so it serves twice: the outline is stroked first
        // and the fill then covers its inner part.
        if (!FlatDisc) {
            if (Gap <= 0.6283185307179586f) {
                // A narrow gap: a dark disc behind the pie (a ring round the full disc).
                S.Disc(Centre0, Gap != 0 ? 0 : Rg - 0.20710678118f, Rg + S.hpx + 0.5f, S.Rd);
            } else {
                A.lineWidthEx(S.hpx, S.hpx + 0.70710678118f);
                A.lineColor(SwapRB(S.Rd));
                A.drawPath(TAgg2D::StrokeOnly);
            }
            if (RailStyle == VWR_FlatGauge) {
                A.fillColor(SwapRB(S.Rc));
            } else {
                A.radialGradientEx(S.cx, S.cy + Rg, 2 * Rg, 0, 1.5, TAgg2D::FillGradient);
                S.B.Agg2D_LightenGradient(SwapRB(S.Rc), 0, -12, 0, GradSmooth, TAgg2D::FillGradient);
            }
            A.drawPath(TAgg2D::FillOnly);
        }
        // The value.
        A.fillColor(SwapRB(S.SE ? S.F : (S.F & 0x00FFFFFFu) | 0x60000000u));
        // Without this reset the whole dial would be filled again in the value colour.
        A.resetPath();
        // After a full turn the start and end of the arc coincide and an arc would draw nothing,
        // hence the ellipse.
        if (S.sa >= S.ea + TwoPi) {
            A.addEllipse(S.cx, S.cy, Rg, Rg, TAgg2D::CW);
        } else {
            S.MoveTo(S.P(S.sa, Rg));
            // The sweep follows the order of the angles, so a fill can run either way from its
            // start. From 4.0 down to 0.5 it covers 3.5, more than Pi, and takes the large arc.
            S.ArcTo(Rg, S.sa - S.ea > Pi, S.sa > S.ea, S.P(S.ea, Rg));
            A.lineTo(S.cx, S.cy);
            S.LineTo(S.P(S.sa, Rg));
            A.closePolygon();
        }
        A.drawPath(TAgg2D::FillOnly);
    }
    // Computed while caching as well. The limit keeps a strip of the gauge at least 2 * px wide
    // outside the gear radius: Rg 29 with GearSize 0.95 would round to 28 but gives 27 at px 1.
    S.gR = std::min(float(Round(Rg * GearSize)), Rg - 2 * S.px);
}

void TVectorWheel::PaintLineRail(TPaintState& S)
{
    // Drawn while caching too: it does not move with the value.
    const float lw = float(Round(0.05f * S.R0 < 1 ? 1.0f : std::min(0.05f * S.R0, 2 * S.px)));
    // The line is a twentieth of the radius, at least 1 and at most 2 * px before rounding: with
    // px 1, R0 15 gives 1 and R0 100 gives 2.
    const float Rl = S.R0 - lw;
    const float Gap = EndAngle - StartAngle;
    // Without a gap the arc's ends would coincide and leave it empty, so a ring is drawn instead.
    if (Gap <= 0) {
        S.Disc({S.cx, S.cy}, Rl + 0.5f, S.R0 + 0.5f, S.Rd);
    } else {
        const float rr = Rl + lw / 2;
        S.A.lineWidth(lw);
        S.A.fillColor(SwapRB(S.Rd));
        S.A.lineColor(SwapRB(S.Rd));
        S.A.resetPath();
        S.MoveTo(S.P(StartAngle, rr));
        S.ArcTo(rr, Gap <= Pi, true, S.P(EndAngle, rr));
        S.A.drawPath(TAgg2D::StrokeOnly);
    }
    S.gR = std::min(float(Round(Rl * GearSize)), Rl - 2 * S.px);
}
