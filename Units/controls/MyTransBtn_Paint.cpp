// How a button paints itself: its frame (the classic styles through the border painters, the
// vector styles through the frame renderer), the glyph with its effect blend, the caption, the
// drop-down arrow, and the hit test by the frame's outline.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/base/Rounding.h"
#include "Units/controls/MyTransBtn.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/BorderStyles.h"
#include "Units/gui/ClassicFrames.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/QuickDispMetrics.h"
#include "platform/vcl/SystemColors.h"
#include "platform/win/MouseInput.h"

namespace {

constexpr double Pi = std::numbers::pi;
// Taken off before rounding so that an exact half goes down: 10.5 becomes 10 and 11.5 becomes 11.
constexpr double Tiny = 1.0 / 65536;

// The fallback is static because a reference to it leaves the function.
const TDispMetrics& MetricsOf(const TControl& Control)
{
    static const TDispMetrics DesignSize;
    const TDispMetrics* M = GetDispMetrics(Control);
    return M ? *M : DesignSize;
}

// A range test, so it relies on the outline styles standing together in the enumeration.
bool IsOutlineStyle(TBtnFrameStyle S) { return S >= FS_SoberOutline && S <= FS_SoberOutlineFill; }

// The caption's format bits: text placement, its ellipsis and the measuring that returns bounds.
constexpr uint32_t MeasureBounds = 0x100000;

} // namespace

// OnPaint comes last, so what the handler draws lies over the finished button.
void TCustomQuickBtn::Paint()
{
    DrawButton(GetControlRect(*this));
    if (OnPaint)
        OnPaint(*this);
}

TColor TCustomQuickBtn::FontColor() { return ColorToRGB(TColor(QuickFont().Color())); }

TPoint TCustomQuickBtn::GetPressOffset() const
{
    if (!FDown || !(FOptions & tbShowPressed))
        return {0, 0};
    // Classic styles also move one pixel to the right, vector styles just down. A PixelSizeRI of 1
    // or 2 gives 1 down, 3 gives 2.
    return {FStyle >= FS_VectorTransparent ? 0 : 1, (MetricsOf(*this).PixelSizeRI + 1) / 2};
}

// Shared by DrawButton and PreciseHitTestAt, so the outline that is hit is the one that was
// painted. Press follows the effect under FX_Blend and otherwise jumps between 0 and 1 with FDown.
void TCustomQuickBtn::FillFrameParams(TFrameDesc& D, const TRectA<float>& R)
{
    D.Metrics = GetDispMetrics(*this);
    D.Glow = 0;
    D.Press = FX_Type == FX_Blend ? float(GetFXStep()) : FDown ? 1.0f : 0.0f;
    D.Color = ColorToRGB(Color());
    if (IsOutlineStyle(FStyle)) {
        D.BackColor = ColorToRGB(FExtraColor);
        // Keeps the switch's frame in its caption's colour: the font colour while up, Color while
        // down, as in CaptionColor.
        if (FStyle == FS_SoberOutlineSwitch && !FDown)
            D.Color = FontColor();
    } else {
        D.BackColor = ColorToRGB(GetParentBackColor(*this));
    }
    if (FStyle == FS_Pad || FStyle == FS_TitleBar || FStyle == FS_SoberOutlineColor)
        D.Color = MixColors(D.Color, BrightenColor(FontColor(), -144), int32_t(Round(D.Press * 256.0)));
    D.R = R;
    D.Corners = FCorners;
    D.Style = FStyle;
    D.BorderEx = FBorderStyleEx;
}

void TCustomQuickBtn::FillFrameParams(TFrameDesc& D, const TRect& R)
{
    FillFrameParams(D, TRectA<float>{float(R.Left), float(R.Top), float(R.Right), float(R.Bottom)});
}

TBtnArrowLook TCustomQuickBtn::GetArrowLook(int32_t ContentHeight)
{
    const TDispMetrics& M = MetricsOf(*this);
    TBtnArrowLook A;
    // Classic arrows have a fixed angle and no bend, and their size depends on the content height
    // alone.
    if (FStyle < FS_VectorTransparent) {
        A.Size = M.ScalePixels(ContentHeight > M.ScalePixels(16) ? 8 : 6);
        A.Margin = M.ScalePixels(4);
        A.Angle = 4.712389;
        return A;
    }
    // The x-height keeps the arrow in proportion to the text: an x-height of 6 gives 7 even where
    // the scaled limit is 9.
    A.Size = double(Round(std::min(double(M.ScalePixels_S(9)), double(QuickFont().GetXHeight()) + 1)));
    A.Margin = FSpacing;
    // A quarter turn over the whole effect.
    A.Angle = FancyAnimationsLevel < 1 || FTextAlign == ttaBitmapTop ? -Pi / 2 : FX_Step * -0.00012783173232380342;
    // The turn is mirrored to suit the side. The base angle runs from 0 to -Pi/2, so Popup_Right
    // goes from 3Pi/2 to 2Pi and Popup_Top from 2Pi to 5Pi/2.
    if (FPopupAlign == Popup_Right)
        A.Angle = 4.71238898038469 - A.Angle;
    else if (FPopupAlign == Popup_Top)
        A.Angle = 6.283185307179586 - A.Angle;
    A.Bend = 0.09;
    return A;
}

TColor TCustomQuickBtn::CaptionColor()
{
    if (FStyle == FS_SoberOutlineSwitch && FDown)
        return ColorToRGB(Color());
    TColor C = FontColor();
    const bool Outline =
        FStyle == FS_SoberOutlineColor || FStyle == FS_SoberOutlineTransparent || FStyle == FS_SoberOutlineFill;
    if (Outline || FStyle == FS_Pad || FStyle == FS_TitleBar) {
        double f = GetFXStep();
        TColor Base = ColorToRGB(Color());
        if (Outline) {
            // With a hover effect the step need not be full while the button stays down, so the
            // pressed colour is forced here.
            if (FDown && (FOptions2 & tbStayDown) && FX_When == FX_OnOver)
                f = 1;
        } else {
            Base = BrightenColor(Base, -68);
        }
        C = MixColors(Base, C, int32_t(Round(f * 256)));
    }
    return C;
}

// Works from the outside in: border and frame, then glyph, caption and arrow. The order matters,
// because the caption is placed against the glyph's rectangle and the arrow is tested against the
// end of the drawn text.
void TCustomQuickBtn::DrawButton(TRect R)
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    const TDispMetrics& M = MetricsOf(*this);
    const bool Vector = FStyle >= FS_VectorTransparent;
    TRectA<double> C{double(R.Left), double(R.Top), double(R.Right), double(R.Bottom)};
    if (!Vector) {
        if (const int32_t b = GetBorderSize(); b > 0) {
            TBevelCol Shade;
            InitColorShade(Shade, ColorToRGB(GetParentBackColor(*this)), 86);
            DrawQuickBorderDIB(BorderStyle(), *DIB, R, Shade);
            // The classic frame is painted inside the border, so R must shrink first.
            R = {R.Left + b, R.Top + b, R.Right - b, R.Bottom - b};
        }
        PaintClassicFrame(FStyle, *DIB, R, FBevelCol, FDown);
        // A plain bitmap button ends here, without caption, arrow or press offset.
        if (FStyle == FS_Bitmap) {
            DrawGlyph(R);
            return;
        }
        C = {double(R.Left), double(R.Top), double(R.Right), double(R.Bottom)};
    } else if (FStyle > FS_VectorTransparent) {
        TFrameDesc D;
        FillFrameParams(D, R);
        DrawFrame(D, *DIB);
        // D.R is read back after DrawFrame. With tbNoAutoMargins the content keeps the whole
        // control rectangle.
        if (!(FOptions & tbNoAutoMargins))
            C = {D.R.Left, D.R.Top, D.R.Right, D.R.Bottom};
    }

    // The offset moves the content rectangle, so glyph, caption and arrow shift together while the
    // frame stays put.
    const TPoint Ofs = GetPressOffset();
    const TRect P{int32_t(Round(C.Left + Ofs.X)), int32_t(Round(C.Top + Ofs.Y)), int32_t(Round(C.Right + Ofs.X)),
                  int32_t(Round(C.Bottom + Ofs.Y))};
    const TRect G = GetGlyphRect(P);
    DrawGlyph(G);
    const TRect Saved = P;
    TRectA<double> T{double(P.Left), double(P.Top), double(P.Right), double(P.Bottom)};

    // A disabled button gets no arrow and its caption keeps that room; one that is just drawn
    // disabled keeps a dimmed arrow.
    const bool Arrow = (FOptions & tbDownArrow) && Enabled();
    TBtnArrowLook A;
    if (Arrow) {
        A = GetArrowLook(P.Bottom - P.Top);
        if (FTextAlign == ttaBitmapTop) {
            // Room below the text: a spacing of 2 and a size of 8 take 8 off the bottom.
            T.Bottom -= 2.0 * FSpacing + A.Size * 0.5;
        } else {
            const double t = double(Round(A.Size)) + A.Margin - M.PixelSizeRI;
            if (FTextAlign != ttaLeft)
                T.Right -= t;
            else if (FX_Step > 0)
                T.Right -= t * (1 - std::pow(1 - GetFXStep(), 3));
        }
    }
    const TColor TextColor = CaptionColor();
    double y = (Saved.Top + Saved.Bottom - 1) * 0.5, x = 0, ArrowRight = Saved.Right, TextRight = 0;
    int32_t e = FX_Step;
    if (!Caption().empty()) {
        if (Arrow && FTextAlign == ttaBitmapTop) {
            x = (Saved.Left + Saved.Right) * 0.5;
            // The arrow sits below the text here, so the width test further down has to pass
            // whatever the text's length.
            ArrowRight = 2147483647.0;
            y = Saved.Bottom - A.Size * 0.5 - FSpacing;
        } else if (Arrow) {
            // The arrow's centre: with a right edge of 100, a margin of 2 and a size of 7 it is
            // 94.
            x = Saved.Right - A.Margin - double(Round((A.Size + 1) * 0.5));
            if (FTextAlign == ttaRight)
                T.Right = Saved.Right - A.Margin - double(Round(A.Size + 1)) - M.ScaleOnePixel;
        }
        DrawCaption(T, G, TextColor);
        // DrawCaption has replaced T with the text's bounds, so this is where the text really
        // ends.
        TextRight = T.Right;
        // Makes the size even, for instance 7 becomes 8.
        A.Size = 2.0 * double(Round((A.Size + 1) * 0.5));
        if (Vector)
            y = double(Round(y - Tiny));
    } else {
        // Without a caption a vector arrow has its full-effect opacity and aspect even at rest;
        // its angle still follows FX_Step.
        if (Vector)
            e = FXFull;
        x = (Saved.Left + Saved.Right - 1) * 0.5;
    }
    // At rest the arrow gives way to long text: with a right edge of 100 and a size of 8 the text
    // must end before 92. Once the effect runs it is drawn regardless.
    if (!Arrow || !(ArrowRight - A.Size > TextRight || FX_Step > 0))
        return;

    // Snapped so that the tip lands on the pixel grid.
    const double c = A.Size * A.Bend, d = c - A.Size * 0.25 + 0.5;
    const double I = c + double(Round(x + d - Tiny)) - (x + d), N = c + double(Round(y + d - Tiny)) - (y + d);
    // Sine and cosine apply the correction along the arrow's axis: at angle 0 just x moves, at
    // -Pi/2 just y.
    x += std::sin(A.Angle + Pi / 2) * I;
    y += std::cos(A.Angle + Pi / 2) * N;
    // A nudge out and back: 0 at ArrowFX_Step 0 and 1, and half of the scaled 3.3 at 0.5.
    const double Bump = M.ScalePixels_S(3.3f) * (0.5 - std::fabs(ArrowFX_Step - 0.5));
    if (FPopupAlign != Popup_Right)
        y += Bump;
    else
        x += Bump;
    const float Aspect = Vector ? float(1 - double(e) / FXFull * 0.1) : 1.0f;
    // Reset after Aspect is computed, so the disabled look lowers the opacity and leaves the shape
    // alone.
    if (LooksDisabled())
        e = 0;
    // Opacity runs from 112 at rest through 178 at half step to 244 at full.
    const uint32_t Alpha = uint32_t(e * 132 / FXFull + 112);
    DrawArrowShape(*DIB, float(x), float(y), float(A.Size), Aspect, 0, float(A.Angle),
                   (OpaqueFromTColor(TextColor) & 0xFFFFFF) | Alpha << 24, 2);
}

void TCustomQuickBtn::DrawCaption(TRectA<double>& R, const TRect& G, TColor TextColor)
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    uint32_t F = (FOptions & tbTextMidEllipsis) ? 0x100 : 0x40;
    if (FOptions & tbTextFillWidth)
        F |= 0x2000;
    // The vertical placement for alignments that are neither top nor bottom; tbTextCenterGlyph
    // wins over tbTextCenterUpper.
    const uint32_t v = (FOptions & tbTextCenterGlyph) ? 40 : (FOptions & tbTextCenterUpper) ? 32 : 24;
    // The spacing comes off all four sides first; the alignments beside or above the glyph then
    // replace one edge with the glyph's, less another spacing.
    R = {R.Left + FSpacing, R.Top + FSpacing, R.Right - FSpacing, R.Bottom - FSpacing};
    switch (FTextAlign) {
    case ttaTopLeft: R.Bottom = G.Top - FSpacing; break;
    case ttaTop: F |= 2; R.Bottom = G.Top - FSpacing; break;
    case ttaTopRight: F |= 1; R.Bottom = G.Top - FSpacing; break;
    case ttaRight: F |= 1 | v; break;
    case ttaBottomRight: F |= 0x11; break;
    case ttaBottom: F |= 0x12; break;
    case ttaBottomLeft: F |= 0x10; break;
    case ttaLeft: F |= v; break;
    case ttaBitmapLeft: F |= 1 | v; R.Right = G.Left - FSpacing; break;
    case ttaBitmapRight: F |= v; R.Left = G.Right + FSpacing; break;
    default: F |= 2 | v; break;
    }
    // The font layer measures with the bounds flag and draws without it.
    TRectA<double> Text = R;
    TQuickFont& Font = QuickFont();
    // Measuring overwrites R, which DrawButton reads back, so the drawing below uses the layout
    // rectangle kept in Text.
    DIB->DrawText(Font, Caption(), R, F | MeasureBounds, 0, 0);
    if (LooksDisabled()) {
        // Classic styles other than FS_Glass get an engraved look: a light copy shifted right and
        // down, then the dark text over it. The reverse order would cover the dark text.
        if (FStyle < FS_VectorTransparent && FStyle != FS_Glass) {
            uint32_t Dark, Light;
            GetShadeColors(FBevelCol.Color, Dark, Light, 96, 60);
            const TDispMetrics& M = MetricsOf(*this);
            const double dx = M.ScalePixels_S(1.0f / 3), dy = (M.PixelSizeRI + 1) / 2;
            TRectA<double> Emboss{Text.Left + dx, Text.Top + dy, Text.Right + dx, Text.Bottom + dy};
            DIB->DrawText(Font, Caption(), Emboss, F, OpaqueFromTColor(Light), 256);
            DIB->DrawText(Font, Caption(), Text, F, OpaqueFromTColor(Dark), 272);
        } else {
            DIB->DrawText(Font, Caption(), Text, F, OpaqueFromTColor(TextColor), 100);
        }
        return;
    }
    // Highlighted when down, or when hovered with tbOnOver as well. A drop-down button is
    // highlighted while down even without tbHighlight, except in FS_Pad.
    if (((FOptions & tbHighlight) && (FDown || (FMouseInside && (FOptions & tbOnOver)))) ||
        ((FOptions & tbDownArrow) && FDown && FStyle != FS_Pad))
        TextColor = MixColors(TextColor, ColorToRGB(Color()), 352);
    DIB->DrawText(Font, Caption(), Text, F, OpaqueFromTColor(TextColor), 272);
}

void TCustomQuickBtn::DrawGlyph(const TRect& G)
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!FGlyph || FGlyph->GetEmpty() || !DIB)
        return;
    TRect S = FGlyph->ILGetRect(FILIndex);
    // Clips the source to the target's size, so a large picture does not spill out of G.
    S.Right = std::min(S.Right, S.Left + (G.Right - G.Left));
    S.Bottom = std::min(S.Bottom, S.Top + (G.Bottom - G.Top));
    // Steps to another picture of the same strip: with a GlyphW of 16, an offset of 2 lies 32
    // pixels to the right.
    const auto Image = [&](int32_t Ofs) { return TRect{S.Left + Ofs * GlyphW, S.Top, S.Right + Ofs * GlyphW, S.Bottom}; };
    // A strip without a disabled picture falls back to the ordinary ones. tbShowDisabled has no
    // influence here.
    const bool Disabled = !Enabled() && DisILOfs > 0;
    const TDIBmp& Strip = *FGlyph;
    switch (FX_Type) {
    case FX_Blend: {
        const TRect Target = Image(Disabled ? DisILOfs : DownILOfs);
        // 12288 / 48 = 256, so the full step is fully opaque and half step gives 128. A disabled
        // picture skips the fade.
        const int32_t Alpha = Disabled ? 256 : FX_Step / 48;
        if (Strip.DrawMode == dmAlphaBlend) {
            // At either end one picture is enough and the temporary bitmap is spared.
            if (Alpha <= 0 || Alpha >= 256) {
                Strip.AlphaBlend_Alt(*DIB, G.Left, G.Top, Alpha <= 0 ? S : Target, 256);
                return;
            }
            const int32_t W = S.Right - S.Left, H = S.Bottom - S.Top;
            // The two pictures are merged off screen and laid down once. Drawn one over the other,
            // the lower would show through the upper's translucent pixels.
            TDIB* Temp = GetTempDIB(W, H, true);
            Strip.Composite(Strip, Target.Left, Target.Top, *Temp, 0, 0, S, 0, 255 - Alpha, 255);
            Temp->AlphaBlend_Alt(*DIB, G.Left, G.Top, TRect{0, 0, W, H}, 256);
            Temp->ReleaseTempDIB();
            return;
        }
        // Here the first picture goes down as a base and the second is faded over it; at 256 the
        // base would be covered, so it is left out.
        if (Alpha < 256)
            Strip.DrawPart(*DIB, G.Left, G.Top, S);
        if (Alpha >= 256)
            Strip.DrawPart(*DIB, G.Left, G.Top, Target);
        else if (Alpha > 0)
            Strip.AlphaBlend(*DIB, G.Left, G.Top, Target, Alpha);
        return;
    }
    case FX_HRasterBlend: {
        const TRect Target = Image(Disabled ? DisILOfs : DownILOfs);
        const int32_t e = Disabled ? FXFull : FX_Step;
        Strip.DrawPart(*DIB, G.Left, G.Top, S);
        if (e < 1)
            return;
        // A bright band sweeps down the glyph as the effect advances.
        const double f = double(e) / FXFull;
        const int32_t h = S.Bottom - S.Top;
        const double g = 5.0 / (4.0 * h);
        for (int32_t i = 0; i < h; ++i) {
            // The band peaks where the bracket is 0.5. For h = 20 that is row 16 at half step and
            // row 4 at full step; the clamp gives rows outside the band a sine of 0 and so no
            // overlay.
            const double l = std::clamp((i * g - (1 - f) * 1.5 + 0.25) * Pi, 0.0, Pi);
            // 3^sin - 1 runs from 0 to 2, so the peak is 255 * f: 255 at full step, about half
            // that at half step.
            const int32_t Alpha = int32_t(Round(255 * (std::pow(3.0, std::sin(l)) - 1) * f * 0.5));
            const TRect Line{Target.Left, Target.Top + i, Target.Right, Target.Top + i + 1};
            if (Alpha >= 255)
                Strip.DrawPart(*DIB, G.Left, G.Top + i, Line);
            else if (Alpha > 0)
                Strip.AlphaBlend(*DIB, G.Left, G.Top + i, Line, Alpha);
        }
        return;
    }
    default: {
        // Disabled outranks down, and down outranks hover. This branch ignores FX_Step, so the
        // picture changes at once.
        const int32_t Ofs = Disabled ? DisILOfs : FDown ? DownILOfs : FMouseInside ? OnOverILOfs : 0;
        Strip.DrawPart_FX(*DIB, G.Left, G.Top, Image(Ofs));
        return;
    }
    }
}

// Tests P against the frame's shape rather than its rectangle, using a scratch bitmap of the
// control's size. P must be in the control's own coordinates, because the frame is laid out from
// GetControlRect as in Paint.
int32_t TCustomQuickBtn::PreciseHitTestAt(TPoint P)
{
    TDIB* Temp = GetTempDIB(Width(), Height(), true);
    TFrameDesc D;
    FillFrameParams(D, GetControlRect(*this));
    const bool Inside = FrameHitTest(D, *Temp, P.X, P.Y);
    // The temporary bitmap has to be handed back before returning, so the result is kept in
    // Inside.
    Temp->ReleaseTempDIB();
    return Inside ? HTCLIENT : HTNOWHERE;
}
