/*
 * Paints a button-like frame on a bitmap's canvas in one pass and hands the caller back the
 * rectangle left for content. One painter object lives for a single call: it first turns the style
 * into working colours, widths and contrast figures, then derives the outline colours, builds the
 * path, works out the content area, and finally strokes the outline and fills the body. These
 * steps talk only through the painter's fields, so their order matters: each later step reads what
 * an earlier one left there. The same current path is drawn several times with different widths,
 * colours and gradients.
 */
#include "Units/gui/VectorFrames.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/base/AllTools_Arith.h"
#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/QuickDispMetrics.h"

namespace {

// No outline; an outline computed as opaque white counts as none too.
constexpr uint32_t FrameNoColor = 0xFFFFFFFF;
// Rings reach this far into what they border, so that no seam shows between them.
constexpr double FrameSeam = 0.70710678118;
constexpr TQuickBorderStyleEx FrameDoubleFlags = bsxDouble | bsxDoubleAlt | bsxDoubleOutline;

uint32_t FrameByte(uint32_t C, int I) { return C >> (8 * I) & 255; }
uint32_t FrameAlpha(uint32_t C) { return C >> 24; }
// The clamp is done on 64 bits before narrowing, so a value outside 0..255 saturates instead of
// spilling into the colour bytes.
uint32_t WithFrameAlpha(uint32_t C, int64_t A) { return (C & 0xFFFFFF) | uint32_t(std::clamp<int64_t>(A, 0, 255)) << 24; }

// Luma of a TColor x 16384 and x 65536.
int64_t FrameLuma14(uint32_t C)
{
    // The weights add up to 16384, so a grey of 200 gives exactly 200 x 16384. ContrastColor
    // relies on that scale.
    return FrameByte(C, 0) * int64_t(4899) + FrameByte(C, 1) * int64_t(9617) + FrameByte(C, 2) * int64_t(1868);
}
int64_t FrameLuma16(uint32_t C)
{
    return FrameByte(C, 0) * int64_t(19595) + FrameByte(C, 1) * int64_t(38470) + FrameByte(C, 2) * int64_t(7471);
}

uint32_t FrameLighten(uint32_t C, float N) { return BrightenColor(C, int32_t(Round(N))); }

// A length ratio that stays finite on frames too small for their rings.
double FrameAspect(double Across, double Down) { return Down > 0 ? Across / Down : 1; }

// A negative d grows the rectangle, which Draw uses to get from the content area back out to C.
TRectA<float> FrameShrunk(const TRectA<float>& R, float d) { return {R.Left + d, R.Top + d, R.Right - d, R.Bottom - d}; }

class TFramePainter {
public:
    TFramePainter(TFrameDesc& Desc, TDIB& DIB)
        : FDesc(Desc), FDIB(DIB), M(FrameMetrics(Desc)), pw(M.PixelSizeR), pi(M.PixelSizeRI), p(Desc.Press),
          Up(Desc.Press <= 0), Border(Desc.BorderEx)
    {
        // The caller's alpha is dropped here; only styles that fade put another one in later.
        F = Desc.Color | 0xFF000000;
        // The three weights sum to 1/256, so k runs from 0 for a black face to about 3.83 for a
        // white one. It scales most lightening steps, which keeps shading weak on dark faces. It
        // is taken from the caller's colour, before a style changes F.
        k = (float(FrameByte(F, 0)) * 0.00116796875f + float(FrameByte(F, 1)) * 0.00229296875f +
             float(FrameByte(F, 2)) * 0.0004453125f) *
            3.85f;
        RW = pw;
        w = float(pi);
        L1 = -18 * k;
        L2 = -22 * k;
    }

    void Draw()
    {
        // On false, Desc.R is left as it came in, so the whole frame counts as content.
        if (!SetUpStyle())
            return;
        // Runs after SetUpStyle because the contrast depends on the F, L1, L2, cT and cB chosen
        // there. It also runs for a style that shows only its content, since it may still change w
        // and with it the content area.
        if (!FBorderSet)
            OutlineColours();
        // RW and w must both be final by now: the path lies inside the outline's room and the body
        // ring's width.
        PR = FrameShrunk(FDesc.R, RW + w);
        const bool CallersPath = FDesc.Corners.IsCallersPath();
        // The path is built from a copy, so FDesc.R still holds the outer frame for the content
        // calculation below. With a caller's path, the one already current on the canvas is drawn
        // instead.
        if (!FContentOnly && !CallersPath) {
            TFrameDesc PathDesc = FDesc;
            PathDesc.R = PR;
            CreateFramePath(PathDesc, FDIB);
        }
        TFrameDesc Content = FDesc;
        // The inset uses pw and not RW, so a ring that widens under the press does not push the
        // content inwards.
        Content.R = FrameShrunk(FDesc.R, pw + w);
        InsetForCorners(Content);
        // C is the content area grown again by one pw on each side. Body takes the centre and size
        // of its radial gradients from it.
        C = FrameShrunk(Content.R, -pw);
        FDesc.R = C;
        if (FContentOnly)
            return;
        Canvas = &FDIB.Agg2D();
        if (OC != FrameNoColor)
            Outline();
        Body();
        // Mitre joins set for the rings or the body would otherwise stay on the shared canvas for
        // whatever is drawn next.
        Canvas->lineJoin(TAgg2D::JoinRound);
    }

private:
    uint32_t Pixel(uint32_t TColor) const { return SwapRB(TColor); }
    // Both ends are offsets from the face colour F. The geometry for the same selector has to be
    // set on the canvas beforehand, as each caller does.
    void LG(float l1, float l2, float t, TAgg2DGradientFlags s, uint32_t b)
    {
        FDIB.Agg2D_LightenGradient(Pixel(F), l1, l2, t, s, b);
    }
    void Miter() { Canvas->lineJoin(TAgg2D::JoinMiter); }
    void Path(int32_t Flag) { Canvas->drawPath(Flag); }
    void VerticalGradient(double Top, double Bottom, uint32_t Selector)
    {
        Canvas->linearGradient(PR.Left, Top, PR.Left, Bottom, Selector);
    }
    // The span goes half a ring width beyond the path at both ends, so the ring takes part in the
    // gradient too.
    void BodyGradients()
    {
        for (uint32_t Selector : {TAgg2D::LineGradient, TAgg2D::FillGradient})
            VerticalGradient(PR.Top - RW / 2, PR.Bottom + RW / 2, Selector);
    }

    // Step one: the style's working values. False when nothing at all is drawn.
    bool SetUpStyle()
    {
        const TRectA<float>& R = FDesc.R;
        switch (FDesc.Style) {
        case FS_Pad:
            X = float(Round(0.8f * pw));
            if (Border & FrameDoubleFlags) {
                // The ring grows with the longer side: with pw = 1 and a side of 101, (101 - 1) x
                // 0.04 adds 4, so RW is 5.
                RW = pw + float(Round((std::max(R.Right - R.Left, R.Bottom - R.Top) - pw) * 0.04f));
                OC = FrameLighten(F, -float(Round(k * (18 * p + 6))));
            } else {
                // With pw = 3, X is Round(2.4) = 2, so RW goes from 3.15 at rest to 4.15 when
                // fully pressed.
                RW = pw + float(Round(pw - X)) * p + 0.15f;
                OC = FrameLighten(F, -float(Round(k * (4 * p + 20))));
            }
            L2 = 0;
            FBorderSet = true;
            break;
        case FS_TitleBar:
            RW = 0;
            OC = FrameNoColor;
            w = 0;
            L2 = 0;
            FBorderSet = true;
            break;
        case FS_SoberCombo:
            a = 16 * p;
            cT = cB = 50;
            L1 = (a + 43.44f) * k;
            L2 = (a + 19.7f) * k;
            break;
        case FS_SoberDarkBottom:
            cT = Border & bsxGradient ? 85 : 35;
            if (Up) {
                a = -5;
                RW = std::max(pw, 1.1f);
                L1 = 18.4f * k;
            } else {
                RW = 1.2f * pw;
                L2 = -26 * k;
            }
            break;
        case FS_SoberFlat:
            if (Up) {
                L2 = 14.4f * k;
            } else {
                F = FrameLighten(F, -float(Round(5 * k)));
                cT = 35;
                L2 = -14 * k;
            }
            break;
        case FS_SoberLight:
            if (!Up) {
                // F is lightened with the old k before k itself grows, by up to half at full
                // press. L2 below then uses the new k. Swapping these lines changes both shades.
                F = FrameLighten(F, 10 * k * p);
                k *= 0.5f * p + 1;
            }
            L2 = 14.4f * k;
            break;
        case FS_SoberLightFill:
            // The factor goes from 256 at rest to 384 at full press.
            F = ScaleColor(F, int32_t(Round(128 * p)) + 256);
            RW = 0;
            L2 = 0;
            break;
        case FS_SoberGlass:
            // Body strokes with RW + FrameSeam as second width, so the odd constant makes that
            // come to pw + 0.1.
            RW = pw - 0.60710678118f;
            F = FrameLighten(F, 20 * p);
            L2 = 14.4f * k;
            break;
        case FS_SoberPlain:
            F = FrameLighten(F, -5 * p * k);
            RW = 0;
            L2 = 0;
            break;
        case FS_DigiWheel:
        case FS_SoberSunken: L2 = -20 * k; break;
        case FS_SoberOutline:
        case FS_SoberOutlineColor:
        case FS_SoberOutlineTransparent:
        case FS_SoberOutlineSwitch:
        case FS_SoberOutlineFill:
            // Without a border these styles have nothing to show, as they consist of a ring only.
            if (Border == 0)
                return false;
            if (FDesc.Style == FS_SoberOutline)
                F = WithFrameAlpha(F, 255 - Round(160 * p));
            // This compares enumerator values, so reordering TBtnFrameStyle would change which
            // outline styles fade in. Those that do are invisible at rest and gain alpha with the
            // press: 128 or so at half, 255 at full.
            if (FDesc.Style >= FS_SoberOutlineTransparent) {
                if (Up)
                    FContentOnly = true;
                else
                    F = WithFrameAlpha(F, Round(255 * p));
            }
            // Here too the seam is taken off in advance: RW + FrameSeam gives the scaled 1.6 for a
            // double border and pw + 0.3 otherwise.
            RW = Border & bsxDouble ? M.ScalePixels_S(1.6f) - 0.70710678118f : pw - 0.40710678118000004f;
            OC = FrameNoColor;
            w = 0;
            L2 = 0;
            FBorderSet = true;
            break;
        case FS_SoberPlainFadeIn:
            if (Up) {
                // FBorderSet stays false, so OutlineColours still decides how much room the border
                // takes.
                FContentOnly = true;
            } else {
                F = WithFrameAlpha(F, Round(255 * p));
                RW = 0;
                L2 = 0;
            }
            break;
        case FS_Channel:
            cB = 70;
            if (Up) {
                a = -5;
                L1 = 11.2f * k;
                L2 = -19.4f * k;
            } else {
                RW = 1.2f * pw;
                L1 = -20.4f * k;
                L2 = -23.6f * k;
            }
            break;
        case FS_PanelTab:
            RW = 0;
            L2 = 0;
            if (Up)
                cT = 43;
            break;
        default:
            if (Up) {
                a = -5;
                L1 = 18.4f * k;
                L2 = -6 * k;
            } else {
                RW = 1.1f * pw;
                cT = 35;
            }
            break;
        }
        return true;
    }

    // The ring's colour from the contrast of face and background: integer luma arithmetic.
    uint32_t ContrastColor(float Light, bool Opaque) const
    {
        // The ring aims at the darker of two lumas: c2 reduced by cT/256 and c1 reduced by cB/256.
        // t is the distance from c1 down to that target, times 256.
        uint32_t c1 = FDesc.BackColor, c2 = FrameLighten(F, Light);
        if (Border & bsxColor)
            std::swap(c1, c2);
        const int64_t A = FrameLuma14(c1), B = FrameLuma14(c2);
        // With both colours a grey of 200 and cT = cB = 60, t is 200 x 16384 x 60. The opaque
        // branch divides by 2^22 and darkens c1 by about 47 levels; the other yields black with
        // alpha t / A = 60. The second argument of min keeps that alpha from falling below cB,
        // except on a black c1, where t is 0.
        const int64_t t = A * 256 - std::min(B * (256 - cT), A * (256 - cB));
        if (Opaque)
            return BrightenColor(c1, -int32_t(MulDiv64(t, 1, int64_t(1) << 22))) | 0xFF000000;
        // A black c1 has A = 0, hence the divisor of at least 1. A black c2 gives t / A = 256,
        // hence the cap.
        return WithFrameAlpha(0, std::min<int64_t>(255, t / std::max<int64_t>(A, 1)));
    }

    // Step two: the outline colours and the room the border takes.
    void OutlineColours()
    {
        // Room and black-filled borders draw no ring: their inset is never read.
        if (Border == 0) {
            OC = FrameNoColor;
            // With no border the outline's room goes back to the body and the content. The room
            // and black-fill case below leaves w alone, so the space stays reserved.
            w = 0;
            return;
        }
        if (Border & (bsxRoom | bsxBlackFill)) {
            OC = FrameNoColor;
            // The fill covers the outer frame, so it has to happen before Draw replaces FDesc.R
            // with the content area.
            if ((Border & bsxBlackFill) && !FContentOnly) {
                const TRectA<float>& R = FDesc.R;
                FDIB.FillRect({int32_t(Round(R.Left)), int32_t(Round(R.Top)), int32_t(Round(R.Right)),
                               int32_t(Round(R.Bottom))},
                              0xFF000000, 256);
            }
            return;
        }
        const bool Opaque = Border & (bsxOpaque | bsxColor);
        OC = ContrastColor(L2, Opaque);
        // OC2 is the upper colour of a vertical gradient that ends in OC. While it is
        // FrameNoColor, the rings get one flat colour.
        if (Opaque && (Border & bsxGradient))
            OC2 = ContrastColor(L1, true);
        X = pw;
        if (!(Border & FrameDoubleFlags))
            return;
        // The doubled room is taken even when only one ring is drawn, so the body stays put when
        // the outer ring vanishes under the press.
        w = float(2 * pi);
        if (Border & bsxDoubleOutline) {
            X = 2 * pw;
        } else if (Up || FDesc.Style == FS_SoberCombo) {
            // V above 0 is what tells Outline to draw a second ring. In both variants V + X is 2 x
            // pw; they only split it differently.
            if (Border & bsxDoubleAlt) {
                V = 0.8f * pw;
                X = 1.2f * pw;
            } else {
                V = 0.25f * pw;
                X = 1.75f * pw;
            }
        }
    }

    // Step six: one or two rings around the body.
    void Outline()
    {
        // OC merely decided that there is a ring; the colour comes from the background, lightened
        // in proportion to its luma. A grey of 128 gains 128 x 120 / 256 = 60 levels.
        if (Border & bsxDoubleOutline) {
            const uint32_t Back = FDesc.BackColor;
            Canvas->lineColor(
                Pixel(BrightenColor(Back, int32_t(MulDiv64(FrameLuma16(Back), 120, int64_t(1) << 24))) | 0xFF000000));
            Canvas->lineWidthEx(X + RW, X + V + 4.70710678118);
            Path(TAgg2D::StrokeOnly);
            return;
        }
        const bool MiterRings = Border & bsxMiter;
        // With two rings the mitre waits until the outer one is drawn, so only the inner ring gets
        // sharp corners.
        if (MiterRings && V <= 0)
            Miter();
        if (V > 0) {
            // Must be computed before OC is thinned below. An alpha of 60 gives 22 for the outer
            // ring and 45 for the inner one; an opaque inner ring stays opaque.
            const uint32_t Outer = WithFrameAlpha(OC, FrameAlpha(OC) * 3 / 8);
            if (FrameAlpha(OC) != 255)
                OC = WithFrameAlpha(OC, FrameAlpha(OC) * 3 / 4);
            if (OC2 != FrameNoColor) {
                VerticalGradient(PR.Top, PR.Bottom, TAgg2D::LineGradient);
                FDIB.Agg2D_Gradient(Pixel(WithFrameAlpha(OC2, FrameAlpha(OC2) * 3 / 8)), Pixel(Outer), 0, 0,
                                    TAgg2D::LineGradient);
            } else {
                Canvas->lineColor(Pixel(Outer));
            }
            Canvas->lineWidthEx(X + RW, X + V + FrameSeam);
            // The outer ring is shifted vertically by V. The transform has to be reset before the
            // next stroke, or the inner ring and the body would shift as well.
            Canvas->translate(0, V);
            Path(TAgg2D::StrokeOnly);
            FDIB.Agg2D_ResetTransform();
            if (MiterRings)
                Miter();
        }
        if (!Up && FDesc.Style == FS_SoberCombo) {
            VerticalGradient(PR.Top, PR.Bottom, TAgg2D::LineGradient);
            FDIB.Agg2D_Gradient(Pixel(OC), Pixel(FrameLighten(F, -48 * k)), 0, 0, TAgg2D::LineGradient);
        } else if (OC2 != FrameNoColor) {
            VerticalGradient(PR.Top, PR.Bottom, TAgg2D::LineGradient);
            FDIB.Agg2D_Gradient(Pixel(OC2), Pixel(OC), 0, 0, TAgg2D::LineGradient);
        } else {
            Canvas->lineColor(Pixel(OC));
        }
        Canvas->lineWidthEx(pw + RW, pw + FrameSeam);
        Path(TAgg2D::StrokeOnly);
    }

    // Step seven: the body with its own ring.
    void Body()
    {
        if (RW != 0)
            Canvas->lineWidthEx(RW, RW + FrameSeam);
        const float g = FDesc.Glow;
        const double cx = (C.Left + C.Right) * 0.5, cy = (C.Top + C.Bottom) * 0.5;
        const double chw = (C.Right - C.Left) * 0.5, chh = (C.Bottom - C.Top) * 0.5;
        const double RingHW = chw - RW / 2, RingHH = chh - RW / 2;
        // With the half height times the root of 2 as radius and width over height as aspect, the
        // gradient's ellipse passes through the corners of the rectangle.
        const double Radius = RingHH * std::numbers::sqrt2, Aspect = FrameAspect(RingHW, RingHH);
        const TBtnFrameStyle Style = FDesc.Style;
        if (RW == 0 && Style == FS_TitleBar) {
            Canvas->radialGradientEx(cx, cy, chh * std::numbers::sqrt2, 0, FrameAspect(chw, chh), TAgg2D::FillGradient);
            // At rest both ends are -24k, an even darker face; at full press they are 40k and 0, a
            // glow in the middle.
            LG((64 * p - 24) * k, 24 * (p - 1) * k, 0.4f, 0, TAgg2D::FillGradient);
            Path(TAgg2D::FillOnly);
            return;
        }
        // A zero width means the style has no ring of its own, so the face is one flat fill,
        // translucent while a style fades in.
        if (RW == 0) {
            Canvas->fillColor(Pixel(F));
            Path(TAgg2D::FillOnly);
            return;
        }
        switch (Style) {
        case FS_SoberCombo:
            BodyGradients();
            LG(L1, L2, 0, 0, TAgg2D::LineGradient);
            LG((a + 9) * k, (a - 9) * k, 0, 0, TAgg2D::FillGradient);
            Miter();
            Path(TAgg2D::FillAndStrokeGradients);
            break;
        case FS_SoberFlat:
        case FS_SoberLight:
            Canvas->fillColor(Pixel(F));
            Canvas->lineColor(Pixel(FrameLighten(F, L2)));
            Miter();
            Path(TAgg2D::FillAndStrokeGradients);
            break;
        case FS_SoberGlass:
            Canvas->fillColor(Pixel(WithFrameAlpha(F, 0xC0)));
            // The ring's share of L2 rises from 1/3 at rest to 5/6 at full press, that is from
            // 4.8k to 12k.
            Canvas->lineColor(Pixel(FrameLighten(F, L2 * (0.5f * p + 1.0f / 3))));
            Miter();
            Path(TAgg2D::FillAndStrokeGradients);
            break;
        case FS_Pad:
            Canvas->radialGradientEx(cx, cy, Radius, 0, Aspect, TAgg2D::LineGradient);
            Canvas->radialGradientEx(cx, cy, Radius, 0, Aspect, TAgg2D::FillGradient);
            LG((24 * p + 24) * k, -6 * k, 1.0f / 3, 0, TAgg2D::FillGradient);
            if (Border & bsxDouble)
                LG((132 * p + 56) * k, -26 * (p - 1) * k, 0, GradSmooth, TAgg2D::LineGradient);
            else
                LG(((Border & bsxSingle ? 172 : 32) * p + 32) * k, (11 * p - 14) * k, 0, GradSmooth,
                   TAgg2D::LineGradient);
            Path(TAgg2D::FillAndStrokeGradients);
            break;
        case FS_DigiWheel:
            // Centred on the left edge with twice the aspect, the gradient runs across the full
            // width instead of from the middle outwards.
            Canvas->radialGradientEx(C.Left, cy, Radius, 0, 2 * Aspect, TAgg2D::FillGradient);
            LG(12 * g + 18, 0, 0, 0, TAgg2D::FillGradient);
            if (g != 0) {
                Canvas->radialGradientEx(cx, cy, Radius, 0, Aspect, TAgg2D::LineGradient);
                // The first level blends from L2 to 16p + 16 by the square of the glow, so it
                // meets the flat ring colour of the other branch as g nears 0.
                FDIB.Agg2D_GlowGradient(Pixel(F), L2 + (16 * p - L2 + 16) * g * g, L2, 179, -1.5f * g,
                                        TAgg2D::LineGradient);
            } else {
                Canvas->lineColor(Pixel(FrameLighten(F, L2)));
            }
            Miter();
            // The ring is stroked first and the face then filled over it, covering the part of the
            // ring that reaches inwards.
            Path(TAgg2D::StrokeOnly);
            Path(TAgg2D::FillOnly);
            break;
        case FS_SoberSunken: {
            Canvas->radialGradientEx(cx, cy, Radius, 0, Aspect, TAgg2D::FillGradient);
            const float l = -4 * k * p;
            LG(l + 6 * k, l, 0, GradSmooth, TAgg2D::FillGradient);
            Canvas->lineColor(Pixel(FrameLighten(F, l + L2)));
            Miter();
            Path(TAgg2D::FillAndStrokeGradients);
            break;
        }
        case FS_SoberOutline:
        case FS_SoberOutlineColor:
        case FS_SoberOutlineTransparent:
        case FS_SoberOutlineSwitch:
            Miter();
            OutlineRing();
            break;
        case FS_SoberOutlineFill:
            Miter();
            Canvas->lineWidthEx(-p * pw, -1);
            // The extra colour takes the alpha of F, so this stroke and the ring drawn over it
            // fade in together.
            Canvas->lineColor(Pixel(WithFrameAlpha(FDesc.BackColor, FrameAlpha(F))));
            Path(TAgg2D::StrokeOnly);
            OutlineRing();
            break;
        case FS_Channel:
            BodyGradients();
            if (Up) {
                LG(L1, L2, 0, 0, TAgg2D::LineGradient);
                LG((a + 5.4f) * k, (a - 5.4f) * k, 0, 0, TAgg2D::FillGradient);
                Miter();
            } else {
                LG(L1, L2, -0.1f, 0, TAgg2D::LineGradient);
                LG(-6.4f * k, -13.6f * k, 0.2f, 0, TAgg2D::FillGradient);
            }
            Path(TAgg2D::FillAndStrokeGradients);
            break;
        default:
            BodyGradients();
            if (Up) {
                LG(L1, L2, -0.2f, 0, TAgg2D::LineGradient);
                LG((a + 9) * k, (a - 9) * k, 0.1f, 0, TAgg2D::FillGradient);
                Miter();
            } else {
                LG(L1, L2, -0.1f, 0, TAgg2D::LineGradient);
                LG(-4 * k, -16 * k, 0.2f, 0, TAgg2D::FillGradient);
            }
            Path(TAgg2D::FillAndStrokeGradients);
            break;
        }
    }

    // The outline styles' ring, thinner as they are pressed.
    void OutlineRing()
    {
        Canvas->lineWidthEx(RW - p * pw, RW + FrameSeam);
        Canvas->lineColor(Pixel(F));
        Path(TAgg2D::StrokeOnly);
    }

    // The caller's own descriptor: Draw writes the content area into its R.
    TFrameDesc& FDesc;
    TDIB& FDIB;
    // Null until Draw has passed its early returns; the ring and body steps need it set.
    TAgg2D* Canvas = nullptr;
    // Must stay declared before pw and pi, which are initialised from it in declaration order.
    const TDispMetrics& M;
    const float pw;
    const int32_t pi;
    const float p;
    const bool Up;
    const TQuickBorderStyleEx Border;
    uint32_t F, OC = FrameNoColor, OC2 = FrameNoColor;
    float k, RW, w, X = 0, V = 0, L1, L2, a = 0;
    // Contrast shares out of 256: cT applies to the luma of c2, cB to that of c1 in ContrastColor.
    int32_t cT = 60, cB = 60;
    bool FBorderSet = false;   // the style set the border itself
    bool FContentOnly = false; // at rest the style shows nothing
    TRectA<float> PR{}, C{};
};

} // namespace

void DrawFrame(TFrameDesc& Desc, TDIB& DIB) { TFramePainter(Desc, DIB).Draw(); }
