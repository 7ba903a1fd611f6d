// The vector slider's other handles, in screen space: the mixer and flat fader caps seen in
// perspective (top, bottom and middle faces, two slanted side faces, the value fill reflected
// in the faces of a vertical mixer cap), and the round knobs that slide along the rail, each
// with its own pointers. Gradient amounts of the caps are multiples of the handle's brightness;
// the knobs' are not.
#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_VectorSliderPaint.h"

// Paints the faces as overlapping rectangles first, then lays the slanted sides over their ends.
// The reflection has to come between the two, so that the sides cut it off as well. The flat cap
// differs by a plain middle face, straight side edges and no bulge.
void TVectorSlider::PaintMixerHandle(TPaintState& P)
{
    TAgg2D& A = P.A;
    TDIB& B = P.B;
    const float s = FX_Step, px = P.px, G = P.G, D = P.hp;
    const uint32_t hc = SwapRB(P.hc), F = SwapRB(P.F);
    const bool Flat = FHandleStyle == VSH_Flat;
    const auto Lighten = [&](float a, float b, float t) { B.Agg2D_LightenGradient(hc, a, b, t, 0, 1); };
    const auto Linear = [&](float x, float y1, float y2) { A.linearGradient(x, y1, x, y2, 1); };
    const TRectA<float> H = P.Hs;
    const float Wd = H.Right - H.Left, Hh = H.Bottom - H.Top;
    // Pressed, the faces move toward the rail: the sides on a vertical slider, the ends on a
    // horizontal one.
    float pinch = float(Round(Wd * HandlePinch));
    // At a width of 40 and HandlePinch 0.1 each side is 4 wide at rest and 6 when fully pressed.
    if (!P.Horizontal)
        pinch += s * float(Round(Wd * 0.05f));
    float mid = float(Round(Hh * HandleMiddle * 0.5f));
    if (P.Horizontal)
        mid += s * float(Round(Hh * 0.05f));
    A.noLine();

    // A shadow below the cap, tapering toward its corners.
    A.fillColor(0x48000000);
    const float I = std::min(Wd / 2, pinch + 0.2f * Wd), d = I - 0.1f * Wd, B2 = H.Bottom + P.ShadowHeight;
    A.resetPath();
    A.moveTo(H.Left, H.Bottom);
    A.lineTo(H.Right, H.Bottom);
    A.cubicCurveTo(H.Right - d, B2, H.Right - d, B2, H.Right - I, B2);
    A.lineTo(H.Left + I, B2);
    A.cubicCurveTo(H.Left + d, B2, H.Left + d, B2, H.Left, H.Bottom);
    A.closePolygon();
    A.drawPath(TAgg2D::FillOnly);

    // The corners of the middle face. Top, bottom and side faces all meet at these four values, so
    // a change here moves them together.
    const float xL = H.Left + pinch, xR = H.Right - pinch, yT = H.Top + mid, yB = H.Bottom - mid;
    Linear(H.Left, H.Top, yT);
    if (Flat)
        Lighten(8 * G, 104 * G, 0);
    else
        Lighten(8 * G, 96 * G, -0.4f);
    // The top face reaches one pixel into the middle, and the bottom face does the same from
    // below. The middle face and the sides are painted over that, so no seam shows.
    A.rectangle(H.Left, H.Top, H.Right, yT + 1);
    Linear(H.Left, yB, H.Bottom);
    Lighten(-24 * G, -80 * G, 0.25f);
    A.rectangle(H.Left, yB - 1, H.Right, H.Bottom);
    if (Flat) {
        A.fillColor(SwapRB(BrightenColor(P.hc, int32_t(Round(48 * G)))));
        // One pixel wider than the face, for the side faces to cover, but never outside the handle
        // when there is no pinch.
        A.rectangle(std::max(xL - 1, H.Left), yT, std::min(xR + 1, H.Right), yB);
    } else {
        Linear(H.Left, yT, yB);
        Lighten(-16 * G, 48 * G, 0.8f);
        // Painted over the full width because the curved sides of this cap leave the middle face
        // visible beyond xL and xR.
        A.rectangle(H.Left, yT, H.Right, yB);
    }

    // The fill shows through the translucent faces where it continues past the handle.
    if (P.k >= 0 && (VectorOptions() & vwReflection) && !P.Horizontal) {
        const float fL = P.Fill.Left, fR = P.Fill.Right, k = P.k, cx = P.cx;
        const uint32_t Clear = F & 0x00FFFFFFu, Tint = Clear | 0x40000000u;
        // The reflection is as long as the fill beyond the handle, but no longer than the face.
        // With a face 14 high and 5 of fill above the handle, m is 5; if the fill ends behind the
        // handle, m is not positive and nothing is drawn.
        float m = std::min(yT - H.Top, H.Top - P.Fill.Top);
        if (m > 0) {
            Linear(fL, H.Top, yT);
            B.Agg2D_Gradient(Tint, Clear, -0.5f, 0, 1);
            A.resetPath();
            A.moveTo(fL, H.Top);
            A.lineTo(fR, H.Top);
            A.lineTo(fR, H.Top + m);
            A.quadricCurveTo(cx, H.Top + m + k, fL, H.Top + m);
            A.closePolygon();
            A.drawPath(TAgg2D::FillOnly);
        }
        // The same for the fill below, mirrored at the handle's bottom edge. Either end can be
        // drawn without the other.
        m = std::min(H.Bottom - yB, P.Fill.Bottom - H.Bottom);
        if (m > 0) {
            Linear(fL, H.Bottom, yB);
            B.Agg2D_Gradient(Tint, Clear, -0.5f, 0, 1);
            A.resetPath();
            A.moveTo(fL, H.Bottom);
            A.lineTo(fR, H.Bottom);
            A.lineTo(fR, H.Bottom - m);
            A.quadricCurveTo(cx, H.Bottom - m - k, fL, H.Bottom - m);
            A.closePolygon();
            A.drawPath(TAgg2D::FillOnly);
        }
    }

    // The slanted side faces.
    const float b = pinch * HandleBorder;
    for (int32_t Side = 0; Side < 2; ++Side) {
        const float Outer = Side == 0 ? H.Left : H.Right, Inner = Side == 0 ? xL : xR;
        // Runs from the outer bottom corner to the inner top one, so the two sides are shaded as
        // mirror images.
        A.linearGradient(Outer, H.Bottom, Inner, H.Top, 1);
        if (Flat)
            Lighten(-32 * G, 8 * G, 0);
        else
            Lighten(-24 * G, 24 * G, 0);
        A.resetPath();
        A.moveTo(Outer, H.Top);
        A.lineTo(Inner, yT);
        if (Flat)
            A.lineTo(Inner, yB);
        else
            A.quadricCurveTo(Side == 0 ? xL - 2 * b : xR + 2 * b, (yT + yB) / 2, Inner, yB);
        A.lineTo(Outer, H.Bottom);
        A.closePolygon();
        A.drawPath(TAgg2D::FillOnly);
    }

    // Highlights along the top face's lower edges.
    A.resetPath();
    A.fillColor(0x1AFFFFFF);
    A.moveTo(H.Left, H.Top);
    A.lineTo(xL + px, yT - px);
    A.lineTo(xR - px, yT - px);
    A.lineTo(H.Right, H.Top);
    A.lineTo(xR, yT);
    // The flat cap also gets a sliver down each side of the middle face, one pixel wide at the top
    // and running out to nothing at yB.
    if (Flat) {
        A.lineTo(xR, yB);
        A.lineTo(xR - 1, yT);
        A.lineTo(xL + 1, yT);
        A.lineTo(xL, yB);
    }
    A.lineTo(xL, yT);
    A.closePolygon();
    A.drawPath(TAgg2D::FillOnly);
    if (!Flat) {
        A.fillColor(0x10FFFFFF);
        A.rectangle(xL, yB - 1, xR, yB);
    }

    // Pointer.
    const TRectA<float>& Hs = P.Hs;
    // Across a horizontal rail only the full carved line is drawn, as an upright line reaching 2D
    // over the top and bottom faces. Other pointer styles leave the cap bare.
    if (P.Horizontal) {
        if (FPointerStyle == VSP_FullCarvedLine) {
            const float x0 = Hs.Left + float(Round(Hs.Right - Hs.Left - D) / 2);
            A.fillColor(SwapRB(BrightenColor(P.hc, -48)));
            A.rectangle(x0 - 0.1f * D, yT - 2 * D, x0 + 0.1f * D + D, yB + 2 * D);
        }
        return;
    }
    // The pointer ends at the widest point of the bulge, so that it spans the visible middle face;
    // the flat cap has no bulge to follow.
    const float PL = xL - (Flat ? 0 : b), PR = xR + (Flat ? 0 : b);
    const float y0 = Hs.Top + float(Round(Hs.Bottom - Hs.Top - D) / 2);
    // How far a carved line runs on over the side faces: 2D, or less if the sides are narrower
    // than that.
    const float e = std::min(pinch, 2 * D), ya = y0 + float(Round(D + 0.5f) / 2);
    const auto Carved = [&] {
        Linear(Hs.Left, ya - D + 0.5f, ya + D - 0.5f);
        B.Agg2D_Gradient(0xB0000000, 0x30000000, 0, 0, 1);
    };
    switch (FPointerStyle) {
    case VSP_CarvedLine:
        Carved();
        A.rectangle(PL - e, ya - D, PR + e, ya + D);
        break;
    case VSP_FullCarvedLine:
        A.fillColor(0x80000000);
        A.rectangle(H.Left + e / 2, y0 - 1, H.Right - e / 2, y0);
        // At half alpha across the slanted sides, so that their shading shows through, and then
        // opaque on the middle face.
        A.fillColor((F & 0x00FFFFFFu) | 0x80000000u);
        A.rectangle(H.Left + e / 2, y0, H.Right - e / 2, y0 + D);
        A.fillColor(F);
        A.rectangle(PL, y0, PR, y0 + D);
        break;
    case VSP_CarvedLine2:
        Linear(Hs.Left, ya - D + 0.5f, ya + D - 0.5f);
        A.blendMode(16);
        B.Agg2D_LightenGradient(0xFF808080, -128 * G, 48 * G, 0, 0, 1);
        A.rectangle(PL - e, ya - D, PR + e, ya + D);
        A.blendMode(TAgg2D::BlendAlpha);
        break;
    case VSP_SideDots: {
        const float w = (PR - PL) * 0.1f;
        Carved();
        A.rectangle(PL - e, ya - D, PL + w, ya + D);
        A.rectangle(PR - w, ya - D, PR + e, ya + D);
        break;
    }
    case VSP_ColorLine:
        A.fillColor(F);
        A.rectangle(PL, y0, PR, y0 + D);
        break;
    // Bands, openings, grid, holes and colour dots have no form on these caps and draw nothing.
    default: break;
    }
}

void TVectorSlider::PaintKnobSheen(TDIB& B, const TKnobSheen& S)
{
    // Adding can only brighten the face below. The mode is put back at once, since B keeps it for
    // whatever is drawn next.
    B.SetPixelMode(PM_Add);
    B.DrawGlowGradientCircle_A(S.X, S.Y, 0, S.Radius, 0xFFFFFFFF, S.Alpha, 2, S.Flags, S.Angle, 1.0f, 0.2f, S.AlphaOfs);
    B.SetPixelMode(PM_Normal);
}

// Builds the knob outward in and bottom up: shadow, ring, face with its outline, sheen, pointer.
// The radius comes from the width alone and also places the centre vertically, so P.Hs is taken to
// be square.
void TVectorSlider::PaintKnobHandle(TPaintState& P)
{
    TAgg2D& A = P.A;
    TDIB& B = P.B;
    const float s = FX_Step, px = P.px, G = P.G, D = P.hp;
    const uint32_t hc = SwapRB(P.hc), F = SwapRB(P.F);
    const TRectA<float>& H = P.Hs;
    const float r = (H.Right - H.Left) / 2, cx = H.Left + r, cy = H.Top + r;
    // A pressed knob shrinks by 5 %.
    float J = r + s * float(Round((H.Right - H.Left) * -0.05f));
    if (P.Horizontal)
        J = J - 0.5f + P.off;
    const float lw = std::max(px * 0.8f, 1.4f);
    float rin = J - lw / 2 - px;
    const float rs = J - px;

    // A crescent of shadow under the knob.
    A.noLine();
    A.fillColor(0x48000000);
    A.resetPath();
    A.moveTo(cx - rs, cy);
    A.arcTo(rs, J + P.ShadowHeight, 0, false, false, cx + rs, cy);
    // Both arcs pass below the centre, the second one back along a flatter curve. It stays inside
    // the ring painted next, so no gap opens between knob and shadow.
    A.arcTo(rs, rin, 0, false, true, cx - rs, cy);
    A.closePolygon();
    A.drawPath(TAgg2D::FillOnly);

    const uint32_t Ring = DarkenColorToLuma(P.hc, P.K, 80, 60) | 0xFF000000u;
    // The circle and glow routines of B get the centre half a pixel lower in x and y than the
    // canvas calls do. Keep that shift, or ring and face are no longer concentric.
    B.DrawCircle_A(cx - 0.5f, cy - 0.5f, rin, J + 0.5f, SwapRB(Ring), 1.0f);
    // Half a line width further in, so that an outline of width lw centred there reaches the
    // ring's inner edge.
    rin -= lw / 2;

    const bool Soft = FHandleStyle == VSH_SoftBumpKnob;
    // Starts at the knob's top and, with a radius of 2J, ends at its bottom. The last argument
    // tells fill (1) from outline (0); both gradients are set up before the one call that draws
    // them.
    A.radialGradient(cx, cy - J, 2 * J, 1);
    B.Agg2D_LightenGradient(hc, Soft ? 24 : 20, Soft ? -28 : -32, Soft ? 0.05f : 0, 0, 1);
    A.linearGradient(cx, cy - J, cx, cy, 0);
    B.Agg2D_LightenGradient(hc, Soft ? 60 : 56, Soft ? -8 : -12, 0, 0, 0);
    B.Agg2D_OutlinedCircle(cx, cy, rin, lw);
    if (!Soft) {
        // The chrome sheen: turning while pressed, or dimming on the plain chrome knob.
        const bool Turning = FHandleStyle == VSH_ChromeKnob2;
        // Added after the face, as it brightens what is already there. The press raises the alpha
        // from 0.25 to 0.3, and turns the glow of VSH_ChromeKnob2 by up to a quarter turn.
        PaintKnobSheen(B, {cx - 0.5f, cy - 0.5f, rin + 0.5f + lw, s * 0.05f + 0.25f,
                           Turning ? GGC_SmoothSteps | GGC_SmoothCenter : GGC_HardSteps | GGC_SmoothCenter,
                           Turning ? s * SliderPi / 2 : 0, Turning ? 0 : -0.2f * s});
    }
    // The face was drawn with an outline; the pointers must not get one.
    A.noLine();
    const float q = J - lw;

    const TRectA<float>& Hs = P.Hs;
    // On a horizontal rail only the colour line is drawn, upright and 1.2 times the inner radius
    // long.
    if (P.Horizontal) {
        if (FPointerStyle == VSP_ColorLine) {
            const float x0 = Hs.Left + float(Round(Hs.Right - Hs.Left - D) / 2);
            A.fillColor(F);
            A.rectangle(x0, cy - 0.6f * q, x0 + D, cy + 0.6f * q);
        }
        return;
    }
    // Inset from the knob's edge by a fifth of its inner radius.
    const float xL = cx - q, xR = cx + q, E = -0.2f * q;
    const float y0 = Hs.Top + float(Round(Hs.Bottom - Hs.Top - D) / 2), ya = y0 + float(Round(D + 0.5f) / 2);
    const auto Carved = [&] {
        A.linearGradient(Hs.Left, ya - D + 0.5f, Hs.Left, ya + D - 0.5f, 1);
        B.Agg2D_Gradient(0xB0000000, 0x40000000, 0, 0, 1);
    };
    switch (FPointerStyle) {
    case VSP_CarvedLine:
        Carved();
        A.rectangle(xL - E, ya - D, xR + E, ya + D);
        break;
    case VSP_FullCarvedLine:
        Carved();
        A.rectangle(xL, ya - D, xR, ya + D);
        break;
    case VSP_CarvedLine2:
        A.linearGradient(Hs.Left, ya - D + 0.5f, Hs.Left, ya + D - 0.5f, 1);
        A.blendMode(16);
        B.Agg2D_LightenGradient(0xFF808080, -96 * G, 48 * G, 0, 0, 1);
        A.rectangle(xL - E, ya - D, xR + E, ya + D);
        A.blendMode(TAgg2D::BlendAlpha);
        break;
    case VSP_Band:
    case VSP_FullBand: {
        // Both band styles look the same on a knob: three times D high, and 12 % of the width
        // short of each edge.
        const float x = (xR - xL) * 0.12f;
        A.linearGradient(Hs.Left, y0 - D + 0.5f, Hs.Left, y0 + 2 * D - 0.5f, 1);
        B.Agg2D_Gradient(0xA0000000, 0x30000000, 0, 0, 1);
        A.rectangle(xL + x, y0 - D, xR - x, y0 + 2 * D);
        break;
    }
    case VSP_SideDots: {
        const float w = (xR - xL) * 0.15f;
        Carved();
        A.rectangle(xL, ya - D, xL + w, ya + D);
        A.rectangle(xR - w, ya - D, xR, ya + D);
        break;
    }
    case VSP_ColorLine: {
        A.blendMode(21);
        A.linearGradient(Hs.Left, y0 - D + 0.5f, Hs.Left, y0 + 1.5f * D - 0.5f, 1);
        B.Agg2D_Gradient(0xFF303030, 0xFF606060, 0, 0, 1);
        A.rectangle(xL - E, y0 - D, xR + E, y0 + 1.5f * D);
        A.blendMode(TAgg2D::BlendAlpha);
        A.fillColor(F);
        const float w = E - D / 2;
        A.rectangle(xL - w, y0, xR + w, y0 + D);
        break;
    }
    case VSP_ColorDots: {
        const float w = (xR - xL) * 0.15f, Radius = 1.5f * D + 0.5f;
        B.DrawCircle_A(xL + w - 0.5f, y0 - 0.5f + D / 2, 0, Radius, F, 1.0f);
        B.DrawCircle_A(xR - w - 0.5f, y0 - 0.5f + D / 2, 0, Radius, F, 1.0f);
        break;
    }
    // Openings, grid and holes draw nothing on a knob.
    default: break;
    }
}
