// The vector knob's gear: a ring with bumps, teeth or notches that turns with the value, drawn
// in three passes (outline, shadow, textured body), and the radii it leaves for the cap and the
// pointer. Without a gear the cap's size alone fixes them and an outline ring is drawn.
#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/AllTools_Geometry.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_VectorWheelPaint.h"

namespace {

// With the plain texture a cap radius keeps its fraction; otherwise it is a whole number.
float RoundUnlessPlain(float V, bool Plain) { return Plain ? V : float(Round(V)); }

} // namespace

// One pass's outline of the gear: false when it is a plain circle of radius Circle.
bool TVectorWheel::BuildGearPath(TPaintState& S, TGearShape& G, int32_t Pass, float& Circle)
{
    // The caller resets the path first and draws it afterwards. Points go round by rising angle,
    // beginning with the bump, tooth or stretch of rim centred on angV, which PointerDentSize
    // makes higher or lower. DentCount has to be above zero because step divides by a multiple of
    // it. A plain circle adds nothing to the path.
    TAgg2D& A = S.A;
    const float s = FX_Step;
    const float PDS = PointerDentSize;
    const float inset = G.Inset;
    switch (FGearStyle) {
    case VWG_Smooth: {
        const int32_t N = 2 * DentCount;
        const float step = TwoPi / float(N);
        float base = G.Base, dg = DentGap / 4;
        // Vs doubles from rest to full step. The valleys are shallower than the bumps are high, by
        // half at DentGap 0 and by more as the gap grows.
        const float q = std::exp2(-DentGap) / 2, Vs = G.V * std::exp2(s);
        if (Pass == 0) {
            base += inset;
            // The outline's bumps are widened as well as moved out, so the border shows on the
            // flanks too; base is raised first because the angle is taken on the new radius.
            dg += inset / (4 * step * base);
        } else if (Pass == 1) {
            dg += 0.375f * G.t * G.sh / (step * base);
        }
        float PrevTheta = 0;
        TPointA<float> First{};
        for (int32_t k = 0; k <= N; ++k) {
            // Positions count in steps from angV. With dg 0.1 the first bump runs from -0.6 to 0.6
            // and the valley after it to 1.4, so a larger DentGap broadens the bumps and narrows
            // the valleys.
            const float pos = (k & 1) ? float(k) + dg - 0.5f : float(k) - dg - 0.5f;
            const float theta = S.angV + pos * step;
            // The last point reuses the first, so the curve closes exactly without a rounding gap.
            const TPointA<float> P = k == N ? First : S.P(theta, base);
            if (k == 0) {
                First = P;
                S.MoveTo(P);
            } else {
                // A quadratic curve goes only about halfway to its control point, so a bump rises
                // by roughly Vs / 2; PaintGear halves in the same way for ptrR.
                const float c = ((k & 1) ? base + Vs : base - Vs * q) + (k < 2 ? Vs * PDS : 0);
                const TPointA<float> C = S.P((PrevTheta + theta) / 2, c);
                A.quadricCurveTo(C.X, C.Y, P.X, P.Y);
            }
            PrevTheta = theta;
        }
        A.closePolygon();
        return true;
    }
    case VWG_Cog: {
        // At rest the teeth have no height, and the cog is a plain circle.
        if (G.u == 0) {
            Circle = G.Base + (Pass == 0 ? inset : 0);
            return false;
        }
        const int32_t N = 4 * DentCount;
        const float step = TwoPi / float(N);
        float base = G.Base, g = 0;
        if (Pass == 0) {
            base += inset;
            g = inset / (step * base);
        } else if (Pass == 1 && DentCount >= 2) {
            g = 1.5f * G.t * G.sh / (step * base);
        }
        const float d = DentGap;
        // Each tooth takes four points: foot, two tip corners, foot. With g 0 and d 0.2 the tip
        // runs from -0.6 to 0.6 and the feet lie at -1.4 and 1.4, so the flanks steepen. With d
        // -0.2 the tip is the same but the feet move to -1.6 and 1.6, and the roots narrow. The
        // tooth stays centred on angV either way.
        const float Offsets[2][4] = {{d - g, -g, d, 0}, {d - g, d - g, 0, 0}};
        TPointA<float> First{};
        for (int32_t k = 0; k <= N; ++k) {
            const int32_t m = k % 4;
            const float pos = float(k) - 1.5f - (d - g) / 2 + Offsets[d >= 0 ? 0 : 1][m];
            const float r = (m == 1 || m == 2 ? base + G.u : base) + (k == 1 || k == 2 ? G.u * PDS : 0);
            const TPointA<float> P = k == N ? First : S.P(S.angV + pos * step, r);
            if (k == 0) {
                First = P;
                S.MoveTo(P);
            } else {
                // Flanks: arcs 8 u wider than the rim, nearly straight; tips and roots concentric.
                const float rho = r + (k == 3 ? G.u * PDS : 0) + ((k & 1) ? 8 * G.u : 0);
                S.ArcTo(rho, false, false, P);
            }
        }
        A.closePolygon();
        return true;
    }
    case VWG_Dented: {
        const int32_t N = 2 * DentCount;
        const float step = TwoPi / float(N);
        // dg is a notch's width in steps, zero at rest, so the notches open with the effect. The
        // outline and shadow passes take some off, which makes their solid parts wider than the
        // body's.
        float R = G.Base, dg = (DentGap + 1) * s;
        if (Pass == 0) {
            R += inset;
            dg -= inset / (step * R);
        } else if (Pass == 1) {
            dg -= G.t * G.sh / (step * R);
        }
        // The cap gives way as the notches open. It is rewritten in every pass from that pass's
        // dg; the body comes last, and its value is the one PaintGear keeps.
        G.CapR = G.c0 - G.V * dg / 2;
        const float ad = 2 * G.V * s;
        // With dg 0.5, q is 0.25: the rim runs from -0.75 to 0.75 and the notch on to 1.25. A dg
        // of zero or less leaves no notch, hence the circle.
        const float q = 0.5f - dg / 2;
        if (q >= 0.5f) {
            Circle = R;
            return false;
        }
        float PrevTheta = 0;
        TPointA<float> First{};
        for (int32_t k = 0; k <= N; ++k) {
            const float rho = R + (k < 2 || k == N ? ad * PDS / 2 : 0);
            const float pos = (k & 1) ? float(k) + q - 0.5f : float(k) - q - 0.5f;
            const float theta = S.angV + pos * step;
            const TPointA<float> P = k == N ? First : S.P(theta, rho);
            if (k == 0) {
                First = P;
                S.MoveTo(P);
            } else if (k & 1) {
                S.ArcTo(rho, false, false, P); // the rim
            } else {
                // The control point lies 2 * V * s deep, so the notch itself gets about V * s
                // deep.
                const TPointA<float> C = S.P((PrevTheta + theta) / 2, R - ad); // a notch
                A.quadricCurveTo(C.X, C.Y, P.X, P.Y);
            }
            PrevTheta = theta;
        }
        A.closePolygon();
        return true;
    }
    default: return false;
    }
}

// Settles the geometry that FitPointerToCap, PaintCap and PaintPointer work from, so it has to run
// before them.
void TVectorWheel::PaintGear(TPaintState& S)
{
    const float s = FX_Step, px = S.px;
    S.bw = std::max(0.9f * px, 1.4f);
    if (FGearStyle == VWG_None) {
        S.onCap = true;
        const float c0 = S.gR * CapSize;
        // A positive DentSize shrinks the cap with the effect, a negative one makes it grow. With
        // c0 30 and DentSize -0.1, u is -3 and the cap goes from 30 to 33; with 0.1 it goes down
        // to 27 and is measured at 30.
        const float u = float(Round(c0 * DentSize));
        // Measured at the largest cap the effect gives, whatever the step is at the time.
        const float Raise = IsMeasuring ? std::max(-u, 0.0f) : -u * s;
        S.capR = S.capB = float(Round(c0)) + Raise;
        S.capOut = S.capR + 11.0f / 24;
        S.capIn = S.capR - px - 1.0f / 24 - S.bw / 2;
        S.o = 0;
        S.ptrR = S.capIn;
        // Drawn while caching too: the picture holds it, opaque, or a transparent picture
        // would keep none of it.
        if (CapStyle != VWC_Nothing && !S.UseCache)
            S.Disc({S.cx, S.cy}, S.capIn, S.capOut, uint32_t(FGearOutColor) | 0xFF000000u);
        return;
    }
    const bool Plain = GearTexture == VWGT_Plain;
    TGearShape G;
    // A zero inset skips the outline pass below, so a plain gear has no border.
    G.Inset = Plain ? 0 : px;
    // A pressed knob casts a shorter shadow, as if it sat lower.
    G.sh = GearShadowSize / 2 * (IsPressed() ? 0.8f : 1.0f);
    const float PDS = PointerDentSize;
    switch (FGearStyle) {
    case VWG_Smooth: {
        G.V = S.gR * DentSize;
        const float X = float(Round(S.gR - 2 * G.V / 3));
        G.Base = X - G.Inset;
        // The furthest the gear reaches at full step, whatever the step is now. The shadow hangs
        // from it and the measuring uses it, so neither moves while the effect runs.
        G.t = X + G.V + std::max(G.V * PDS, 0.0f);
        G.CapR = G.c0 = RoundUnlessPlain(G.Base * CapSize * 0.8f, Plain);
        S.capB = G.CapR;
        S.ptrR = G.Base + G.V * std::exp2(s) * (PDS + 1) / 2 - 1;
        break;
    }
    case VWG_Cog: {
        const float W = float(Round(S.gR * DentSize / 2));
        const float Z = float(Round(S.gR - W));
        G.Base = Z - G.Inset;
        G.t = Z + W + std::max(2 * W * PDS, 0.0f);
        S.capB = RoundUnlessPlain(G.Base * CapSize - W, Plain);
        // The teeth grow out of a circle that sinks as they rise. Without an inset, gR 40 and
        // DentSize 0.2 give W 4 and Z 36: at step 0.5 the roots are at 35 and the tips at 37, at
        // full step at 32 and 40.
        const float e = W * s * s;
        G.Base -= e;
        G.u = 2 * e;
        G.CapR = G.c0 = S.capB - 0.3f * G.u;
        S.ptrR = G.Base + G.u * (PDS + 1);
        break;
    }
    default: { // VWG_Dented
        G.V = S.gR * DentSize;
        G.Base = S.gR - G.Inset;
        G.t = std::max(G.V * PDS, 0.0f) + S.gR + px;
        G.c0 = RoundUnlessPlain((G.Base - G.V) * CapSize, Plain);
        S.capB = G.c0;
        // Added after c0 is worked out, so the rim grows by up to px without moving the cap; t has
        // that px in it already.
        G.Base += s * px;
        S.ptrR = G.Base + 2 * G.V * s * PDS / 2;
        break;
    }
    }
    const bool Hole = CapStyle == VWC_GearGlass || CapStyle == VWC_GearOutline;
    for (int32_t Pass = 0; Pass <= 2; ++Pass) {
        if ((Pass == 0 && G.Inset == 0) || (Pass == 1 && !(G.sh > 0)))
            continue;
        S.A.resetPath();
        float Circle = 0;
        // Built even while caching, because the dented gear sets G.CapR in there and the cap's
        // radii below depend on it.
        const bool IsPath = BuildGearPath(S, G, Pass, Circle);
        if (IsCaching)
            continue; // the path is built, nothing of the gear drawn
        // A circle gear outlines as a ring, unless the hole makes it a path.
        const bool Ring = Pass == 0 && !IsPath && !Hole;
        if (!IsPath && !Ring)
            S.A.addEllipse(S.cx, S.cy, Circle, Circle, TAgg2D::CW);
        if (Hole) {
            // In the outline pass the hole is smaller by the inset, so a border stays visible
            // around the hole once the body is painted with its wider one.
            const float h = G.CapR - (Pass == 0 ? G.Inset : 0);
            if (Pass == 0 && CapStyle == VWC_GearGlass)
                S.B.DrawInvGlowCircle_A(S.cx - 0.5f, S.cy - 0.5f, 0, h + 0.70710678118f, 0xFF000000, 1, true);
            // Wound against the body's outline, so the fill leaves this circle out.
            S.A.addEllipse(S.cx, S.cy, h, h, TAgg2D::CCW);
        }
        if (Ring) {
            const float base = Circle - G.Inset;
            // Starts a little inside the body's rim, so that the body painted later overlaps it
            // and no gap shows between them.
            S.Disc({S.cx, S.cy}, base - 0.20710678118f, base + G.Inset + 0.5f, uint32_t(FGearOutColor));
        } else if (Pass == 0) {
            S.A.fillColor(SwapRB(uint32_t(FGearOutColor)));
            S.A.drawPath(TAgg2D::FillOnly);
        } else if (Pass == 1) {
            // Narrowed and stretched downward about the gear's top.
            S.A.fillColor(0x48000000);
            // The point G.t above the centre stays fixed, so the extra length all goes below the
            // gear. The transform must be reset before the body is drawn, or that would be
            // stretched too.
            S.B.Agg2D_Scale(S.cx, S.cy - G.t, 0.95f, 1 + G.sh, 0, 0);
            S.A.drawPath(TAgg2D::FillOnly);
            S.B.Agg2D_ResetTransform();
        } else {
            PaintGearBody(S, G);
        }
    }
    S.capR = G.CapR;
    S.o = S.capR - px / 2; // on the gear the pointer starts at the cap's edge
    S.capOut = S.capR + 19.0f / 24;
    S.capIn = S.capR - px - S.bw / 2 - 1.0f / 24;
    S.onCap = VectorOptions() & vwPointerOnCap;
    // The ring's pointer radii from above are replaced: on the cap the pointer runs from the
    // centre to capIn.
    if (S.onCap) {
        S.ptrR = S.capIn;
        S.o = 0;
    }
}

// Expects the body's path, with the hole if there is one, already on the canvas; it only chooses a
// fill and draws.
void TVectorWheel::PaintGearBody(TPaintState& S, const TGearShape& G)
{
    const float b2 = G.Base; // the body's rim, or the circle's radius
    if (IsMeasuring) {
        // The shadow's room at its unpressed length; wider intermediates, so that a whole length
        // plus 0.49999997 stays below the half.
        const double r = double(G.t) + 0.49999997;
        // Matches the shadow pass, which stretches the height 2 * t by 1 + GearShadowSize / 2 from
        // the top. With t 40 and GearShadowSize 0.1 the shadow ends 44 below the centre.
        const double yb = double(S.cy) - G.t + double(G.t) * (double(GearShadowSize) + 2) + 0.49999997;
        UnionRectInPlace(FRect_Outside, {int32_t(Round(S.cx - r)), int32_t(Round(S.cy - r)), int32_t(Round(S.cx + r)),
                                         int32_t(std::max(Round(S.cy + r), Round(yb)))});
    }
    if (IsCaching)
        return;
    TAgg2D& A = S.A;
    TDIB& B = S.B;
    const float s = FX_Step;
    const uint32_t GC = uint32_t(FGearColor), Sat = uint32_t(FGearSatColor);
    const auto Lighten = [&](float a, float b, float T, TAgg2DGradientFlags Flags) {
        B.Agg2D_LightenGradient(SwapRB(GC), a, b, T, Flags, TAgg2D::FillGradient);
    };
    const auto Tri = [&](uint32_t c1, uint32_t c2, uint32_t c3, float T1, float T2, TAgg2DGradientFlags Flags) {
        B.Agg2D_3xGradient(SwapRB(c1), SwapRB(c2), SwapRB(c3), 128, T1, T2, Flags, TAgg2D::FillGradient);
    };
    const auto Radial = [&](float y, float r) { A.radialGradient(S.cx, y, r, TAgg2D::FillGradient); };
    switch (GearTexture) {
    case VWGT_AltGlossy:
        Radial(S.cy - b2, 2 * b2);
        Lighten(48, -40, -0.5f, GradSmooth);
        break;
    case VWGT_BrightGlossy: {
        const float k = KnobLumaFactor(GC);
        Radial(S.cy - b2, 2 * b2);
        Lighten(48 * k, -40 * k, 0, GradSmooth);
        break;
    }
    case VWGT_HardGlossy:
        // The gradient is used up 0.1 b2 above the centre, so the whole lower part keeps the dark
        // end colour.
        Radial(S.cy - 1.1f * b2, b2);
        Lighten(72, -48, 0, 0);
        break;
    case VWGT_SmoothGlossy:
        A.radialGradientEx(S.cx, S.cy - b2, 2.4f * b2, 0, 4.0 / 3, TAgg2D::FillGradient);
        Tri(BrightenColor(GC, 80), BrightenColor(GC, -48), BrightenColor(Sat | 0xFF000000u, 16), 0, 0.4f, 0);
        break;
    case VWGT_MidGlossy: {
        // Falls from 1 at rest to 0 at full step, 0.25 halfway. Passing T and -T keeps the two
        // halves mirror images of each other.
        const float T = (1 - s) * (1 - s);
        A.linearGradient(S.cx, S.cy - b2, S.cx, S.cy + b2, TAgg2D::FillGradient);
        Tri(BrightenColor(GC, -40), BrightenColor(GC, 40), BrightenColor(GC, -40), T, -T, GradSmooth);
        break;
    }
    case VWGT_LinearGlossy:
        // Runs upward from the centre, so the dark colour comes first and everything below the
        // centre keeps it.
        A.linearGradient(S.cx, S.cy, S.cx, S.cy - b2, TAgg2D::FillGradient);
        Lighten(-40, 48, 0.5f - s / 4, GradSmooth);
        break;
    case VWGT_UnderColor:
        Radial(S.cy - b2, 2.6f * b2);
        Tri(BrightenColor(GC, 64), BrightenColor(GC, -56), Sat | 0xFF000000u, 0, 0, GradSmooth);
        break;
    case VWGT_Glass:
        Radial(S.cy - b2, 2.6f * b2);
        // The middle colour is made translucent and Sat keeps its own alpha, where the opaque
        // textures force the top byte.
        Tri(BrightenColor(GC, 64), (BrightenColor(GC, -56) & 0x00FFFFFFu) | 0xD0000000u, Sat, 0, 0, 0);
        break;
    case VWGT_Glow: {
        // The fill colour shows most when the pointer points straight up.
        const TPointA<float> P = S.P(S.angV, b2);
        A.radialGradient(P.X, P.Y, b2, TAgg2D::FillGradient);
        // The weight is the gear colour's share: 210 with the pointer up, 230 level and 250 down,
        // which leaves the fill colour 46, 26 and 6 parts of 256.
        const int32_t m = int32_t(Round((std::abs(S.angV * 2 / Pi - 1) - 1) * 20));
        B.Agg2D_Gradient(SwapRB(MixColors(GC, S.F, 230 + m)), SwapRB(BrightenColor(GC, -40)), 0, GradSmooth,
                         TAgg2D::FillGradient);
        break;
    }
    case VWGT_Plain: A.fillColor(SwapRB(GC)); break;
    case VWGT_BevelledGlossy:
        Radial(S.cy - b2, 2.6f * b2);
        Tri(BrightenColor(GC, 72), BrightenColor(GC, -64), Sat | 0xFF000000u, 0.2f, -0.2f, GradAltCurve);
        break;
    default: // VWGT_Glossy and anything outside the list
        Radial(S.cy - b2, 1.5f * b2);
        Lighten(48, -40, 0, 0);
        break;
    }
    A.drawPath(TAgg2D::FillOnly);
    if (GearTexture != VWGT_BevelledGlossy)
        return;
    // A highlight on the upper edge.
    TRect Saved;
    B.SaveClipR(Saved);
    const int32_t yh = int32_t(Round(S.cy - b2 / 2));
    // The smaller of the two bottoms is taken, so the clip can only shrink and nothing outside the
    // caller's area is touched.
    B.MergeClipR({Saved.Left, Saved.Top, Saved.Right, std::min(Saved.Bottom, yh)}, 1);
    const float w = std::max(S.px / 2, 1.0f);
    A.lineWidthEx(w, w);
    A.linearGradient(S.cx, S.cy - b2, S.cx, float(yh), TAgg2D::LineGradient);
    const uint32_t c = BrightenColor(GC, 88) & 0x00FFFFFFu;
    // The same colour at both ends, opaque at the top of the rim and fully transparent at yh, so
    // the highlight fades out before the clip cuts it.
    B.Agg2D_Gradient(SwapRB(c | 0xFF000000u), SwapRB(c), -0.7f, 0, TAgg2D::LineGradient);
    // Strokes the path that was just filled, so nothing may reset it in between.
    A.drawPath(TAgg2D::StrokeOnly);
    // The caller's clip has to come back, or the cap and pointer would lose all that lies below
    // yh.
    B.RestoreClipR(Saved, 1);
}
