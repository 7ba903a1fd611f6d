/*
 * Turns the whole window into client area and draws the frame itself, with animated sizing,
 * activation and show effects. Border changes go through SetWindowBorder and SetHasWindowBorder,
 * which move the children, the caption margins and the padding together. The effects share one
 * timer connection: starters set a target or reset a step, AnimStep advances the steps and
 * repaints, and the connection is dropped once every step has arrived. Paint hands the current
 * steps and colours to the frame painter.
 */
#include "Units/gui/VectorForm.h"

#include <algorithm>
#include <array>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickDispMetrics.h"

namespace {

// (base, drop) of the frame's alpha by HasGlass: the inactive frame is more transparent on glass.
constexpr std::array<std::array<int32_t, 2>, 4> FrameAlphas{{{256, 0}, {250, 8}, {256, 0}, {234, 20}}};

// Effect times in ms: reaching 1, reaching 0.
constexpr int32_t SizingOnMs = 200, SizingOffMs = 300;
constexpr int32_t ActiveOnMs = 300, ActiveOffMs = 600;
// The show sweep is linear, unlike the other effects: a 9 ms tick adds 0.01 to FX_ShowStep.
constexpr float ShowSweepMs = 900;

// One tick of V towards 1 (ToOne) or 0, with the tick's share K of the distance left; values
// within 2^-12 of the target snap to it. False while V still moves.
bool Approach(float& V, bool ToOne, double K)
{
    // With K = 0.9, a V of 0.5 goes to 0.55 towards 1 and to 0.45 towards 0. The distance only
    // shrinks by a share, so without the snap the effect would take far longer to report its end
    // and release the timer.
    if (ToOne) {
        const double Next = (double(V) - 1) * K + 1;
        V = Next >= 0.999755859375 ? 1.0f : float(Next);
        return V == 1.0f;
    }
    const double Next = double(V) * K;
    V = Next <= 0.000244140625 ? 0.0f : float(Next);
    return V == 0.0f;
}

uint32_t OpaquePixel(uint32_t TColorValue) { return SwapRB(TColorValue) | 0xFF000000u; }

} // namespace

TVectorForm::TVectorForm(TComponent* AOwner) : TUnpaintedWPForm(AOwner)
{
    SetQuickControlStyle(QuickControlStyle() | csFragmented);
    PixelsPerInch = 96;
    // The caption bar takes the gestures.
    Touch.ParentTabletOptions = false;
    Touch.InteractiveGestures = 0;
    Touch.InteractiveGestureOptions = 0;
    UpdateFrameColors();
}

// The timer holds a plain pointer to the form, so it must be disconnected here. Marking the form
// first makes StartFX, StartSizingFX and StartShowEffect refuse to connect it again.
TVectorForm::~TVectorForm()
{
    MarkDestroying();
    DisconnectSharedAnimTimer_ByObj(this);
}

void TVectorForm::CreateParams(TCreateParams& Params)
{
    TUnpaintedWPForm::CreateParams(Params);
    Params.WinClassName = "TVectorForm";
    Params.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
    // The form sets its cursors itself.
    Params.ClassCursor = 0;
}

void TVectorForm::CreateWindowHandle(const TCreateParams& Params)
{
    TUnpaintedWPForm::CreateWindowHandle(Params);
    HasGlass &= ~uint8_t(2);
    // The same value is set again because the layout part of SetHasWindowBorder is skipped until a
    // window handle exists.
    SetHasWindowBorder(HasWindowBorder);
}

void TVectorForm::SetBorderStyle(TVectorFormBorderStyle Value)
{
    const TDispMetrics* M = GetDispMetrics(*this);
    const TVectorFormBorders B = VectorFormBorders(Value, M->ScalePixels_S(1.0f), Options & wpNoMaximizedBorder);
    // The margins and the maximized border are stored before SetWindowBorder, which leads to
    // SetHasWindowBorder and its use of the margins.
    FCaptionMargin = B.CaptionMargin;
    WindowBorder_Maximized = B.WindowBorder_Maximized;
    SetWindowBorder(B.WindowBorder);
    if (B.Resizable)
        SetResize();
    else
        SetNoResize();
}

TRect TVectorForm::GetInnerRect() const
{
    const TRect& B = NCBorder();
    return {B.Left, B.Top, Width() - B.Right, Height() - B.Bottom};
}

// The inverse of GetInnerRect for the far corner: with a right border of 8, Right = 792 gives a
// form 800 wide. The top-left corner stays where it is.
void TVectorForm::SetInnerBottomRight(int32_t Right, int32_t Bottom)
{
    SetBounds(Left(), Top(), Right + NCBorder().Right, Bottom + NCBorder().Bottom);
}

void TVectorForm::SetHasWindowBorder(bool Value)
{
    const TPoint Old = FClientOrigin;
    TUnpaintedWPForm::SetHasWindowBorder(Value);
    if (!HandleAllocated())
        return;
    const TRect B = NCBorder();
    TNewCaption* Caption = LinkedCaption();
    const TPoint& Margin = FCaptionMargin[IsReallyMaximized() ? 1 : 0];
    // With a top border of 8 and a caption margin of 2, the origin is at Y = 10, or at 8 without a
    // caption. Children are then shifted by the difference from the old origin.
    FClientOrigin = {B.Left, B.Top + (Caption ? Margin.Y : 0)};
    const bool PaddingDiffers =
        !(TRect{Padding().Left(), Padding().Top(), Padding().Right(), Padding().Bottom()} == B);
    // Alignment is held back while children, margins and padding change, so that it doesn't run on
    // a half-updated layout. The matching EnableAlign depends on the same flag, which keeps the
    // calls paired.
    if (PaddingDiffers)
        DisableAlign();
    if (!(FClientOrigin == Old) && !FRescaling)
        ScrollChildControls(*this, FClientOrigin.X - Old.X, FClientOrigin.Y - Old.Y,
                            SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOSIZE);
    if (Caption)
        Caption->Margins().SetBounds(Margin.X, Margin.Y, Margin.X, 0);
    if (PaddingDiffers) {
        Padding().SetBounds(B.Left, B.Top, B.Right, B.Bottom);
        EnableAlign();
    }
    UpdateGlass();
}

void TVectorForm::SetWindowBorder(const TRect& R)
{
    // The area below the caption bar keeps its place and size on the screen.
    auto CaptionOffset = [this] {
        TNewCaption* Caption = LinkedCaption();
        return Caption ? Caption->Top() - NCBorder().Top : 0;
    };
    // Top and Bottom hold Y and height here, so a caption offset of 2 adds 2 to Top and takes 2
    // from Bottom. This must be measured before the new border is stored.
    TRect C; // X, Y, width, height
    GetClientBounds_Safe(C);
    int32_t Offset = CaptionOffset();
    C.Top += Offset;
    C.Bottom -= Offset;
    StoreWindowBorder(R);
    if (HandleAllocated())
        SetHasWindowBorder(HasWindowBorder);
    else
        HandleNeeded(); // which takes the border in force
    if (FRescaling)
        return;
    // The offset is read again because the new border may have moved the caption; taking it off
    // puts the area below the caption back in its old place.
    Offset = CaptionOffset();
    SetClientBounds_Safe(C.Left, C.Top - Offset, C.Right, C.Bottom + Offset);
}

void TVectorForm::ChangeScale(int32_t M, int32_t D)
{
    // Multiplying before dividing keeps precision in integers: from 96 to 120, a margin of 4
    // becomes 5, while 3 becomes 3.75 and is cut to 3.
    PixelsPerInch = M * PixelsPerInch / D;
    for (TPoint& P : FCaptionMargin)
        P = {P.X * M / D, P.Y * M / D};
    // While this is set, the border methods neither shift the children nor restore the client
    // bounds, so that work is not added to the scaling itself.
    FRescaling = true;
    TUnpaintedWPForm::ChangeScale(M, D);
    FRescaling = false;
}

void TVectorForm::UpdateLastSize()
{
    // A size in the middle of a drag is not recorded as the last one.
    if (!IsMoveResizing())
        TUnpaintedWPForm::UpdateLastSize();
}

void TVectorForm::SetMaximized(bool Value)
{
    AbortFX_Show();
    TUnpaintedWPForm::SetMaximized(Value);
}

void TVectorForm::AbortFX_Show() { FX_ShowStep = 1; }

void TVectorForm::AbortFX_Active()
{
    FX_ActiveStep = 1;
    UpdateActiveLook();
}

void TVectorForm::ForceShowActive(bool Value)
{
    // The flag comes first because the WM_NCACTIVATE handler starts the fade, whose target is
    // Active().
    SetActiveFlag(Value);
    Perform(WM_NCACTIVATE, Value ? 1 : 0, 0);
}

void TVectorForm::GetBorderColor(uint32_t& Colour, int32_t& Alpha)
{
    // d runs from -1 (inactive) to 0 (active). For the pair {234, 20} alpha goes from 214 to 234,
    // and the colour is lightened by the full ActiveLight when inactive and not at all when
    // active.
    const float d = FX_ActiveStep - 1;
    const auto& [Base, Drop] = FrameAlphas[HasGlass & 3];
    Alpha = Base + int32_t(Round(d * Drop));
    Colour = BrightenColor(ColorToRGB(Color()), -int32_t(Round(d * ActiveLight)));
}

TColor TVectorForm::GetBackColor()
{
    return TColor(BrightenColor(ColorToRGB(Color()), -int32_t(Round((FX_ActiveStep - 1) * ActiveLight))));
}

void TVectorForm::UpdateGlass()
{
    if (!HandleAllocated())
        return;
    GlassFrame.Enabled =
        !(IsReallyMaximized() || Parent() || FancyAnimationsLevel < 2 || (Options & wpNoGlass));
    if (GlassFrame.Enabled && !GlassFrame.SheetOfGlass) {
        const TRect& B = NCBorder();
        TNewCaption* Caption = LinkedCaption();
        GlassFrame.Left = B.Left;
        // The top margin reaches down to the caption's lower edge, so it covers the caption as
        // well as the border.
        GlassFrame.Top = Caption ? Caption->Top() + Caption->Height() : B.Top;
        GlassFrame.Right = B.Right;
        GlassFrame.Bottom = B.Bottom;
    }
    // No compositor here extends a frame into glass, so none is in effect and no blur goes
    // behind it.
    HasGlass = 0;
}

void TVectorForm::UpdateFrameColors()
{
    // The hue follows the form's colour, but saturation is fixed and lightness has a floor: L =
    // 0.5 gives 0.9 for sizing and 0.8 for focus, while L = 0.95 is kept in both.
    float H, S, L;
    ColorToHSL(ColorToRGB(Color()), H, S, L);
    SizingBorderCol = OpaquePixel(HSLToColor(H, 0.7f, std::max(L, 0.9f)));
    FocusBorderCol = OpaquePixel(HSLToColor(H, 0.8f, std::max(L, 0.8f)));
}

// The timer calls a plain function with a pointer. Disconnecting has to pass the same function and
// form that ConnectFX passed.
void TVectorForm::AnimTick(void* Self) { static_cast<TVectorForm*>(Self)->AnimStep(); }

void TVectorForm::ConnectFX() { ConnectSharedAnimTimer({&TVectorForm::AnimTick, this}, false); }

void TVectorForm::StartFX()
{
    if (!Destroying())
        ConnectFX();
}

void TVectorForm::StartSizingFX(bool Value)
{
    if (Destroying() || FX_Sizing == Value || FancyAnimationsLevel < 2)
        return;
    // Only the target changes here; AnimStep moves on from the current step, so a reversal halfway
    // doesn't jump.
    FX_Sizing = Value;
    ConnectFX();
}

void TVectorForm::StartShowEffect()
{
    // A step below 1 means the sweep is still running, and it is not restarted. Without a top
    // border there is no sweep.
    if (Destroying() || FX_ShowStep < 1 || NCBorder().Top <= 0)
        return;
    FX_ShowStep = 0;
    ConnectFX();
}

void TVectorForm::AnimStep()
{
    bool Done = Approach(FX_SizingStep, FX_Sizing, SharedAnimDecayFactor(FX_Sizing ? SizingOnMs : SizingOffMs));
    const float OldActive = FX_ActiveStep;
    // Without the focus animation the step jumps to its target and has no say in Done.
    if (Options & wpNoFocusAnim)
        FX_ActiveStep = Active() ? 1.0f : 0.0f;
    else
        Done &= Approach(FX_ActiveStep, Active(), SharedAnimDecayFactor(Active() ? ActiveOnMs : ActiveOffMs));
    FX_ShowStep = std::min(1.0f, FX_ShowStep + float(GetSharedAnimStep_MS()) / ShowSweepMs);
    Done &= FX_ShowStep >= 1;
    // A changed active step alters the background tint too, so the whole form is repainted;
    // otherwise the border strips are enough.
    if (FX_ActiveStep != OldActive) {
        Invalidate_Self();
        UpdateActiveLook();
    } else {
        InvalidateBorder();
    }
    if (Done)
        DisconnectSharedAnimTimer({&TVectorForm::AnimTick, this});
}

void TVectorForm::UpdateActiveLook()
{
    if (TNewCaption* Caption = LinkedCaption())
        Caption->UpdateState(FX_ActiveStep);
    // Children with ParentColor take the tinted background.
    const TColor Back = GetBackColor();
    // WParam 1 tells the child that LParam carries the colour to take.
    for (int32_t I = 0; I < ControlCount(); ++I)
        Controls(I)->Perform(CM_PARENTCOLORCHANGED, 1, LPARAM(Back));
    if (OnFocusFX)
        OnFocusFX(*this);
}

bool TVectorForm::IsResizableWithBorder() { return HasWindowBorder && IsCurrentlyResizable(); }

void TVectorForm::InvalidateBorder()
{
    if (!HandleAllocated())
        return;
    const TRect O{0, 0, Width(), Height()};
    const int32_t h = GetDispMetrics(*this)->HalfPixelSizeRI;
    const TRect& B = NCBorder();
    // Right and bottom strips widen to the border when the form can be resized, while left and top
    // stay h wide. For 800 by 600 with h = 1 and a = 8, the side strips run from Y = 1 to 592, so
    // no strip overlaps another.
    const int32_t a = IsResizableWithBorder() ? std::max({B.Right, B.Bottom, h}) : h;
    InvalidateRect_Self({O.Left, O.Top, O.Right, O.Top + h});
    InvalidateRect_Self({O.Left, O.Bottom - a, O.Right, O.Bottom});
    InvalidateRect_Self({O.Left, O.Top + h, O.Left + h, O.Bottom - a});
    InvalidateRect_Self({O.Right - a, O.Top + h, O.Right, O.Bottom - a});
}

void TVectorForm::Paint()
{
    TDIB* DIB = QuickCanvas().FDIB;
    if (!DIB)
        return;
    TVectorFormFrame F;
    F.Width = Width();
    F.Height = Height();
    F.NCBorder = NCBorder();
    F.Metrics = GetDispMetrics(*this);
    F.Style = Style;
    F.HasParent = Parent() != nullptr;
    F.NoMaximizedBorder = Options & wpNoMaximizedBorder;
    F.Resizable = IsResizableWithBorder();
    uint32_t Colour;
    GetBorderColor(Colour, F.BorderAlpha);
    F.BorderColor = OpaquePixel(Colour);
    F.SizingBorderCol = SizingBorderCol;
    F.FocusBorderCol = FocusBorderCol;
    F.SizingStep = FX_SizingStep;
    F.ShowStep = FX_ShowStep;
    F.LightZone = FX_HitWhere;
    F.DragZone = FHitWhere;
    // The frame is drawn before the inherited painting, which therefore goes on top of it.
    PaintVectorFormFrame(*DIB, F);
    TUnpaintedWPForm::Paint();
}

void TVectorForm::ShowingChanged(TMessage& Message)
{
    TUnpaintedWPForm::WndProc(Message);
    if (Showing()) {
        if (FancyAnimationsLevel > 2 && !(Options & wpNoBorderAnimOnShow) && !GetMaximized())
            StartShowEffect();
        ResetSharedAnimOverflow();
    } else {
        // Hiding stops the timer and resets the steps: the next show fades in from inactive, and 1
        // marks the sweep as finished so that it can start again.
        DisconnectSharedAnimTimer({&TVectorForm::AnimTick, this});
        FX_SizingStep = 0;
        FX_ActiveStep = 0;
        FX_ShowStep = 1;
    }
    UpdateActiveLook();
}

void TVectorForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCCALCSIZE:
        // Returning 0 with the rectangle untouched makes the client area cover the whole window,
        // so the system reserves no frame.
        Message.Result = 0;
        return;
    case WM_NCHITTEST:
        // Every point counts as client area, so the system starts no moving or sizing of its own
        // from a border.
        Message.Result = HTCLIENT;
        return;
    case WM_NCACTIVATE:
        TUnpaintedWPForm::WndProc(Message);
        // The inherited handling runs first; the fade then heads for whatever Active() returns at
        // each tick.
        StartFX();
        if (Message.WParam && Active() && Modal() && FancyAnimationsLevel > 1)
            StartShowEffect();
        return;
    case CM_COLORCHANGED:
        UpdateFrameColors();
        break;
    case CM_SHOWINGCHANGED:
        ShowingChanged(Message);
        return;
    case WM_CAPTURECHANGED:
        // Losing the mouse capture ends a move or resize in progress; the message still reaches
        // the inherited handler.
        EndMoveResize(*this);
        break;
    case WM_TABLET_QUERYSYSTEMGESTURESTATUS:
        Message.Result = QuerySystemGestureStatus(Message);
        return;
    }
    TUnpaintedWPForm::WndProc(Message);
}
