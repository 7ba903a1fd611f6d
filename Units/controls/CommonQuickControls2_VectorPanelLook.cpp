// The vector panel's look: its effective colours, border width, caption strip, painting, and
// the collapse and focus-glow animations on the shared clock.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/DIBmp_AGG.h"
#include "Units/gui/PaintLists.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/VectorForm.h"
#include "Units/gui/VectorFrames.h"
#include "platform/vcl/FormBase.h"

namespace {

constexpr uint32_t CaptionTextFormat = 0x8018;
constexpr int32_t CaptionTextAlpha = 272;
// The decay only approaches its goal, so the step snaps to the end once it is this close. For a
// travel below 4096 pixels the remaining jump is less than one pixel.
constexpr float CollapseEndClose = 1.0f / 4096;
// The glow's alpha is the step times 256, so the final snap changes it by about one level.
constexpr float FocusEndClose = 1.0f / 256;

TRect GrownBy(const TRect& R, int32_t d) { return {R.Left - d, R.Top - d, R.Right + d, R.Bottom + d}; }

uint32_t OpaqueAlphaOf(uint32_t C) { return C | 0xFF000000u; }

} // namespace

int32_t TCustomVectorPanel::HalfPixel() const
{
    const TDispMetrics* M = GetDispMetrics(*this);
    return M ? M->HalfPixelSizeRI : 1;
}

// The table counts in half pixels, hence the factor.
int32_t TCustomVectorPanel::GetDefBorderSize() const { return BorderStyleWidths[FBorderStyle] * HalfPixel(); }

void TCustomVectorPanel::UpdateBorderSize()
{
    int32_t w = GetDefBorderSize();
    // The focus style reserves room for the glow even while unfocused, so the border size need not
    // change with the focus.
    if (FStyle == psSoberFocus) {
        const TDispMetrics* M = GetDispMetrics(*this);
        w = std::max(w, (M ? M->ScalePixels(2) : 2) + HalfPixel());
    }
    if (w == BorderSize)
        return;
    // Invalidated before and after the change because GetRect_Outside depends on BorderSize: first
    // the old outer area, then the new one. The early return above spares both when the width
    // stays the same.
    Invalidate();
    BorderSize = w;
    InvalidatePaintList(*this);
    Invalidate();
}

void TCustomVectorPanel::SetBorderStyle(TQuickBorderStyle Value)
{
    FBorderStyle = Value;
    UpdateBorderSize();
}

void TCustomVectorPanel::SetStyle(TVectorPanelStyle Value)
{
    FStyle = Value;
    const TQuickControlStyle S = QuickControlStyle();
    SetQuickControlStyle(Value == psNoPaint ? S | csNoPaint : S & ~TQuickControlStyle(csNoPaint));
    UpdateBorderSize();
}

void TCustomVectorPanel::SetAlpha(int32_t Value)
{
    if (Value == FAlpha)
        return;
    // Only crossing 256 changes whether the panel is transparent and makes the paint list stale.
    // Going from 100 to 200 just recolours and repaints.
    if ((FAlpha == 256) != (Value == 256)) {
        SetTransparent(Value < 256 && !(FScrollOptions & sbParentAlphaAlt));
        InvalidatePaintList(*this);
    }
    FAlpha = Value;
    UpdateColors();
    Invalidate();
}

void TCustomVectorPanel::SetGradColor(TColor Value)
{
    FGradColor = Value;
    UpdateColors();
    // UpdateColors repaints only when the main back colour changes, which a new gradient colour
    // alone does not cause.
    Invalidate();
}

void TCustomVectorPanel::SetTextLeft(int32_t Value)
{
    FTextLeft = Value;
    UpdateCaptionRect();
}

void TCustomVectorPanel::SetCaptionHeight(int32_t Value)
{
    FCaptionHeight = Value;
    UpdateCaptionRect();
}

void TCustomVectorPanel::SetCaptionDarken(int32_t Value)
{
    FCaptionDarken = Value;
    UpdateColors();
    Invalidate();
}

void TCustomVectorPanel::SetBorderDarken(int32_t Value)
{
    FBorderDarken = Value;
    // BorderColor reads this value at every paint, so no stored colour needs updating.
    Invalidate();
}

void TCustomVectorPanel::GetBackColors(TColor& C1, TColor& C2) const
{
    C1 = FBackColor;
    C2 = FBackGradColor;
}

void TCustomVectorPanel::AnimateShowDisabled()
{
    TExtraQuickCustomControl::AnimateShowDisabled();
    // The fade to the disabled look is mixed into the stored colours, so they must be worked out
    // again as its step moves.
    UpdateColors();
}

// Derives the back, gradient and caption colours from the panel's own colours, the colour behind
// it, the disabled step and the parent's alpha. Call it after changing any of these. It notifies
// the children and repaints only if the back colour came out different, so setters of the other
// inputs invalidate on their own.
void TCustomVectorPanel::UpdateColors()
{
    const TColor Old = FBackColor;
    uint32_t P;
    int32_t W = 256;
    if (auto* Form = dynamic_cast<TVectorForm*>(GetPaintHost(static_cast<TWinControl&>(*this), nullptr)))
        Form->GetBorderColor(P, W);
    else
        P = uint32_t(GetParentBackColor(*this));
    uint32_t Back = uint32_t(Color()), Grad = uint32_t(FGradColor);
    const float s = ShowDisabledStep();
    if (s != 0) {
        // The step is squared, so the fade starts gently: a step of 0.5 gives 64 of 256.
        const int32_t t = int32_t(Round(double(s) * s * 256));
        Back = MixColors(P, Back, t);
        Grad = MixColors(P, Grad, t);
    }
    // Kept for the children before the alpha byte is filled in and scaled, so they receive the
    // plain mixed colour.
    const uint32_t M = Back;
    Back = OpaqueAlphaOf(Back);
    Grad = OpaqueAlphaOf(Grad);
    const bool CaptionFromParent = FScrollOptions & sbCaptionParentCol;
    uint32_t Caption = CaptionFromParent ? OpaqueAlphaOf(P) : ShadeColor(Back, FCaptionDarken);
    if ((FScrollOptions & (sbParentAlpha | sbParentAlphaAlt)) && W < 256) {
        // sbParentAlpha takes the parent's alpha as it is. The alternative fills part of the gap
        // up to 256: with W 128, FAlpha 128 and no disabled fade, 128 + 64 = 192. Full disabling
        // brings it back to W.
        const int32_t a = (FScrollOptions & sbParentAlpha)
                              ? W
                              : W + int32_t(Round((256 - W) * FAlpha * (1.0 / 256) * (1 - s)));
        Back = ScaleColorAlpha(Back, a);
        Grad = ScaleColorAlpha(Grad, a);
        if (CaptionFromParent)
            Caption = ScaleColorAlpha(Caption, W);
    }
    FBackColor = TColor(Back);
    FBackGradColor = TColor(Grad);
    FCaptionColor = TColor(Caption);
    if (FBackColor == Old)
        return;
    for (int32_t i = 0; i < ControlCount(); ++i)
        Controls(i)->Perform(CM_PARENTCOLORCHANGED, 1, LPARAM(M));
    Invalidate();
}

// Measures the caption strip, which is empty only when there is no set height, no text and no
// collapse arrow. Since it reads CollapseFX_Step, ApplyCollapseStep calls it on each step.
void TCustomVectorPanel::UpdateCaptionRect()
{
    const TRect Old = FCaptionR;
    if (FCaptionHeight < 1 && Caption().empty() && !(FScrollOptions & sbCollapsible)) {
        FCaptionR = {0, 0, 0, 0};
    } else {
        const int32_t hp = HalfPixel();
        TQuickFont& Font = QuickFont();
        int32_t T = 0, TH = 0;
        Font.GetTextMinWH(Caption(), T, TH, CaptionTextFormat);
        // The strip reaches a half pixel beyond the panel at the top and left. A set height of 20
        // with a half pixel of 1 gives H 22, running from -1 to 21.
        const int32_t H = (FCaptionHeight >= 1 ? FCaptionHeight : Font.GetNiceHeight(1.3)) + 2 * hp;
        int32_t W;
        if (FScrollOptions & sbFullCaption) {
            W = Width() + 2 * hp;
        } else {
            // The extra 0.65 of the height leaves room for the curved right end.
            W = T + FTextLeft + int32_t(Round(H * 0.65));
            // While collapsing, the strip grows towards the full width and reaches it at step 1 /
            // 1.4, about 0.71, well before the height has settled.
            if (CollapseFX_Step > 0)
                W += int32_t(Round((Width() + 2 * hp - W) * std::min(1.4 * CollapseFX_Step, 1.0)));
        }
        FCaptionR = {-hp, -hp, W - hp, H - hp};
    }
    if (FCaptionR == Old && !(CollapseFX_Step > 0))
        return;
    if (FCaptionR.Top != Old.Top)
        InvalidatePaintList(*this);
    // Aligned children have to begin below the strip, so the top padding follows its bottom edge.
    if (FCaptionR.Bottom != Old.Bottom && (FScrollOptions & sbAutoPadding))
        Padding().SetTop(FCaptionR.Bottom);
    Invalidate();
}

void TCustomVectorPanel::GetRect_Outside(TRect& R) { R = GrownBy(GetControlRect(*this), BorderSize); }

void TCustomVectorPanel::GetRect_Opacity(TRect& R)
{
    if ((ControlStyle & csOpaque) && FPaintAlpha >= 256 && Width() > 0 && Height() > 0 && FBorderStyle != bsNone)
        R = GrownBy(GetControlRect(*this), HalfPixel());
    else
        TExtraQuickCustomControl::GetRect_Opacity(R);
}

// Gives the border colour for focus step g, with the roles of the two colours swapped for
// bsOpaqueSingle. In the other styles, with FBorderDarken 60, the amounts run from 60 and 50 at g
// 0 to 20 and -50 at g 1; the second passes zero halfway.
uint32_t TCustomVectorPanel::BorderColor(float g)
{
    const uint32_t Q = uint32_t(GetParentBackColor(*this));
    const double e = 1 - 2 * g / 3.0;
    if (FBorderStyle == bsOpaqueSingle)
        return DarkenColorToLuma(Q, uint32_t(FBackColor), int32_t(Round(e * 50)),
                                 int32_t(Round(FBorderDarken * (1 - 2.0 * g))));
    return DarkenColorToLuma(uint32_t(FBackColor), Q, int32_t(Round(FBorderDarken * e)),
                             int32_t(Round((1 - 2.0 * g) * 50)));
}

void TCustomVectorPanel::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB || Width() <= 0 || Height() <= 0)
        return;
    const TRect Panel = GetControlRect(*this);
    // Under sbParentAlphaAlt, UpdateColors works FAlpha into the colours when the parent is
    // translucent, so filling with FAlpha here would apply it twice.
    const int32_t A = (FScrollOptions & sbParentAlphaAlt) ? 256 : FAlpha;
    if (A > 0) {
        if (FGradColor == TColor(clNone))
            DIB->FillRect(Panel, SwapRB(uint32_t(FBackColor)), A);
        else
            DIB->FillRectVGrad(Panel, SwapRB(uint32_t(FBackColor)), SwapRB(uint32_t(FBackGradColor)), A, 0);
    }
    // A repaint wholly inside the area below the caption cannot touch the border or the strip, so
    // the fill is enough. PaintBorder draws outside the bounds, which makes this test sufficient.
    if ((FStyle != psSober && FStyle != psSoberFocus) || DIB->ClipRInRect({0, FCaptionR.Bottom, Width(), Height()}))
        return;
    const float g = FStyle == psSoberFocus ? FX_Step : 0;
    const uint32_t C = FBorderStyle != bsNone ? BorderColor(g) : 0;
    PaintBorder(*DIB, C, g);
    if (FCaptionR.Bottom > FCaptionR.Top)
        PaintCaption(*DIB, C);
}

void TCustomVectorPanel::PaintBorder(TDIB& DIB, uint32_t C, float g)
{
    const int32_t hp = HalfPixel();
    TRect R = GrownBy(GetControlRect(*this), hp);
    if (FBorderStyle != bsNone) {
        const uint32_t Pixel = OpaqueFromTColor(C);
        // Styles at least two half pixels wide get a faint ring around the line.
        if (BorderStyleWidths[FBorderStyle] >= 2)
            DIB.DrawRoundedRect_A(GrownBy(R, hp), 2 * hp, hp, Pixel, 64, true, true, true, true);
        DIB.DrawRect(R, Pixel, 256, hp);
    }
    const int32_t a = int32_t(Round(g * 256.0));
    if (a <= 0)
        return;
    const TDispMetrics* M = GetDispMetrics(*this);
    // The glow fills what BorderSize leaves beyond the inner line. With a half pixel of 1 and
    // BorderSize 3, d is 2 and the ring ends 3 outside the bounds, exactly at GetRect_Outside.
    const int32_t d = BorderSize - hp;
    DIB.DrawRoundedRect_A(GrownBy(R, d), d + (M ? M->PixelSizeRI : 1), d, OpaqueFromTColor(uint32_t(FAltColor)), a,
                          true, true, true, true);
}

void TCustomVectorPanel::PaintCaption(TDIB& DIB, uint32_t C)
{
    const TDispMetrics* M = GetDispMetrics(*this);
    const double hr = M ? M->HalfPixelSizeR : 1;
    const double s = CollapseFX_Step;
    if (DIB.RectInClipR(FCaptionR)) {
        TRectA<double> R{FCaptionR.Left + hr, FCaptionR.Top + hr, FCaptionR.Right - hr, FCaptionR.Bottom - hr};
        if (FBorderStyle != bsNone) {
            TAgg2D& Agg = DIB.Agg2D();
            // Without sbSolidBorder the top left corner is pulled outwards, so the top and left
            // lines slant out of the clip and vanish towards that corner.
            const double l = (FScrollOptions & sbSolidBorder) ? 0 : 5 * hr;
            Agg.resetPath();
            Agg.moveTo(R.Left - l, R.Top - l);
            Agg.lineTo(R.Right, R.Top);
            if (FScrollOptions & sbFullCaption) {
                Agg.lineTo(R.Right, R.Bottom);
            } else {
                // Flattens the curved end in step with the widening in UpdateCaptionRect: at t 0
                // both h and m are zero and the end is a straight vertical edge, just as the strip
                // reaches full width.
                const double t = s > 0 ? 1 - std::min(1.4 * s, 1.0) : 1;
                const double h = (R.Bottom - R.Top) * t, m = (R.Bottom - R.Top) / 2 * t, o = 0.25;
                Agg.lineTo(R.Right - m * (1 - o), R.Top + h * (1 - o));
                Agg.cubicCurveTo(R.Right - m, R.Bottom, R.Right - m, R.Bottom, R.Right - m - h * o, R.Bottom);
            }
            Agg.lineTo(R.Left, R.Bottom);
            Agg.closePolygon();
            Agg.fillColor(SwapRB(uint32_t(FCaptionColor)));
            Agg.lineColor(OpaqueFromTColor(C));
            TRect Clip;
            DIB.SaveClipR(Clip);
            // The clip applies to the stroke only; it is restored before the fill.
            DIB.MergeClipR(FCaptionR, 1);
            Agg.lineJoin(TAgg2D::JoinRound);
            Agg.lineWidthEx(hr, hr + 0.70710678118);
            Agg.drawPath(TAgg2D::StrokeOnly);
            Agg.lineJoin(TAgg2D::JoinBevel);
            DIB.RestoreClipR(Clip, 1);
            const bool Translucent = (uint32_t(FCaptionColor) >> 24) < 0xFF;
            // A translucent caption replaces the pixels beneath so that its own alpha survives
            // instead of blending with the panel's fill. The usual mode is put back afterwards for
            // later drawing.
            Agg.blendMode(Translucent ? TAgg2D::BlendCopy : TAgg2D::BlendAlpha);
            Agg.drawPath(TAgg2D::FillOnly);
            if (Translucent)
                Agg.blendMode(TAgg2D::BlendAlpha);
        }
        R.Left += FTextLeft;
        std::u16string Text = Caption();
        // Up to three dots appear as the panel closes, for example two at step 0.5. They go into a
        // local copy, so neither the caption nor its measured width changes.
        if (s > 0 && !Text.empty())
            Text.append(size_t(Round(s * 3)), u'.');
        TQuickFont& Font = QuickFont();
        DIB.DrawText(Font, Text, R, CaptionTextFormat, Font.GetDrawColor(), CaptionTextAlpha);
    }
    if (!(FScrollOptions & sbCollapsible))
        return;
    const int32_t c = (FCaptionR.Top + FCaptionR.Bottom) / 2;
    // The arrow grows from alpha 80 to 255 while it turns by half a circle, from 90 to 270
    // degrees.
    const uint32_t ArrowAlpha = uint32_t(80 + Round(s * 175));
    DrawArrowShape(DIB, float(Width() - c), float(c), float(c * 0.9), 1.0f, float(hr * (s / 3 + 4.0 / 3)),
                   float((s + 0.5) * std::numbers::pi), (QuickFont().GetDrawColor() & 0xFFFFFFu) | ArrowAlpha << 24,
                   1);
}

// Collapse.

TObjProc TCustomVectorPanel::CollapseProc()
{
    return {[](void* Self) { static_cast<TCustomVectorPanel*>(Self)->CollapseAnimStep(); }, this};
}

TObjProc TCustomVectorPanel::FocusProc()
{
    return {[](void* Self) { static_cast<TCustomVectorPanel*>(Self)->FocusAnimStep(); }, this};
}

// Keeps the focus from staying on a child that the collapse is about to cover.
void TCustomVectorPanel::GiveFocusAway()
{
    TCustomFormBase* Form = GetParentForm(this);
    if (Form && ContainsControl(Form->ActiveControl()))
        Form->SetActiveControl(nullptr);
}

// The flag changes at once and the height follows through CollapseFX_Step, either on the clock or
// in one jump. While loading, only the flag and the focus are dealt with.
void TCustomVectorPanel::SetCollapsed(bool Value)
{
    if (Value == FCollapsed)
        return;
    FCollapsed = Value;
    if (Value) {
        GiveFocusAway();
    } else if (TWinControl* First = FindNextControl(nullptr, true, true, false); First && First->CanFocus()) {
        First->SetFocus();
    }
    if (Loading())
        return;
    // The height is recorded only from the fully open state. Reversing midway would otherwise
    // store a partial height as the one to return to.
    if (CollapseFX_Step == 0)
        FCollapsedHeight = Height();
    // Without a clock no tick would come: the end state at once, as for a hidden panel.
    if (IsOffScreen(*this) || FancyAnimationsLevel <= 1 || !ConnectSharedAnimTimer(CollapseProc(), true))
        JumpCollapseStep(Value ? 1 : 0);
}

void TCustomVectorPanel::JumpCollapseStep(float Step)
{
    // Disconnected first, so that no later tick moves the step away from the end state.
    DisconnectSharedAnimTimer(CollapseProc());
    const float Previous = CollapseFX_Step;
    CollapseFX_Step = Step;
    ApplyCollapseStep(Previous);
}

// Each tick shrinks the remaining distance by the decay factor: with a factor of 0.5 a collapse
// goes 0, 0.5, 0.75. The direction is read from FCollapsed every time, so a reversal continues
// from the current step.
void TCustomVectorPanel::CollapseAnimStep()
{
    const float Previous = CollapseFX_Step;
    bool Ended;
    if (FCollapsed) {
        CollapseFX_Step = float((CollapseFX_Step - 1) * SharedAnimDecayFactor(300) + 1);
        Ended = CollapseFX_Step >= 1 - CollapseEndClose;
        if (Ended)
            CollapseFX_Step = 1;
    } else {
        CollapseFX_Step = float(CollapseFX_Step * SharedAnimDecayFactor(200));
        Ended = CollapseFX_Step <= CollapseEndClose;
        if (Ended)
            CollapseFX_Step = 0;
    }
    ApplyCollapseStep(Previous);
    if (Ended)
        DisconnectSharedAnimTimer(CollapseProc());
}

// Turns the current step into height, padding and child offsets. Previous must be the step last
// applied, because the children move only by the difference.
void TCustomVectorPanel::ApplyCollapseStep(float Previous)
{
    const float s = CollapseFX_Step;
    const int32_t hp = HalfPixel();
    // The scroll bars are children too, but must not count as content for the automatic height.
    int32_t Children = ControlCount();
    for (TNumBar* S : {HScroller(), VScroller()})
        Children -= S ? 1 : 0;
    if (AutoSize && Align() != alClient && Children > 0)
        FCollapsedHeight = GetChildrenBounds(0).Bottom;
    // Alignment is held until the height, padding and offsets agree, so children are not laid out
    // from a half-updated state.
    DisableAlign();
    // At step 1 just the strip remains. With height 200, caption bottom 21 and a half pixel of 1,
    // the travel is 180: step 0.5 gives height 110, step 1 gives 20.
    const int32_t k = int32_t(Round((FCollapsedHeight - FCaptionR.Bottom + hp) * double(s)));
    const int32_t H = FCollapsedHeight - k;
    UpdateCaptionRect();
    const int32_t Strip = FCaptionR.Bottom - hp;
    const bool MoveChildren = !(FScrollOptions & sbCollapseNoMoveChildren);
    const int32_t b = MoveChildren ? int32_t(Round(s * double(Strip))) : 0;
    if (FScrollOptions & sbAutoPadding)
        Padding().SetBottom(H - FCollapsedHeight - b);
    if (H != Height())
        SetHeight(H);
    // Both offsets are rounded from their full value before subtracting, so rounding errors do not
    // build up while the strip's height stays the same. With a strip of 20, going from 0.25 to 0.5
    // moves the children 10 - 5 = 5.
    if (MoveChildren)
        ScrollChildControls(*this, 0, b - int32_t(Round(Previous * double(Strip))),
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EnableAlign();
}

bool TCustomVectorPanel::IsFullyExpanded() const
{
    // A recorded height of 0 means no collapse has been applied yet. Otherwise the height must be
    // back at the recorded value, so a panel still opening does not count.
    return !FCollapsed && !(FCollapsedHeight != 0 && Height() != FCollapsedHeight);
}

int32_t TCustomVectorPanel::TrueHeight() const
{
    // Collapsed, the strip is added because the children end up shifted by that much unless
    // sbCollapseNoMoveChildren is set: 200 + 21 - 1 = 220.
    return FCollapsed ? FCollapsedHeight + FCaptionR.Bottom - HalfPixel() : Height();
}

// The focus glow.

void TCustomVectorPanel::FocusAnimStep()
{
    const double f = SharedAnimDecayFactor(300);
    bool Ended;
    // Reading the focus on every tick lets a glow that is still rising turn back from where it
    // stands.
    if (Focused()) {
        FX_Step = float((FX_Step - 1) * f + 1);
        Ended = FX_Step >= 1 - FocusEndClose;
        if (Ended)
            FX_Step = 1;
    } else {
        FX_Step = float(FX_Step * f);
        Ended = FX_Step <= FocusEndClose;
        if (Ended)
            FX_Step = 0;
    }
    Invalidate();
    if (Ended)
        DisconnectSharedAnimTimer(FocusProc());
}
