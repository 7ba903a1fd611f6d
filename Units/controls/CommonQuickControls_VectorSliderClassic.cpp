// The classic handles of the vector slider, a mixing-desk fader cap in screen space: a drop
// shadow, a rounded body, a flat middle band and a cap above and below it, each cap in an outer
// and an inset inner pass so that its edges read as bevels; then the pointer across the band.
// Gradient amounts are multiples of the handle's brightness: dark handles get faint highlights.
#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls_VectorSliderPaint.h"

namespace {

// A box with quadratic corners, filled.
void FillRoundBox(TAgg2D& A, const TRectA<float>& R, float rx, float ry)
{
    // The box is filled with whatever fill the caller has set, a flat colour or a gradient, so
    // that has to be done before the call. The radii are used as given: past half a side, the
    // straight edges would run backwards.
    A.resetPath();
    A.moveTo(R.Left, R.Top + ry);
    A.quadricCurveTo(R.Left, R.Top, R.Left + rx, R.Top);
    A.lineTo(R.Right - rx, R.Top);
    A.quadricCurveTo(R.Right, R.Top, R.Right, R.Top + ry);
    A.lineTo(R.Right, R.Bottom - ry);
    A.quadricCurveTo(R.Right, R.Bottom, R.Right - rx, R.Bottom);
    A.lineTo(R.Left + rx, R.Bottom);
    A.quadricCurveTo(R.Left, R.Bottom, R.Left, R.Bottom - ry);
    A.closePolygon();
    A.drawPath(TAgg2D::FillOnly);
}

// Negative amounts grow the box, which is how the caps get their outer pass.
TRectA<float> Inset(const TRectA<float>& R, float dx, float dy)
{
    return {R.Left + dx, R.Top + dy, R.Right - dx, R.Bottom - dy};
}

} // namespace

// Paints from back to front, so that each layer hides the rough edges of the one below: shadow,
// body, band, caps, pointer. FX_Step scales every change made by a press, so at 0 the handle has
// its resting shape. P.Hs is left untouched, because the pointer is placed from it at the end.
void TVectorSlider::PaintClassicHandle(TPaintState& P)
{
    TAgg2D& A = P.A;
    TDIB& B = P.B;
    const float s = FX_Step, px = P.px, G = P.G;
    // The canvas wants red and blue swapped, while BrightenColor works on the unswapped P.hc. That
    // is why Bright brightens first and swaps afterwards.
    const uint32_t hc = SwapRB(P.hc);
    const bool Chromed = FHandleStyle == VSH_ClassicChromed, Alt = FHandleStyle == VSH_ClassicAlt;
    const auto SPS = [&](float n) { return P.M.ScalePixels_S(n); };
    const auto Lighten = [&](float a, float b, float t) { B.Agg2D_LightenGradient(hc, a, b, t, 0, 1); };
    const auto Linear = [&](float x, float y1, float y2) { A.linearGradient(x, y1, x, y2, 1); };
    const auto Bright = [&](float n) { return SwapRB(BrightenColor(P.hc, int32_t(Round(n)))); };

    // Measures.
    TRectA<float> H = P.Hs;
    const float Wd = H.Right - H.Left, Hh = H.Bottom - H.Top;
    // Without a pinch the half pixel would make this negative, so it stops at 0. A width of 30
    // with HandlePinch 0.1 gives 3 - 0.5 = 2.5.
    const float pinch = std::max(float(Round(Wd * HandlePinch)) - 0.5f, 0.0f);
    float J = float(Round(Wd * HandleBorder)) - 0.1f;
    const float I = std::min(Wd, Hh) * HandleCornerSize;
    float mS = I * HandleCornerAspect;
    // The height of one cap. A handle 40 high with HandleMiddle 0.7 gets caps of 14 and leaves bh
    // = 12 for the band. bh is taken before the press changes mid, so the band pointers keep their
    // thickness while pressed.
    float mid = float(Round(Hh * HandleMiddle * 0.5f));
    const float bh = Hh - 2 * mid;
    // Pressed, the border thickens and the band narrows (the chromed cap keeps both).
    if (!Chromed) {
        J += s * float(Round(Wd * 0.05f));
        mid += s;
    }
    const bool Opening = FPointerStyle == VSP_Opening || FPointerStyle == VSP_Opening2;
    // An opening needs room to grow, so here the press moves both caps away from the centre by two
    // px.
    if (Opening)
        mid -= s * px * 2;
    const float lw = std::max(P.hp, 1.2f);
    // Taken before the ends move below, so that shortening the handle changes the caps' outer ends
    // and leaves the band's edges in place.
    const float yT = H.Top + mid, yB = H.Bottom - mid;
    // Pressed, the handle shortens by up to 5 % at each end; an opening pointer lengthens it.
    const float e = s * float(Round(Hh * -0.05f));
    H.Top -= e;
    H.Bottom += e;
    if (Opening) {
        H.Top -= s * px;
        H.Bottom += s * px;
    }
    A.noLine();

    // Shadow.
    const TRectA<float> S{H.Left + lw / 2 + J + px, H.Top + lw / 2 + px, H.Right - lw / 2 - J - px,
                          H.Bottom - lw / 2 - px};
    // Keeps the left and right corner curves of a cap from crossing. The outer pass widens the box
    // and the radius by the same E on each side, so the limit still holds there.
    mS = std::min(mS, (S.Right - S.Left) / 2);
    A.fillColor(0x48000000);
    const float oh = J + SPS(2);
    FillRoundBox(A, {H.Left + SPS(1.0f / 3), H.Top, H.Right - SPS(1.0f / 3), H.Bottom + P.ShadowHeight - 0.3f},
                 mS * 1.25f + oh, I * 1.25f + oh);

    // Body.
    H = Inset(H, px, px);
    // The body starts at most half a pixel in while the caps start J in, and the difference shows
    // as the border. With J = 2.9 the border is 2.4 wide; with a J of half a pixel or less there
    // is none.
    const float h2 = SPS(0.5f), o3 = J + h2, Jc = std::min(J, 0.5f);
    const TRectA<float> Bd{H.Left + Jc, H.Top - h2, H.Right - Jc, H.Bottom + h2};
    Linear(Bd.Left, Bd.Top, Bd.Bottom);
    Lighten(0, -48 * G, -0.5f);
    FillRoundBox(A, Bd, mS * 1.2f + o3, I * 1.2f + o3);

    // Middle band.
    const float E = lw / 2;
    // Half a line width wider on each side than the narrow end of the caps' outer pass, so the
    // band shows slightly beyond them.
    const float bandL = S.Left + pinch - E, bandR = S.Right - pinch + E;
    Linear(bandL, yT, yB);
    if (Chromed)
        Lighten(60 * G, 24 * G, 0);
    else
        Lighten(56 * G, -8 * G, 0);
    // One pixel too tall at both ends; the caps painted next cover the excess, which leaves no gap
    // at the joints.
    A.rectangle(bandL, yT - 1, bandR, yB + 1);

    // Top cap.
    {
        TRectA<float> C = Inset(S, -E, -E);
        float q = yT, R = mS + E, Sy = I + E, U = pinch + E, c = E;
        // The first pass paints the whole cap, the second a smaller one inside it. What stays
        // visible of the first is a rim lw wide, the bevel.
        for (int32_t k = 0; k < 2; ++k) {
            if (Chromed) {
                Linear(C.Left, C.Top, yT - E);
                if (k == 0)
                    Lighten(60 * G, 80 * G, 0);
                else
                    B.Agg2D_3xGradient(Bright(-16 * G), Bright(88 * G), Bright(8 * G), 128, -0.1f, 0.1f, GradSmooth, 1);
            } else if (Alt) {
                if (k == 0) {
                    Linear(C.Left, C.Top, yT - E - 0.8f * U);
                    Lighten(60 * G, 84 * G, 1.0f);
                } else {
                    const float r = C.Top - (q - 0.8f * U);
                    A.radialGradientEx((C.Left + C.Right) / 2, C.Top, r, 0, (C.Right - C.Left) / r, 1);
                    B.Agg2D_LightenGradient(hc, 16, 80 * G, 0.5f, 0, 1); // 16 whatever the brightness
                }
            } else {
                Linear(C.Left, C.Top, yT - E - U / 3);
                if (k == 0)
                    Lighten(48 * G, 92 * G, 0);
                else
                    Lighten(5 * G, 80 * G, 0);
            }
            A.resetPath();
            A.moveTo(C.Left, C.Top + Sy);
            A.quadricCurveTo(C.Left, C.Top, C.Left + R, C.Top);
            A.horLineTo(C.Right - R);
            A.quadricCurveTo(C.Right, C.Top, C.Right, C.Top + Sy);
            // The side curves from the full width under the corner to U further in at the band,
            // which makes the waist.
            A.quadricCurveTo(C.Right - c, q, C.Right - U, q);
            A.horLineTo(C.Left + U);
            A.quadricCurveTo(C.Left + c, q, C.Left, C.Top + Sy);
            A.drawPath(TAgg2D::FillOnly);
            C = Inset(C, lw, lw);
            // The inner pass is smaller by one line width, and so are its corners and waist. They
            // stop at 0, since a small corner can be thinner than the line.
            U = std::max(U - lw, 0.0f);
            Sy = std::max(Sy - lw, 0.0f);
            R = std::max(R - lw, 0.0f);
            c = 0;
            q -= lw;
        }
    }

    // Bottom cap.
    {
        TRectA<float> C = Inset(S, -E, -E);
        float w = yB, X = pinch + E, c = lw;
        const float t0 = mS + E, t1 = I + E;
        for (int32_t k = 0; k < 2; ++k) {
            if (Chromed) {
                // The gradients of this cap run upward from the bottom edge. As in the top cap,
                // they start at the handle's outer end and finish near the band.
                Linear(C.Left, C.Bottom - 0.5f, w + 0.5f);
                if (k == 0)
                    Lighten(96 * G, -20 * G, -1.0f);
                else
                    B.Agg2D_3xGradient(Bright(64 * G), Bright(-16 * G), Bright(-96 * G), 128, 0.2f, -0.4f, GradSmooth, 1);
            } else if (Alt) {
                if (k == 0) {
                    Linear(C.Left, C.Bottom - 0.5f, w + 0.8f * X + 0.5f);
                    Lighten(24 * G, -64 * G, 0);
                } else {
                    const float r = C.Bottom - (w + 0.8f * X);
                    A.radialGradientEx((C.Left + C.Right) / 2, C.Bottom, r, 0, (C.Right - C.Left) / r, 1);
                    Lighten(24 * G, -96 * G, 0.5f);
                }
            } else {
                Linear(C.Left, C.Bottom - 0.5f, w + X / 3 + 0.5f);
                if (k == 0)
                    Lighten(22 * G, -64 * G, 0);
                else
                    Lighten(-5 * G, -89 * G, 0);
            }
            A.resetPath();
            A.moveTo(C.Left, C.Bottom - t1);
            A.quadricCurveTo(C.Left, C.Bottom, C.Left + t0, C.Bottom);
            A.horLineTo(C.Right - t0);
            A.quadricCurveTo(C.Right, C.Bottom, C.Right, C.Bottom - t1);
            A.quadricCurveTo(C.Right - c, w, C.Right - X, w);
            A.horLineTo(C.Left + X);
            A.quadricCurveTo(C.Left + c, w, C.Left, C.Bottom - t1);
            A.closePolygon();
            A.drawPath(TAgg2D::FillOnly);
            C = Inset(C, lw, lw);
            X = std::max(X - lw, 0.0f);
            c = 0;
            w += lw;
        }
    }

    // Pointer, at the handle's centre row before the press changes.
    const float D = P.hp;
    const TRectA<float>& Hs = P.Hs;
    // Based on P.Hs, so the pointer stays put while the handle shortens. With a height of 31 and D
    // = 1, y0 is 15 below the top and ya is 16, so a carved line covers 15 to 17.
    const float y0 = Hs.Top + float(Round(Hs.Bottom - Hs.Top - D) / 2);
    const float e2 = pinch / 2, ya = y0 + float(Round(D + 0.5f) / 2);
    const auto Carved = [&] {
        Linear(Hs.Left, ya - D + 0.5f, ya + D - 0.5f);
        B.Agg2D_Gradient(0xB0000000, 0x40000000, 0, 0, 1);
    };
    switch (FPointerStyle) {
    case VSP_CarvedLine:
        Carved();
        A.rectangle(bandL - e2, ya - D, bandR + e2, ya + D);
        break;
    case VSP_FullCarvedLine:
        Carved();
        A.rectangle(Bd.Left, ya - D, Bd.Right, ya + D);
        break;
    case VSP_CarvedLine2:
        Linear(Hs.Left, ya - D + 0.5f, ya + D - 0.5f);
        A.blendMode(16);
        B.Agg2D_LightenGradient(0xFF808080, -96 * G, 48 * G, 0, 0, 1);
        A.rectangle(bandL - e2, ya - D, bandR + e2, ya + D);
        // The blend mode stays set on the canvas, so a case that changes it has to restore it
        // before leaving.
        A.blendMode(TAgg2D::BlendAlpha);
        break;
    case VSP_Band:
    case VSP_FullBand: {
        // The margin above and below the line, a tenth of the band but at most one scaled pixel. A
        // band of 12 gives 1, so with D = 1 the stripe is 3 high; a band of 4 gives 0 and only the
        // line remains.
        const float t = std::min(float(Round(bh * 0.1f)), float(P.M.ScaleOnePixel));
        Linear(Hs.Left, y0 - t + 0.5f, y0 + t + D - 0.5f);
        B.Agg2D_Gradient(0xE0000000, 0x78000000, -0.5f, 0, 1);
        if (FPointerStyle == VSP_Band) {
            const float x = (bandR - bandL) * 0.12f;
            A.rectangle(bandL + x, y0 - t, bandR - x, y0 + t + D);
        } else {
            A.rectangle(Bd.Left, y0 - t, Bd.Right, y0 + t + D);
        }
        break;
    }
    case VSP_Opening:
    case VSP_Opening2: {
        float b = (yB - yT + lw) * 0.1f - D;
        // The growth is at least D, so even a narrow band visibly opens. With a band plus line of
        // 30 and D = 1, b is 2 and the half height r goes from 0.75 to 2.75.
        if (!(b > D))
            b = D;
        const float r = 0.75f * D + s * b, ye = y0 + D / 2;
        Linear(Hs.Left, ye - r + 0.5f, ye + r - 0.5f);
        B.Agg2D_Gradient(0xA0000000, 0x80000000, 0, 0, 1);
        A.rectangle(Bd.Left, ye - r, Bd.Right, ye + r);
        // Leaves before the blend mode is touched, so there is nothing to restore.
        if (s <= 0)
            break;
        // The fill's colour glows out of the opening while pressed.
        const uint32_t c2 = SwapRB(P.F) & 0x00FFFFFFu;
        // Both ends of the glow have the same colour and differ only in alpha, so it fades without
        // changing hue. At s = 0.2 the strong end has alpha 51.
        const uint32_t c1 = c2 | uint32_t(Round(s * 255.0f)) << 24;
        const float hx = (Bd.Right - Bd.Left) / 2, g = 0.7f * r;
        if (FPointerStyle == VSP_Opening2) {
            const float r6 = 6 * g;
            A.blendMode(21);
            A.radialGradientEx(Bd.Left + hx, ye + D / 2, r6, 0, hx / r6, 1);
            B.Agg2D_Gradient(c1, c2, -0.4f, GradSmooth, 1);
            A.rectangle(Bd.Left, ye - r6, Bd.Right, ye + r6);
        }
        A.blendMode(15);
        A.radialGradientEx(Bd.Left + hx, ye, g, 0, hx / g, 1);
        B.Agg2D_Gradient(c1, c2, 0, GradSmooth, 1);
        A.rectangle(Bd.Left, ye - g, Bd.Right, ye + g);
        A.blendMode(TAgg2D::BlendAlpha);
        break;
    }
    case VSP_SideDots: {
        const float e4 = pinch / 4, w = (bandR - bandL) * 0.1f;
        Carved();
        A.rectangle(bandL - e4, ya - D, bandL + w, ya + D);
        A.rectangle(bandR - w, ya - D, bandR + e4, ya + D);
        break;
    }
    case VSP_Grid: {
        // The stripes repeat every 2D, so this count fills about half the band. With D = 1 and a
        // band plus line of 24, six stripes start at y0 - 5 and the last ends at y0 + 6, centred
        // on the pointer's row. A count of 0 draws nothing.
        const int64_t Count = Round((yB - yT + lw + 2 * s + 0.25f) / (4 * D));
        const float w = (bandR - bandL) * 0.1f, o = float(Round(float(Count) * D));
        TRectA<float> Stripe{bandL + w, y0 + D - o, bandR - w, y0 + D - o + D};
        const uint32_t Shadow = BrightenColor(0, int32_t(Round(48 * G)));
        const uint32_t Light = BrightenColor(0, int32_t(Round(16 * G)));
        // Engraved: the shadow stripe subtracts, the light line below it adds.
        for (int64_t i = 0; i < Count; ++i) {
            B.SetPixelMode(PM_Sub);
            B.FillRect_A(Stripe, Shadow, 256, 2);
            B.SetPixelMode(PM_Add);
            B.FillRect_A({Stripe.Left, Stripe.Bottom, Stripe.Right, Stripe.Bottom + 1}, Light, 256, 2);
            Stripe.Top += 2 * D;
            Stripe.Bottom += 2 * D;
        }
        B.SetPixelMode(PM_Normal);
        break;
    }
    case VSP_Holes: {
        const float sp = (bandR - bandL) * 0.28f, cx = (bandL + bandR) / 2, g = y0 + D / 2, r = 0.35f * sp;
        for (int32_t j = -1; j <= 1; ++j) {
            // Centred half a radius above the hole and 1.5 radii wide, so the gradient ends
            // exactly at the hole's lower edge.
            A.radialGradient(cx + float(j) * sp, g - r / 2, 1.5f * r, 1);
            // The colours are set for the first hole only; the other two just move the gradient.
            if (j == -1)
                Lighten(-48 * G, 80 * G, 0.4f);
            A.ellipse(cx + float(j) * sp, g, r, r);
        }
        break;
    }
    case VSP_ColorLine:
        A.blendMode(21);
        Linear(Hs.Left, y0 - D + 0.5f, y0 + 1.5f * D - 0.5f);
        B.Agg2D_Gradient(0xFF303030, 0xFF606060, 0, 0, 1);
        A.rectangle(bandL - e2, y0 - D, bandR + e2, y0 + 1.5f * D);
        // Back to normal blending before the line is filled, so that it shows the plain fill
        // colour on top of the dark groove.
        A.blendMode(TAgg2D::BlendAlpha);
        A.fillColor(SwapRB(P.F));
        A.rectangle(bandL, y0, bandR, y0 + D);
        break;
    // VSP_None and VSP_ColorDots draw nothing on a classic handle.
    default: break;
    }
}
