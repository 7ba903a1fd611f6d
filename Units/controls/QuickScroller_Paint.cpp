// The scroller's look: the track in its eight styles and the page dots, the knob's shape and
// grip, the arrow glyphs, the styling of the three buttons, and the owner's paint hook.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/base/AllTools_Arith.h"
#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/controls/QuickScroller.h"
#include "Units/gui/ClassicFramesGDI.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/PaintLists.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickWindowPaint.h"
#include "Units/gui/VectorFrames.h"

namespace {

// Falls back to default-constructed metrics when the control has none, so the painters can read
// the result without a null check. The fallback is one shared constant object.
const TDispMetrics& MetricsOf(const TControl& Control)
{
    static const TDispMetrics DesignSize;
    const TDispMetrics* M = GetDispMetrics(Control);
    return M ? *M : DesignSize;
}

constexpr uint32_t OpaqueBlack = 0xFF000000;

} // namespace

// Styling.

void TQuickScroller::SetStyle(TQuickScrollerStyle Value)
{
    FStyle = Value;
    const bool Was = Transparent();
    // The three styles named here are opaque; the others let the host show through.
    SetTransparent(Value != ssDefault && Value != ssSimpleOpaque && Value != ssSoberOpaque);
    if (Transparent() != Was) {
        // The host paints beneath it now, or no longer.
        InvalidateParentPaintList(*this);
        RedrawControlArea(*this);
    }
    // The button style itself is unchanged, but corners, face colour and borders are derived from
    // FStyle and Transparent(), so this must run after both are set.
    SetBtnStyle(FBtnStyle);
    Invalidate();
}

void TQuickScroller::SetBtnStyle(TBtnFrameStyle Value)
{
    // The two transparent styles are folded into one, because the knob's painting tests only for
    // FS_VectorTransparent.
    FBtnStyle = Value == FS_Transparent ? FS_VectorTransparent : Value;
    const bool Vertical = FOrientation == trVertical;
    const TBtnCornerStyle Ends = FStyle == ssArrowEnds     ? (Vertical ? BC_Arrow_Out_V : BC_Arrow_Out_H)
                                 : FStyle == ssRoundedEnds ? (Vertical ? BC_Rounded_Full_V : BC_Rounded_Full_H)
                                                           : BC_Square;
    const TColor Face = FStyle == ssDefault ? Color() : TColor(GetColorShade(FBevelCol, 1.35f));
    for (TQuickBtn* B : {static_cast<TQuickBtn*>(FLeftBtn), static_cast<TQuickBtn*>(FRightBtn),
                         static_cast<TQuickBtn*>(Knob)}) {
        if (!B)
            continue;
        B->SetColor(Face);
        B->SetStyle(FBtnStyle);
        // The bit is cleared first and set again only by the branches that want it, so nothing is
        // left over from the previous style.
        TTransBtnOptions Options = B->Options() & ~tbShowPressed;
        if (FBtnStyle == FS_RuvFlat2) {
            B->SetBorderStyle(bsBlack);
            Options |= tbShowPressed;
        } else {
            B->SetFXType(FX_Color);
            B->SetFXWhen(FX_OnOver);
            B->SetFXAttack(96);
            B->SetFXRelease(48);
            if (FBtnStyle == FS_VectorTransparent) {
                B->SetBorderStyle(bsNone);
            } else if (FBtnStyle == FS_SoberGlass) {
                B->SetBorderStyle(bsRoomSingle);
            } else if (Transparent()) {
                B->SetBorderStyle(bsMiterSingle);
            } else {
                B->SetBorderStyle(bsRoomSingle);
                if (FBtnStyle != FS_SoberLight && FBtnStyle != FS_SoberLightFill)
                    Options |= tbShowPressed;
            }
        }
        B->SetOptions(Options);
        if (B != Knob) {
            // The two outer corners, numbered clockwise from the top-left one.
            const int32_t b = (Vertical ? 2 : 1) + (B == FLeftBtn ? 2 : 0);
            // In a horizontal scroller the left button gets b = 3, so corners 3 and 0, its left
            // side; the right button gets 1 and 2. Vertically the first button gets b = 4, so 0
            // and 1, its top; the second gets 2 and 3.
            B->SetCorner(b % 4, Ends);
            B->SetCorner((b + 1) % 4, Ends);
        }
        // Relies on the order of the enum: FS_VectorTransparent and each style declared after it
        // count as transparent.
        B->SetTransparent(B->Style() >= FS_VectorTransparent);
    }
}

TColor TQuickScroller::GetBackColor()
{
    return FStyle == ssSoberOpaque ? Color() : TQuickBorderedControl::GetBackColor();
}

TColor TQuickScroller::KnobColor(float Fx) const
{
    // At rest the colour is a dark shade of Color(). With the hover it moves to the font's colour,
    // the mixing weight going from 0 to 256: Fx 0.5 gives 128.
    const uint32_t Dark = ShadeColor(Color(), -128);
    if (Fx == 0)
        return TColor(Dark);
    return TColor(MixColors(uint32_t(const_cast<TQuickScroller*>(this)->QuickFont().Color()), Dark,
                            int32_t(Round(Fx * 256))));
}

// The track.

TRect TQuickScroller::TrackZone()
{
    // Along the axis this is the knob's zone plus one frame width at each end, across it the full
    // client size. With KnobZoneLeft 20, KnobZoneWidth 100 and px 1 a horizontal track runs from
    // 19 to 121.
    const int32_t px = Px();
    const TRect C = GetClientRect();
    if (FOrientation == trVertical)
        return {0, KnobZoneLeft - px, C.Right, KnobZoneLeft + KnobZoneWidth + px};
    return {KnobZoneLeft - px, 0, KnobZoneLeft + KnobZoneWidth + px, C.Bottom};
}

void TQuickScroller::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    const bool IsFocused = Focused();
    const TRect Z = TrackZone();
    // The hook replaces the whole track, with -1 as the part number and the focus as the state.
    // The buttons and the knob ask it separately in their own Paint.
    if (OnPaintKnob && (FOptions & nbPaint_Background)) {
        OnPaintKnob(*this, *Canvas(), Z, -1, IsFocused ? 1 : 0);
        return;
    }
    switch (FStyle) {
    case ssDefault: PaintTrackDefault(*DIB, Z, IsFocused); break;
    case ssSimple:
    case ssSimpleOpaque:
    case ssSimpleTransparent: PaintTrackSimple(*DIB, Z); break;
    case ssSoberOpaque: PaintTrackSoberOpaque(*DIB, Z, IsFocused); break;
    case ssSober:
    case ssArrowEnds:
    case ssRoundedEnds: PaintTrackSober(*DIB, Z, IsFocused); break;
    }
}

void TQuickScroller::PaintTrackDefault(TDIB& DIB, const TRect& Z, bool Focused)
{
    const int32_t px = Px();
    const uint32_t c = Focused ? GetColorShade(FBevelCol, -0.5f) : FBevelCol.TLColor;
    DIB.DrawRect(Z, OpaqueBlack, 256, px);
    const TRect Inner{Z.Left + px, Z.Top + px, Z.Right - px, Z.Bottom - px};
    // The frame is derived from the fill colour, so both follow the focus together.
    const uint32_t Frame = OpaqueFromTColor(ScaleColor(c, 220)), Fill = OpaqueFromTColor(c);
    // Beside the knob: up to its start, and from its end on.
    const int32_t Split = Knob->Visible() ? KnobZoneLeft + KnobLeft - px : KnobZoneLeft + KnobZoneWidth;
    // With KnobZoneLeft 20, KnobLeft 30, px 1 and FKnobWidth 25, Split is 49: the first part ends
    // at 49 and the second starts at 74. With the knob hidden Split is the far end of Inner, so
    // the first part alone covers the track.
    TRect First = Inner, Second = Inner;
    if (FOrientation == trVertical) {
        First.Bottom = Split;
        Second.Top = Split + FKnobWidth;
    } else {
        First.Right = Split;
        Second.Left = Split + FKnobWidth;
    }
    DIB.FramedRect(First, Frame, Fill, 256, px);
    DIB.FramedRect(Second, Frame, Fill, 256, px);
}

void TQuickScroller::PaintTrackSimple(TDIB& DIB, const TRect& Z)
{
    const int32_t px = Px();
    const TRect Client = GetClientRect();
    // ssSimpleTransparent has no ground of its own; at most the page dots are drawn.
    if (FStyle != ssSimpleTransparent) {
        const uint32_t c = OpaqueFromTColor(FBevelCol.Color);
        // 224 of 256 lets a little of the host through; ssSimpleOpaque covers it fully.
        const int32_t Alpha = FStyle == ssSimple ? 224 : 256;
        if (BorderStyle() == bsBlack)
            DIB.FramedRect(Client, OpaqueBlack, c, Alpha, px);
        else
            DIB.FillRect(Client, c, Alpha);
    }
    if (!(FOptions & nbPages))
        return;
    // Outer and inner radius of the ring that marks a page. PageDotW 12 and px 1 give R2 = 4.5 and
    // R1 = 3.3.
    const float R2 = float(PageDotW) * 0.33333334f + 0.5f, R1 = R2 - 1.2f * float(px);
    const bool Vertical = FOrientation == trVertical;
    // Coordinates count from pixel centres, hence the -1: a zone from 0 to 20 has its middle at
    // 9.5.
    const float Across = Vertical ? float(Z.Left + Z.Right - 1) / 2 : float(Z.Top + Z.Bottom - 1) / 2;
    // The first ring sits in the middle of its PageDotW cell. From a zone start of 0 with PageDotW
    // 12 the centres are 5.5, 17.5, 29.5 and so on.
    const float Start = float(Vertical ? Z.Top : Z.Left) + float(PageDotW) / 2 - 0.5f;
    // Without pages Last is -1 and the loop does not run.
    const int32_t Last = GetPageCount() - 1;
    for (int32_t i = 0; i <= Last; ++i) {
        const float Along = Start + float(i) * float(PageDotW);
        DIB.DrawCircle_A(Vertical ? Across : Along, Vertical ? Along : Across, R1, R2, OpaqueBlack, 0.21875f);
    }
}

void TQuickScroller::PaintTrackSoberOpaque(TDIB& DIB, const TRect& Z, bool Focused)
{
    const TDispMetrics& M = MetricsOf(*this);
    const int32_t px = Px();
    const uint32_t c = Focused ? GetColorShade(FBevelCol, 0.5f) : FBevelCol.Color;
    const uint32_t f = BorderStyle() == bsBlack ? OpaqueBlack : OpaqueFromTColor(GetColorShade(FBevelCol, -1.2f));
    const TRect Client = GetClientRect();
    DIB.DrawRect(Client, f, 256, px);
    TRect Kept;
    // The clip is narrowed to the inside of the client frame, so the parts below cannot paint over
    // it. It has to be put back before returning, since the bitmap is used for further drawing.
    DIB.SaveClipR(Kept);
    DIB.MergeClipR({Client.Left + px, Client.Top + px, Client.Right - px, Client.Bottom - px}, 0);

    const bool Vertical = FOrientation == trVertical;
    const TRect T = Vertical ? TRect{Z.Left + px, Z.Top, Z.Right - px, Z.Bottom}
                             : TRect{Z.Left, Z.Top + px, Z.Right, Z.Bottom - px};
    // Paints one stretch of track: pattern first, then the edge lines over it. The dither origin
    // comes from T and not from P, so the pattern runs on unbroken from one side of the knob to
    // the other.
    auto PaintPart = [&](TRect P) {
        if (Vertical)
            DIB.SetDitherOrigin(T.Top, T.Left);
        else
            DIB.SetDitherOrigin(T.Left, T.Top);
        DIB.FillRect_Pattern(P, OpaqueFromTColor(ScaleColor(c, 271)), OpaqueFromTColor(ScaleColor(c, 242)),
                             OpaqueFromTColor(ScaleColor(c, 253)), M.ScaleOnePixel > 1 ? 1 : 0);
        // The origin is state of the bitmap and would shift the patterns drawn after this one.
        DIB.ResetDitherOrigin();
        if (Vertical) {
            // The long sides get a faint line of a single pixel, the two ends a stronger one px
            // thick. The min and max keep an end line inside a part shorter than px.
            DIB.FillRect({P.Left, P.Top, P.Left + 1, P.Bottom}, f, 80);
            DIB.FillRect({P.Right - 1, P.Top, P.Right, P.Bottom}, f, 80);
            DIB.FillRect({P.Left, P.Top, P.Right, std::min(P.Top + px, P.Bottom)}, f, 132);
            DIB.FillRect({P.Left, std::max(P.Bottom - px, P.Top), P.Right, P.Bottom}, f, 132);
        } else {
            DIB.FillRect({P.Left, P.Top, P.Right, P.Top + 1}, f, 80);
            DIB.FillRect({P.Left, P.Bottom - 1, P.Right, P.Bottom}, f, 80);
            DIB.FillRect({P.Left, P.Top, std::min(P.Left + px, P.Right), P.Bottom}, f, 132);
            DIB.FillRect({std::max(P.Right - px, P.Left), P.Top, P.Right, P.Bottom}, f, 132);
        }
    };
    if (Knob->Visible()) {
        // Both parts reach one pixel under the knob's frame.
        const int32_t K = KnobZoneLeft + KnobLeft - px;
        // With KnobZoneLeft 20, KnobLeft 30, px 1 and FKnobWidth 25, K is 49: the first part ends
        // at 50 and the second starts at 73, while the knob spans 49 to 74.
        TRect First = T, Second = T;
        if (Vertical) {
            First.Bottom = K + px;
            Second.Top = K + FKnobWidth - px;
        } else {
            First.Right = K + px;
            Second.Left = K + FKnobWidth - px;
        }
        PaintPart(First);
        PaintPart(Second);
    } else {
        PaintPart(T);
    }
    DIB.RestoreClipR(Kept, 0);
}

void TQuickScroller::PaintTrackSober(TDIB& DIB, const TRect& Z, bool Focused)
{
    const int32_t px = Px();
    // A zone this small has no room left between its two frame lines.
    if (Z.Right - Z.Left <= 2 * px || Z.Bottom - Z.Top <= 2 * px)
        return;
    TFrameDesc D;
    D.Color = Focused ? GetColorShade(FBevelCol, 0.5f) : FBevelCol.Color;
    D.BackColor = Color();
    // The track is drawn with the buttons' own frame routine, as a fully pressed frame in the
    // knob's style, so it changes along with SetBtnStyle.
    D.Press = 1.0f;
    D.R = {float(Z.Left), float(Z.Top), float(Z.Right), float(Z.Bottom)};
    D.Corners.SetStyle((FOptions & nbHideArrows) ? BC_Square : BC_Rounded_Light);
    D.Style = Knob->Style();
    D.BorderEx = bsxSingle | bsxOpaque;
    D.Metrics = GetDispMetrics(*this);
    DrawFrame(D, DIB);
}

void TQuickScroller::DefaultPaint(int32_t DrawWhat)
{
    // The hook is taken out while the part paints. Otherwise that part's Paint would call the hook
    // again instead of doing its built-in drawing, and a hook that calls DefaultPaint would
    // recurse.
    const TOnPaintEvent Kept = std::move(OnPaintKnob);
    OnPaintKnob = nullptr;
    TControl* Part = this;
    // 0 and 2 are the first button, 1 and 3 the second, matching the Tag values the arrows use for
    // the horizontal and vertical case. Numbers not listed here, -1 among them, paint the track.
    if (DrawWhat == 0 || DrawWhat == 2)
        Part = FLeftBtn;
    else if (DrawWhat == 1 || DrawWhat == 3)
        Part = FRightBtn;
    else if (DrawWhat == -2)
        Part = Knob;
    if (Part)
        Part->Paint();
    OnPaintKnob = Kept;
}

// The knob.

void TQuickScrollerHandle::Paint()
{
    TQuickScroller& S = Scroller();
    if (S.OnPaintKnob && (S.FOptions & nbPaint_Handle)) {
        S.OnPaintKnob(S, *Canvas(), GetClientRect(), int32_t(Tag), Down() ? 1 : 0);
        return;
    }
    // A knob with a caption needs the normal button painting for its text, so the bare shape is
    // kept for one without.
    if (Style() == FS_VectorTransparent && Caption().empty())
        PaintShape();
    else
        TQuickBtn::Paint();
    if (!(S.FOptions & nbNoGrip) && Caption().empty())
        PaintGrip();
}

void TQuickScrollerHandle::PaintShape()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    TQuickScroller& S = Scroller();
    const TDispMetrics& M = MetricsOf(*this);
    const bool Vertical = S.Orientation() == trVertical;
    const float t = float(Vertical ? Width() : Height());
    TFrameDesc D;
    D.R = {0, 0, float(Width()), float(Height())};
    D.Metrics = GetDispMetrics(*this);
    if (S.FOptions & nbPages) {
        // A disc inside the page ring.
        const float d = t * 0.5f - float(S.PageDotW) * 0.33333334f + float(M.ScalePixels(3));
        // The disc's radius is a third of PageDotW less three scaled pixels. At scale 1, a square
        // knob of 30 with PageDotW 24 has d = 15 - 8 + 3 = 10, which leaves a disc 10 across.
        D.R = {d, d, D.R.Right - d, D.R.Bottom - d};
        D.Corners.SetStyle(BC_Rounded_Full);
    } else {
        // A thin pill along the axis.
        const float a = M.ScalePixels_S(2), b = M.ScalePixels_S(2.5f);
        // The inset from each long side is normally 41% of the thickness: t = 20 gives 8.2 and a
        // pill 3.6 thick. For a thinner knob the second term keeps 2.5 pixels: t = 10 gives
        // min(4.1, 3.75) and a pill 2.5 thick. Both at scale 1.
        const float d = a > 0.41f * t ? a : std::min(0.41f * t, (t - b) * 0.5f);
        if (Vertical)
            D.R = {d, 0, D.R.Right - d, D.R.Bottom};
        else
            D.R = {0, d, D.R.Right, D.R.Bottom - d};
        D.Corners.SetStyle(Vertical ? BC_Drop_V : BC_Drop_H);
    }
    // The path has to be in the bitmap's Agg2D before drawPath; it is filled only, without an
    // outline.
    CreateFramePath(D, *DIB);
    DIB->Agg2D().fillColor(OpaqueFromTColor(S.KnobColor(float(GetFXStep()))));
    DIB->Agg2D().drawPath(TAgg2D::FillOnly);
}

void TQuickScrollerHandle::PaintGrip()
{
    TQuickScroller& S = Scroller();
    const bool Vertical = S.Orientation() == trVertical;
    const int32_t W = Width(), H = Height();
    const int32_t dn = Down() ? 1 : 0;
    if (Style() == FS_RuvFlat2) {
        // Lines every three pixels across the knob, through the canvas's device context.
        HDC DC = Canvas() ? Canvas()->Handle : nullptr;
        if (!DC)
            return;
        const int32_t Length = Vertical ? H : W;
        // A pressed knob shifts its lines by one pixel. With Length 20 they are at 4, 7, 10 and
        // 13, or at 5, 8, 11 and 14 when pressed.
        for (int32_t o = dn + 4; o < Length - 4; o += 3)
            FastFillRectColor(DC, Vertical ? TRect{dn + 3, o, W + dn - 4, o + 1} : TRect{o, dn + 2, o + 1, H + dn - 3},
                              S.FBevelCol.TLColor);
        // A second line in the other bevel colour follows each first one, which makes the grip
        // look raised; a pressed knob goes without it.
        if (!dn)
            for (int32_t o = 4; o < Length - 4; o += 3)
                FastFillRectColor(DC, Vertical ? TRect{3, o + 1, W - 3, o + 2} : TRect{o + 1, 3, o + 2, H - 2},
                                  S.FBevelCol.BRColor);
        return;
    }
    // The shape drawn by PaintShape carries no bars.
    if (Style() == FS_VectorTransparent)
        return;
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    // Two bars that fade in with the hover.
    const TDispMetrics& M = MetricsOf(*this);
    // FS_SoberLight goes from 60 to 125 when pressed, the other styles from 55 to -80, so their
    // bars turn from lighter than the face to darker.
    const int32_t k = Style() == FS_SoberLight ? 60 + 65 * dn : 55 - 135 * dn;
    const uint32_t Bar = OpaqueFromTColor(ShadeColor(Color(), k));
    const int32_t h = M.HalfPixelSizeRI;
    const TRect R{h, h, W - h, H - h};
    const int32_t Len = Vertical ? R.Bottom - R.Top : R.Right - R.Left;
    const int32_t Thick = Vertical ? R.Right - R.Left : R.Bottom - R.Top;
    // The bars keep a third of the thickness free on both sides, so a knob 18 thick gets bars 6
    // long.
    const int32_t m = std::max(int32_t(Round(Thick / 3.0)), M.ScalePixels(3));
    const int32_t w = M.ScalePixels(2);
    // With nbCanSelect the bars mark the two ends of the knob. Otherwise they sit as a pair around
    // its middle: Len 40, w 2 and PixelSizeRI 1 give p = 17, so bars at 17 to 19 and 21 to 23.
    const int32_t p = (S.FOptions & nbCanSelect) ? M.ScalePixels(3) : Len / 2 - w - M.PixelSizeRI;
    // Short knobs lose their grip gradually. At scale 1 a length of 18 or more shows it fully, 16
    // at half strength, and from 14 down Alpha is zero or negative and nothing is drawn.
    const double Fade = std::min(double(Len - M.ScalePixels(14)) / M.ScalePixels(4), 1.0);
    const int32_t Alpha = int32_t(Round(GetFXStep() * Fade * 256));
    if (Alpha <= 0)
        return;
    const int32_t Start = Vertical ? R.Top : R.Left, End = Vertical ? R.Bottom : R.Right;
    for (const int32_t From : {Start + p, End - p - w}) {
        const TRectA<float> B =
            Vertical ? TRectA<float>{float(R.Left + m), float(From), float(R.Right - m), float(From + w)}
                     : TRectA<float>{float(From), float(R.Top + m), float(From + w), float(R.Bottom - m)};
        DIB->FillRect_A(B, Bar, Alpha, 0);
    }
}

// The arrows.

void TQuickScrollerBtn::Paint()
{
    TQuickScroller& S = Scroller();
    if (S.OnPaintKnob && (S.FOptions & nbPaint_Arrows)) {
        S.OnPaintKnob(S, *Canvas(), GetClientRect(), int32_t(Tag), FState == TButtonState::bsDown ? 1 : 0);
        return;
    }
    // The button's face comes first, as the arrow is laid over it.
    TQuickBtn::Paint();
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    const TDispMetrics& M = MetricsOf(*this);
    const int32_t W = Width(), H = Height();
    const float fx = float(GetFXStep());
    const float cx = float(W - 1) / 2, cy = float(H - 1) / 2;
    float x, y;
    // Slightly toward the outer end, and outward by up to a pixel with the hover.
    if (Tag <= 1) {
        // With W = 41, cx is 20 and Off 19, so Tag 0 puts the arrow at 19 and Tag 1 at 40 - 19 =
        // 21. At full hover and a PixelSizeR of 1 they move apart to 18 and 22.
        const float Off = float(Round(cx * 0.95f)) - fx * M.PixelSizeR;
        x = Tag == 1 ? float(W - 1) - Off : Off;
        y = cy;
    } else {
        const float Off = float(Round(cy * 0.95f)) - fx * M.PixelSizeR;
        y = Tag == 3 ? float(H - 1) - Off : Off;
        x = cx;
    }
    // Keeps the arrow in step with a face that moves when pressed.
    const TPoint Press = GetPressOffset();
    x += float(Press.X);
    y += float(Press.Y);
    const float Size = std::max(float(std::min(W, H)) / 3, float(M.ScalePixels(6)));
    float Line = 0;
    uint32_t Flags = 0;
    // FS_RuvFlat2 keeps a line width and flags of 0. The other styles get a line that grows with
    // the arrow and with the hover.
    if (S.BtnStyle() != FS_RuvFlat2) {
        Flags = 1;
        Line = std::max(0.15f * Size, 1.1f);
        // Where the button does not show the press itself, the thicker line does.
        if (Down() && !(Options() & tbShowPressed))
            Line *= 1.25f;
        Line *= 1 + 0.25f * fx;
    }
    constexpr float Pi = std::numbers::pi_v<float>;
    // The direction follows the Tag: 0 left, 1 right, 2 up, 3 down.
    const float Angle = Tag == 0 ? Pi : Tag == 1 ? 0 : Tag == 2 ? Pi / 2 : 3 * Pi / 2;
    if (M.PixelSizeRI > 1 && Style() == FS_Sober) {
        // A white copy one pixel lower, drawn first so that the arrow covers most of it. Its alpha
        // falls from 64 to 0 as the hover comes in.
        const uint32_t Shadow = uint32_t(64 - Round(64 * fx)) << 24 | 0x00FFFFFF;
        DrawArrowShape(*DIB, x, y + 1, Size, 1.0f, Line, Angle, Shadow, Flags);
    }
    DrawArrowShape(*DIB, x, y, Size, 1.0f, Line, Angle, OpaqueFromTColor(S.KnobColor(fx)), Flags);
}
