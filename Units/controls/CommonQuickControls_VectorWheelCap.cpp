// The vector knob's cap (21 styles, the layer a cached picture replaces) and its pointer, drawn
// live on the cap or on the gear ring.
#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Geometry.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_VectorWheelPaint.h"

namespace {

// Both values read the same with red and blue swapped, so they suit calls of either colour order.
constexpr uint32_t White = 0xFFFFFFFF, Black = 0xFF000000;

// A style left out of this list gets a drop shadow from PaintCap as soon as CapShadowSize is above
// zero.
bool CastsNoShadow(TVectorWheelCapStyle S)
{
    return S == VWC_GearBumpIn || S == VWC_GearBumpOut || S == VWC_GearHole || S == VWC_GearGlow ||
           S == VWC_GearGlass;
}

// The radius of the chrome and colour rings' inner disc.
float InnerRingRadius(float d2, float px, float capB)
{
    // The ring's width is a whole number: 2 px or 6% of capB, whichever is larger, plus a half
    // before rounding. With px 1 and capB 70 that is 4.2 + 0.5, rounded to 5. PaintCap draws with
    // this radius and FitPointerToCap stops the pointer by it, so both must keep sharing it.
    return d2 - float(Round(std::max(2 * px, 0.06f * capB) + 0.5f));
}

} // namespace

// Opaque whichever way it returns, since both ways set the top byte.
uint32_t TVectorWheel::LiveCapColor() const
{
    // With no pressed colour there is nothing to mix, and clNone must not reach the mixer as if it
    // were a colour.
    if (uint32_t(FCapPressedColor) == clNone)
        return uint32_t(FCapColor) | 0xFF000000u;
    // The weight is the pressed colour's share out of 256: step 0 leaves the plain cap colour,
    // step 0.25 gives 64, a quarter of the way, and step 1 gives the pressed colour alone.
    return MixColors(uint32_t(FCapPressedColor), uint32_t(FCapColor), int32_t(Round(FX_Step * 256.0f))) | 0xFF000000u;
}

// Where the cap styles let a pointer on the cap reach; the same with the cap drawn from the
// cache, so that a cached knob points as a live one.
void TVectorWheel::FitPointerToCap(TPaintState& S)
{
    // Off the cap the pointer keeps the radii PaintGear worked out for the gear ring.
    if (!S.onCap)
        return;
    const float s = FX_Step, px = S.px;
    // The same edge as d2 in PaintCap, built from the capIn and bw that PaintGear leaves, so this
    // belongs after PaintGear and before PaintPointer. A change to one formula needs the same
    // change in the other.
    const float d2 = S.capIn + S.bw / 2 + 0.5f;
    switch (CapStyle) {
    case VWC_Nothing:
    // These two styles paint no cap body, so the pointer may run a little past capR.
    case VWC_GearOutline: S.ptrR = S.capR + 5.0f / 6 * px; break;
    case VWC_Chrome2:
    case VWC_Chrome5: S.ptrR = InnerRingRadius(d2, px, S.capB) - 0.5f; break;
    // Repeats the inner edge r3 of the coloured ring in PaintCap and ends px and a half inside it.
    // With px 1 the pointer stops 2.83 short of d2 at rest and 3.83 at full step, giving way as
    // the ring thickens.
    case VWC_ColorRing: S.ptrR = d2 - px * (s + 4.0f / 3) - 0.5f - px; break;
    // PaintCapBevel's chord lies cos(1.25), about 0.315, of its radius capR - px from the centre,
    // and 0.31 starts the pointer just before it. If the 1.25 there changes, this factor has to
    // follow.
    case VWC_Bevelled: S.o = 0.31f * (S.capR - px); break; // from the bevel's chord
    default: break;
    }
}

// Paints from the bottom up: shadow, body, then glows. For a shaded body the geometry of a
// gradient is set on the canvas first, then its colours, and Outlined draws with the fill and line
// gradients then in force. The radii all come from PaintGear, which has to run before.
void TVectorWheel::PaintCap(TPaintState& S)
{
    TAgg2D& A = S.A;
    TDIB& B = S.B;
    const float s = FX_Step, px = S.px, cx = S.cx, cy = S.cy;
    const float capR = S.capR, capIn = S.capIn, capOut = S.capOut, bw = S.bw;
    const uint32_t capC = LiveCapColor(), Sat = uint32_t(FGearSatColor);
    const bool Gear = FGearStyle != VWG_None;
    // Only the height is stretched, so the shadow shows below the cap: with capR 21, px 1 and
    // CapShadowSize 0.5 it reaches 20 to each side and 30 down. It comes first so that a body
    // painted later covers its upper part.
    if (CapShadowSize > 0 && !CastsNoShadow(CapStyle)) {
        // The lower half of an ellipse hanging below the centre.
        const float rs = capR - px, rh = rs * (CapShadowSize + 1);
        A.fillColor(0x48000000);
        A.resetPath();
        A.moveTo(cx - rs, cy);
        A.arcTo(rs, rh, 0, false, false, cx + rs, cy);
        A.horLineTo(cx - rs);
        A.closePolygon();
        A.drawPath(TAgg2D::FillOnly);
        // Adding 0.49999997 makes the rounding go up: with a whole cy, a depth of 30 stays 30 and
        // 30.2 becomes 31. The sum is made in double because a float cannot hold 30.49999997 and
        // would turn it into 30.5.
        if (IsMeasuring)
            FRect_Outside.Bottom = std::max(FRect_Outside.Bottom, int32_t(Round(double(cy) + rh + 0.49999997)));
    }
    // Measuring widens the outside rectangle by the square around the cap's outer edge, rounded
    // outward on its four sides; painting still goes on below.
    if (IsMeasuring) {
        const double r = double(capOut) + 0.49999997;
        UnionRectInPlace(FRect_Outside, {int32_t(Round(cx - r)), int32_t(Round(cy - r)), int32_t(Round(cx + r)),
                                         int32_t(Round(cy + r))});
    }
    const TPointA<float> C{cx, cy};
    // S.Disc takes colours unswapped, while the lambdas that call B directly swap red and blue
    // first.
    const auto Disc = [&](float d1, float d2, uint32_t Color, float Alpha) { S.Disc(C, d1, d2, Color, Alpha); };
    // Without a gear PaintGear sees to the ring between capIn and capOut itself, in the gear's
    // outline colour.
    const auto Ring = [&] {
        if (Gear)
            Disc(capIn, capOut, Black, 0.6f);
    };
    // Gives colours to the gradient whose geometry was set last for the same Target: a is the
    // change of brightness at its start, b the one at its end.
    const auto Lighten = [&](float a, float b, float T, TAgg2DGradientFlags Flags, uint32_t Target) {
        B.Agg2D_LightenGradient(SwapRB(capC), a, b, T, Flags, Target);
    };
    const auto Glow = [&](float d1, float d2, uint32_t c, float Alpha, int32_t n, TGGCFlags Flags, float Angle, float gs,
                          float gd, float ao) {
        // The DIB's circle calls take a centre half a pixel less than the canvas calls do.
        B.DrawGlowGradientCircle_A(cx - 0.5f, cy - 0.5f, d1, d2, SwapRB(c), Alpha, n, Flags, Angle, gs, gd, ao);
    };
    const auto Outlined = [&](float r) { B.Agg2D_OutlinedCircle(cx, cy, r, bw); };
    const auto LineDown = [&](float y2) { A.linearGradient(cx, cy - capR, cx, y2, TAgg2D::LineGradient); };
    const auto RadialFill = [&](float y, float r) { A.radialGradient(cx, y, r, TAgg2D::FillGradient); };
    // Stays at 1 up to px 1.6 and falls beyond it: px 2 gives 0.8.
    const float gs16 = std::min(1.6f / px, 1.0f);
    // Half a pixel past the outer edge of a stroke bw wide centred on capIn; FitPointerToCap
    // computes the same value.
    const float d2 = capIn + bw / 2 + 0.5f;
    switch (CapStyle) {
    case VWC_None: Disc(capR + 0.5f - 1.5f * px, capR + 0.5f, Black, 0.5f); break;
    case VWC_Nothing:
    case VWC_GearOutline: break;
    case VWC_SoftBump:
    case VWC_SoftBump2:
        Ring();
        LineDown(cy);
        if (Gear)
            Lighten(52, -12, 0, 0, TAgg2D::LineGradient);
        else
            Lighten(60, -8, 0, 0, TAgg2D::LineGradient);
        if (CapStyle == VWC_SoftBump) {
            // The light comes from above: the gradient's centre sits on the cap's upper edge and
            // its radius just reaches the lower one.
            RadialFill(cy - capR, 2 * capR);
            Lighten(24, -28, 0.05f, 0, TAgg2D::FillGradient);
        } else {
            A.radialGradientEx(cx, cy + capR, 2 * capR, 0, 4.0 / 3, TAgg2D::FillGradient); // darkest at the bottom
            Lighten(-28, 24, 0.25f, 0, TAgg2D::FillGradient);
        }
        Outlined(capIn - bw / 2);
        break;
    case VWC_GearBumpIn:
    case VWC_GearBumpOut:
        A.radialGradientEx(cx, cy - capR, 2 * capR, 0, 1.3, TAgg2D::FillGradient);
        Lighten(24, -28, 0, GradSmooth, TAgg2D::FillGradient);
        LineDown(cy);
        if (CapStyle == VWC_GearBumpIn)
            Lighten(-12, -16, 1.0f, 0, TAgg2D::LineGradient);
        else
            Lighten(64, -18, -0.5f, 0, TAgg2D::LineGradient);
        // These two styles skip Ring, so their body grows by px into the room the ring would take.
        Outlined(capIn + px - bw / 2);
        break;
    case VWC_GearHole: {
        // A dark recess.
        const float r = capIn - bw / 2;
        A.radialGradientEx(cx, cy - r, 2 * r, 0, 2, TAgg2D::FillGradient);
        Lighten(-32, -8, 0, 0, TAgg2D::FillGradient);
        // The outline runs from dark at the top to light at the bottom, the reverse of the bumps,
        // which makes the disc look sunken.
        LineDown(cy + capR);
        Lighten(-44, 8, 0, 0, TAgg2D::LineGradient);
        Outlined(r);
        break;
    }
    case VWC_GearChrome: {
        Ring();
        float r = capIn + bw / 2;
        RadialFill(cy - capR, 2 * capR);
        Lighten(20, -32, 0, 0, TAgg2D::FillGradient);
        A.resetPath();
        A.addEllipse(cx, cy, r, r, TAgg2D::CW);
        A.drawPath(TAgg2D::FillOnly);
        r += 0.5f;
        // The glow and the rim add light to the fill. The pixel mode is state of B that later
        // painting shares, so it has to be back at PM_Normal before the case ends.
        B.SetPixelMode(PM_Add);
        Glow(0, r, White, 0.15f * s + 0.5f, 2, GGC_HardSteps | GGC_SmoothCenter | GGC_Groove, Pi / 7, gs16,
             0.15f * s + 0.15f, 0);
        Disc(r - 1.5f * px, r + 0.1f, White, 0.03f * s + 0.08f);
        B.SetPixelMode(PM_Normal);
        break;
    }
    case VWC_SofterBump:
        Ring();
        A.radialGradientEx(cx, cy - capR, 2 * capR, 0, 2, TAgg2D::FillGradient);
        Lighten(12, -20, 0, GradSmooth, TAgg2D::FillGradient);
        LineDown(cy);
        Lighten(48, -32, 0, 0, TAgg2D::LineGradient);
        Outlined(capIn - bw / 2);
        break;
    case VWC_Bevelled: {
        Ring();
        // Derived from the cap's colour, k scales both gradients here, and PaintCapBevel uses the
        // same factor so that the segment matches the cap around it.
        const float k = KnobLumaFactor(capC);
        A.linearGradient(cx, cy - capR, cx, cy + capR, TAgg2D::FillGradient);
        Lighten(8 * k, -16 * k, -0.5f, 0, TAgg2D::FillGradient);
        LineDown(cy + capR);
        Lighten(44 * k, -32 * k, -0.5f, 0, TAgg2D::LineGradient);
        Outlined(capIn - bw / 2);
        PaintCapBevel(S, capC);
        break;
    }
    case VWC_GearGlow: {
        const float r1 = capR + 0.5f, r0 = r1 - 1.5f * px;
        B.SetPixelMode(PM_Add);
        B.DrawInvGlowCircle_A(cx - 0.5f, cy - 0.5f, 0, r0 + 0.5f, White, 0.05f * s + 0.2f, true);
        B.SetPixelMode(PM_Normal);
        Disc(r0, r1, Black, 0.5f);
        break;
    }
    case VWC_GearGlass: PaintCapGlass(S, capC); break;
    case VWC_Chrome:
    case VWC_Chrome6: {
        Ring();
        const float r = capIn - bw / 2;
        // The only difference between the two styles: the first shades off into FGearSatColor, the
        // other stays within the cap colour.
        const uint32_t t = CapStyle == VWC_Chrome ? Sat : capC;
        LineDown(cy);
        B.Agg2D_Gradient(SwapRB(BrightenColor(capC, 56)), SwapRB(BrightenColor(t, -12)), 0, 0, TAgg2D::LineGradient);
        RadialFill(cy - capR, 2 * capR);
        B.Agg2D_Gradient(SwapRB(BrightenColor(capC, 20)), SwapRB(BrightenColor(t, -32)), 0, 0, TAgg2D::FillGradient);
        Outlined(r);
        B.SetPixelMode(PM_Add);
        Glow(0, r + 0.5f + bw, White, 0.05f * s + 0.25f, 2, GGC_HardSteps | GGC_SmoothCenter, 0, 1, 0.2f, -0.2f * s);
        B.SetPixelMode(PM_Normal);
        break;
    }
    case VWC_Chrome2: {
        Ring();
        Disc(0, d2, capC, 1);
        const float r1 = InnerRingRadius(d2, px, S.capB);
        B.SetPixelMode(PM_Add);
        // The inner glow runs px past r1, so it overlaps the ring drawn next from r1 to d2 and the
        // two meet without a bare line.
        Glow(0, r1 + px, White, 0.04f * s + 0.2f, 3, GGC_LargeSteps | GGC_SmoothSteps, 0, gs16, 0.1f, 0.2f - 0.2f * s);
        Glow(r1, d2, White, 0.05f * s + 0.25f, 5, GGC_SmoothSteps, 0, 1, 0.2f, 0.1f);
        B.SetPixelMode(PM_Normal);
        break;
    }
    case VWC_Chrome3:
        Ring();
        Disc(0, capIn + 0.5f, BrightenColor(capC, -16), 1);
        // Painted in normal mode at full alpha, ending 4/3 px inside d2; the stroke around capIn
        // then closes the edge. Over the effect the brightening goes from 34 to 50 and the angle
        // turns by 0.09 radians, about 5 degrees.
        Glow(0, capIn + bw / 2 + 0.5f - 4.0f / 3 * px, BrightenColor(Sat, int32_t(Round(16 * s)) + 34), 1, 2,
             GGC_SmoothSteps | GGC_SmoothCenter, Pi / 3 - 0.09f * s, 1, 0.2f, -0.1f * s);
        LineDown(cy);
        Lighten(16, -28, 0, 0, TAgg2D::LineGradient);
        A.lineWidth(bw);
        A.resetPath();
        A.addEllipse(cx, cy, capIn, capIn, TAgg2D::CW);
        A.drawPath(TAgg2D::StrokeOnly);
        break;
    case VWC_Chrome4: {
        Ring();
        const float r = capIn - bw / 2;
        LineDown(cy);
        Lighten(56, -12, 0, 0, TAgg2D::LineGradient);
        RadialFill(cy - capR, 2 * capR);
        Lighten(20, -32, 0, 0, TAgg2D::FillGradient);
        Outlined(r);
        B.SetPixelMode(PM_Add);
        Glow(0, r + 0.5f + bw, White, 0.05f * s + 0.4f, 2, GGC_HardSteps | GGC_SmoothSteps | GGC_SmoothCenter | GGC_Groove,
             Pi / 4 - 0.09f * s, gs16, 0.2f, -0.1f * s);
        B.SetPixelMode(PM_Normal);
        break;
    }
    case VWC_Chrome5: {
        Ring();
        Disc(0, d2, capC, 1);
        const float r1 = InnerRingRadius(d2, px, S.capB);
        // No PM_Add here: the glows go over the disc as tints of the cap colour, the inner one at
        // alpha 1, the ring at 0.7.
        Glow(0, r1 + px, BrightenColor(capC, 48), 1, 2, GGC_SmoothSteps | GGC_Alt, 0, 1, 0.2f, 0.4f * s);
        Glow(r1, d2, BrightenColor(capC, int32_t(Round(32 * s)) + 96), 0.7f, 6, GGC_LargeSteps | GGC_SmoothSteps, 0, 1,
             0.2f, 0.3f);
        break;
    }
    case VWC_ColorRing: {
        // Tinted toward the fill colour, a quarter of the way at rest, thickening with the effect.
        Ring();
        Disc(0, d2 - 0.5f, BrightenColor(capC, -48), 1);
        // The weight is the fill colour's share, so at rest the body is the cap colour alone.
        Glow(0, d2, MixColors(S.F, capC, int32_t(Round(64 * s))), 1, 2, GGC_SmoothSteps | GGC_SmoothCenter, Pi / 3, 1,
             0.2f, 0);
        // The ring grows from 4/3 px at rest to 7/3 px at full step, while the fill colour's share
        // goes from 64 to 160 of 256.
        const float r3 = d2 - px * (s + 4.0f / 3);
        Disc(r3, d2, MixColors(S.F, capC, int32_t(Round(96 * s)) + 64), 1);
        break;
    }
    case VWC_LEDRing: {
        // A ring of light whose steps turn with the pointer.
        Ring();
        Disc(0, d2, capC, 1);
        const float a = s / 3 + 2.0f / 3, u = d2 - 2 * px;
        B.SetPixelMode(PM_Add);
        Glow(0, u + px, S.F, 0.9f * a, 3, GGC_HardSteps | GGC_SmoothCenter, 0, 1, 0.2f, 0);
        // The glow's angle runs against angV, hence the subtraction, as in PaintCapGlass.
        Glow(u, d2, S.F, a, 5, 0, TwoPi * 1.05f - S.angV, 1, 0.2f, 0);
        B.SetPixelMode(PM_Normal);
        break;
    }
    }
}

// Lays a translucent segment over the finished cap, on the side the pointer faces, and shades it
// by the pointer's angle as if the light stayed above.
void TVectorWheel::PaintCapBevel(TPaintState& S, uint32_t capC)
{
    // Brighter while the pointer is in the upper half.
    const float v = S.angV * 2 / Pi - 1;
    // Pointing up has angV at Pi / 2, so Sh is -1 there, 0 when the pointer is level and 1 when it
    // points down. Below level the curve rises fast first and then flattens: 0.5 becomes 0.75.
    float Sh = std::abs(v) - 1;
    if (Sh > 0)
        Sh = 1 - (1 - Sh) * (1 - Sh);
    const float k = KnobLumaFactor(capC);
    // With k 1 the brightening is 76 pointing up, 32 level and -12 pointing down. The top byte is
    // then replaced to make the tint translucent.
    const uint32_t c = (BrightenColor(capC, 32 - int32_t(Round(Sh * k * 44))) & 0x00FFFFFFu) | 0x60000000u;
    const float a = v * Pi;
    // The gradient turns twice as fast as the pointer and the other way: pointing up it starts at
    // the top, a quarter turn on it starts at the bottom. The negative radius gives the opposite
    // point.
    const TPointA<float> P1 = S.P(Pi / 2 - a, S.capR), P2 = S.P(Pi / 2 - a, -S.capR);
    S.A.linearGradient(P1.X, P1.Y, P2.X, P2.Y, TAgg2D::FillGradient);
    S.B.Agg2D_Gradient(SwapRB(c), SwapRB(BrightenColor(c, int32_t(Round(-96 * k)))), 0, GradSmooth,
                       TAgg2D::FillGradient);
    // The segment on the pointer's side, cut by the chord between points 2.5 radians apart.
    const float rr = S.capR - S.px;
    S.A.resetPath();
    S.MoveTo(S.P(S.angV - 1.25f, rr));
    S.ArcTo(rr, false, false, S.P(S.angV + 1.25f, rr));
    S.A.closePolygon();
    S.A.drawPath(TAgg2D::FillOnly);
}

// Works with the hole that PaintGear cuts out of the gear for this style: the disc is translucent,
// so what lies behind the knob shows through it.
void TVectorWheel::PaintCapGlass(TPaintState& S, uint32_t capC)
{
    TAgg2D& A = S.A;
    TDIB& B = S.B;
    const float s = FX_Step, cx = S.cx, cy = S.cy;
    // The margin is 5% of capB but no more than px, and 1 for small caps. With capB 60 and px 2 it
    // is 2, so the disc ends 3 inside capR.
    const float w = 0.05f * S.capB < 1 ? 1.0f : std::min(0.05f * S.capB, S.px);
    float r = S.capR - float(Round(w)) - 1;
    const uint32_t c32 = BrightenColor(capC, 32);
    // A translucent disc tinted half with the fill colour.
    A.radialGradient(cx, cy, 0.9f * r, TAgg2D::FillGradient);
    B.Agg2D_Gradient(SwapRB((MixColors(S.F, c32, 128) & 0x00FFFFFFu) | 0xA0000000u),
                     SwapRB((c32 & 0x00FFFFFFu) | 0xC0000000u), 0, GradSmooth, TAgg2D::FillGradient);
    A.resetPath();
    A.addEllipse(cx, cy, r, r, TAgg2D::CW);
    A.drawPath(TAgg2D::FillOnly);
    // A rim of light in the fill colour turning with the pointer.
    r += 0.5f;
    B.SetPixelMode(PM_Add);
    B.DrawGlowGradientCircle_A(cx - 0.5f, cy - 0.5f, r - 1.3f * S.px, r, SwapRB(S.F), 0.1f * s + 0.6f, 5,
                               GGC_SmoothSteps, Pi / 2 - S.angV, 1, 0.2f, 0.3f);
    B.SetPixelMode(PM_Normal);
    // A soft reflection on the upper half.
    const float h = r / 2;
    A.blendMode(16);
    // The ellipse spans from 1.8 h above the centre to 0.2 h below it, but the white has faded out
    // at 0.3 h above, so its lower edge does not show.
    A.linearGradient(cx, cy - 1.5f * h, cx, cy - 0.3f * h, TAgg2D::FillGradient);
    B.Agg2D_Gradient(0x30FFFFFF, 0x00FFFFFF, 0.2f, 0, TAgg2D::FillGradient);
    A.resetPath();
    A.addEllipse(cx, cy - 0.8f * h, 1.2f * h, h, TAgg2D::CW);
    A.drawPath(TAgg2D::FillOnly);
    // Blend mode is canvas state too; left changed, it would alter whatever is drawn next.
    A.blendMode(TAgg2D::BlendAlpha);
}

// Draws between the radii o and ptrR along angV, as PaintGear set them and FitPointerToCap
// adjusted them, so it comes last of all.
void TVectorWheel::PaintPointer(TPaintState& S)
{
    if (PointerStyle == VWP_None)
        return;
    TAgg2D& A = S.A;
    TDIB& B = S.B;
    const float s = FX_Step, px = S.px, o = S.o, ptrR = S.ptrR;
    const float pl = std::max(ptrR - o, 0.0f);
    // Without S.SE the dots and lines are drawn at a third of the opacity, and the glowing dot
    // loses its glow.
    const float al = S.SE ? 1.0f : 1.0f / 3;
    const uint32_t F = SwapRB(S.F);
    const auto Dot = [&](TPointA<float> P, float Glow, float d2) {
        if (PointerStyle == VWP_GlowDot && S.SE) {
            B.SetPixelMode(PM_Add);
            B.DrawGlowCircle_A(P.X - 0.5f, P.Y - 0.5f, 0, Glow, F, 0.5f, 16);
            B.SetPixelMode(PM_Normal);
        }
        B.DrawCircle_A(P.X - 0.5f, P.Y - 0.5f, 0, d2, F, al);
    };
    const auto Line = [&](float r1, float r2, float lw, uint32_t Caps) {
        const TPointA<float> P1 = S.P(S.angV, r1), P2 = S.P(S.angV, r2);
        B.DrawLineEx_A(P1.X - 0.5f, P1.Y - 0.5f, P2.X - 0.5f, P2.Y - 0.5f, lw, F, Caps, al);
    };
    // A shaded dimple.
    const auto Hole = [&](float Along, uint32_t hc) {
        // The dimple grows by up to the square root of 2 with the effect. A negative Along asks
        // for the place near the outer end: with o 0 and pl 20 at rest, hr is 2.8 and the centre
        // 17.2 * 0.925 = 15.9, so the edge at 18.7 stays inside the reach.
        float hr = 0.14f * pl;
        if (s > 0)
            hr *= std::exp2(s / 2);
        const TPointA<float> P = S.P(S.angV, Along < 0 ? o + std::max(pl - hr, 0.0f) * 0.925f : Along);
        A.noLine();
        // The gradient's centre lies hr / 3 below the dimple's, so its end, 4/3 hr away, falls
        // exactly on the upper edge: dark above and light below looks hollow.
        A.radialGradient(P.X, P.Y + hr / 3, 4 * hr / 3, TAgg2D::FillGradient);
        B.Agg2D_LightenGradient(SwapRB(hc), 16, -32, 0, GradSmooth, TAgg2D::FillGradient);
        A.ellipse(P.X, P.Y, hr, hr);
    };
    if (S.onCap) {
        const uint32_t hc = uint32_t(FCapColor) | 0xFF000000u;
        const float Thin = std::min(std::max(pl / 10, 5.0f / 6 * px), 7.0f / 6 * px);
        switch (PointerStyle) {
        case VWP_Dot:
        case VWP_GlowDot: {
            // With o 0, pl 32 and px 1, dr is 2 and the centre lies at 31.2 - 1.5 - 2 = 27.7,
            // which keeps the dot clear of the cap's edge.
            const float dr = std::min(std::max(pl / 16, px), 3 * px);
            Dot(S.P(S.angV, 0.975f * pl - 1.5f * px - dr), 4 * dr + 0.5f, dr + 0.5f);
            break;
        }
        case VWP_ShortLine:
        case VWP_LongLine:
        case VWP_LongestLine: {
            float r1 = o, r2 = std::max(ptrR, o);
            if (PointerStyle == VWP_ShortLine) {
                // The short line leaves out the inner third and the last 1/24: a reach from 0 to
                // 24 is drawn from 8 to 23.
                const float d = ptrR - o;
                r1 += d / 3;
                r2 -= d / 24;
            }
            Line(r1, r2, Thin + 0.5f, PointerStyle == VWP_LongestLine ? 0xFF000000u : 0xFF00FF00u);
            break;
        }
        case VWP_BevelledLine: {
            // Square ends add half the line's width, Thin, which is at most 7/6 px, so stopping
            // 2.5 px early still leaves 4/3 px free.
            const TPointA<float> P1 = S.P(S.angV, o), P2 = S.P(S.angV, std::max(ptrR, o) - 2.5f * px);
            A.lineWidth(2 * Thin);
            A.lineCap(TAgg2D::CapSquare);
            A.linearGradient(P1.X, P1.Y, P2.X, P2.Y, TAgg2D::LineGradient);
            B.Agg2D_LightenGradient(SwapRB(hc), -64, 4, 1.0f, 0, TAgg2D::LineGradient);
            A.line(P1.X, P1.Y, P2.X, P2.Y);
            A.lineCap(TAgg2D::CapButt); // the canvas's own ends for whoever strokes next
            break;
        }
        case VWP_Hole: Hole(-1, hc); break;
        default: break;
        }
        // The gear ring is much narrower than the cap, so its pointers below have proportions of
        // their own.
        return;
    }
    switch (PointerStyle) {
    case VWP_Dot:
    case VWP_GlowDot: {
        const float dr = std::min(std::max(0.2f * pl, px), 1.5f * px) + 0.5f;
        Dot(S.P(S.angV, o + (FGearStyle == VWG_Smooth ? 0.6f : 0.5f) * pl), 4 * dr, dr);
        break;
    }
    case VWP_ShortLine:
    case VWP_LongLine: {
        float r1 = o, r2 = std::max(ptrR, o);
        if (PointerStyle == VWP_ShortLine) {
            // Only the middle 40% is drawn: from 20 to 30 the line goes from 23.5 to 27.5.
            const float d = ptrR - o;
            r1 += 0.35f * d;
            r2 -= d / 4;
        }
        Line(r1, r2, px + 0.5f, 0xFF00FF00u);
        break;
    }
    case VWP_Hole: Hole(o + pl / 2, LiveCapColor()); break;
    default: break; // the longest and the bevelled line have no look on the gear ring
    }
}
