/*
 * A push button that can stay down, open a menu, fade between looks and show pictures from a glyph
 * strip. Mouse and touch input share the handlers MouseDown, MouseMove and MouseUp, which change
 * the down flag through SetChecked and raise Click themselves. InitState holds the state from
 * before a press and goes back to bsUnknown when the press ends. SetChecked and SetMouseInside
 * start effects through StartPressAnim, and the shared clock then calls AnimStep, which moves
 * FX_Step between 0 and FXFull. The strip is either the button's own or borrowed from a list or
 * another button; FreeGlyph tells them apart.
 */
#include "Units/controls/MyTransBtn.h"

#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Arith.h"
#include "Units/base/Rounding.h"
#include "Units/base/WindowTools.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/BmpLists.h"
#include "Units/gui/QuickControlCanvas.h"
#include "Units/gui/DIBRegions.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/TouchTools.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/SystemColors.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowTree.h"

TCustomQuickBtn::TCustomQuickBtn(TComponent* AOwner) : TCustomSelector(AOwner)
{
    FMax = 1;
    FDefaultValue = 0;
    UpdateDivRange();
    SetNoFlicker(true);
    // The base class must not raise clicks of its own, because the press handlers here call Click;
    // otherwise one press could count twice.
    ControlStyle &= ~(csClickEvents | csDoubleClicks);
    SetBounds(0, 0, 32, 32);
    FOptions = tbHasDownGlyph | tbAutoSize;
    FCorners.Reset();
    SetFXType(FX_None);
}

TCustomQuickBtn::~TCustomQuickBtn()
{
    // The clock must let go of the button first, or its next tick would call into a destroyed
    // object.
    if (TSharedAnimTimer* Clock = SharedAnimTimer())
        Clock->Disconnect_ByObj(this);
    FreeGlyph();
}

void TCustomQuickBtn::Loaded()
{
    TCustomSelector::Loaded();
    if (ComponentState() & csDesigning) {
        FOptions &= ~tbTrashGlyph;
        if (FStyle >= FS_VectorTransparent && FGlyph && FGlyph->GetEmpty()) {
            FGlyph->DrawMode = dmNormal;
            FGlyph->SetILCount(1);
        }
    } else {
        // Done before a vector frame drops its strip below; freeing a borrowed strip just lets go
        // of it.
        CheckLinkedBtn();
        if ((FOptions & tbDownArrow) && FX_Type == FX_None) {
            FX_Type = FX_Color;
            FX_When = FX_OnOver;
            FX_Attack = 85;
            FX_Release = 64;
            FOptions &= ~tbOnOver;
        }
        if (Canvas())
            FreeCanvasTools(*Canvas());
        if (FStyle >= FS_VectorTransparent)
            FreeGlyph();
    }
    if (OnGetText)
        SetValue(FValue);
}

// The down flag

void TCustomQuickBtn::SetChecked(bool Value)
{
    // Setting the same state again neither repaints nor restarts an effect, so MouseMove can call
    // this on every move.
    if (Value == FDown)
        return;
    FDown = Value;
    FState = Value ? TButtonState::bsDown : TButtonState::bsUp;
    if (Value && (FOptions & tbDownArrow))
        FlashArrow();
    if (FX_Type == FX_None || FX_When != FX_OnPress) {
        Invalidate();
        return;
    }
    // A release fades out from full strength even if the button was let go before the press effect
    // had finished.
    if (!Value)
        FX_Step = FXFull;
    StartPressAnim(FDown, false);
}

// With Change set, Click comes after the new state is in place, and it comes even if the state was
// already NewValue.
void TCustomQuickBtn::UpdateState(bool NewValue, bool Change)
{
    if (NewValue != FDown)
        SetChecked(NewValue);
    if (Change)
        Click();
}

void TCustomQuickBtn::SetDown_NoAnim(bool NewValue)
{
    // An effect caught halfway is left to run on towards the new state instead of jumping.
    if (FX_Step > 0 && FX_Step < FXFull) {
        SetChecked(NewValue);
        return;
    }
    const TFXType Saved = FX_Type;
    // With the effect type taken away SetChecked merely repaints. The effect's fields are then put
    // at their end value by hand, and SetFXType restores the type.
    FX_Type = FX_None;
    SetChecked(NewValue);
    FX_Pressed = NewValue;
    FX_Step = NewValue ? FXFull : 0;
    SetFXType(Saved);
}

// The press machine

bool TCustomQuickBtn::PtInClient(int32_t X, int32_t Y)
{
    return PtInRect(GetClientRect(), TPoint{X, Y});
}

void TCustomQuickBtn::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbLeft && IsTouchEventForControl(*this, Shift))
        return;
    TCustomSelector::MouseDown(Button, Shift, X, Y);
    if (!ProcessClicks)
        return;
    // The side buttons open a menu that the left button opens.
    const bool Opens = Button == FPopupButton || ((Button == TMouseButton::mbX1 || Button == TMouseButton::mbX2) &&
                                                  FPopupButton == TMouseButton::mbLeft);
    if (Opens && (PopupMenu() || FBeforePopup)) {
        // Popup_Normal leaves the menu to the context-menu mechanism.
        if (FPopupAlign != Popup_Normal)
            OpenPopup(PopupMenu(), FPopupAlign, 0);
        // A press that belongs to the menu ends here, so it neither changes the down flag nor
        // clicks.
        return;
    }
    if (Button != TMouseButton::mbLeft)
        return;
    if ((FOptions & tbFocusParent) && Parent())
        Parent()->SetFocus();
    // Remembers the state to return to if the pointer leaves the button during the press.
    if (InitState == TButtonState::bsUnknown)
        InitState = FState;
    // A button that is already down refuses the press, as in a group where one choice stays
    // selected. Clearing InitState makes the later MouseUp find no press to complete.
    if ((FOptions & tbNoRelease) && InitState != TButtonState::bsUp) {
        InitState = TButtonState::bsUnknown;
        ReleaseQuickCapture(*this);
        return;
    }
    SetChecked(InitState == TButtonState::bsUp);
    SetMouseInside(true);
    // Clicks on the press instead of the release; MouseUp leaves out its own Click for this
    // option. A button that stays down also ends the press before Click, so later moves and the
    // release no longer alter the state.
    if (FOptions & tbDirectClick) {
        if (FOptions2 & tbStayDown)
            InitState = TButtonState::bsUnknown;
        else if ((Shift & ssTouch) && FX_When == FX_OnOver)
            Flash(true);
        Click();
    }
    if (IsTouchShift(Shift))
        SetMouseInside(true);
}

void TCustomQuickBtn::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    TCustomSelector::MouseMove(Shift, X, Y);
    if ((FOptions & tbNoLostFocus) || !PressInProgress())
        return;
    const bool Inside = PtInClient(X, Y);
    // Inside, the button shows the opposite of its state before the press; outside, that state
    // itself. A button that was up is down inside and up outside; one that was down is up inside
    // and down outside.
    SetChecked((InitState == TButtonState::bsDown) != Inside);
    SetMouseInside(Inside);
}

void TCustomQuickBtn::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (Button == TMouseButton::mbLeft && IsTouchEventForControl(*this, Shift))
        return;
    // A press that tbNoRelease refused leaves nothing to complete.
    if (Button == TMouseButton::mbLeft && !(FOptions & tbDirectClick) && FMouseInside && PressInProgress()) {
        if ((Shift & ssTouch) && !(FOptions2 & tbStayDown) && FX_When == FX_OnOver)
            Flash(true);
        Click();
    }
    TCustomSelector::MouseUp(Button, Shift, X, Y);
    if (!Enabled() || (Button != TMouseButton::mbLeft && !PressInProgress()))
        return;
    // Read before InitState is cleared, since the release below applies just to a press that was
    // under way.
    const bool Pressed = PressInProgress();
    InitState = TButtonState::bsUnknown;
    if (Pressed && !(FOptions2 & tbStayDown) && !(FOptions & tbOnOver))
        SetChecked(false);
    // A lifted finger leaves no pointer behind, so the hover ends with it.
    if (Shift & ssTouch)
        SetMouseInside(false);
    ReleaseQuickCapture(*this);
}

// Hover

void TCustomQuickBtn::SetMouseInside(bool Value)
{
    bool NewValue = Value && Enabled();
    if (NewValue) {
        // Another window's capture (a menu, a drag elsewhere) keeps the hover off.
        const HWND Capture = GetCapture();
        const TWinControl* P = Parent();
        // A graphic control has no window and captures the mouse through its parent, so the
        // parent's capture is allowed. Without that exception the button would lose its hover
        // during its own press.
        if (Capture && !(P && P->HandleAllocated() && const_cast<TWinControl*>(P)->Handle() == Capture))
            NewValue = false;
    }
    if (NewValue == FMouseInside)
        return;
    FMouseInside = NewValue;
    if (FX_When == FX_OnOver)
        StartPressAnim(NewValue, false);
    if (FOptions & tbOnOver)
        Invalidate();
}

// Messages

bool TCustomQuickBtn::HandleDialogChar(const TMessage& Message)
{
    // Bit 30 of LParam is set when the key was already down, so holding the key does not click
    // repeatedly. An FAccelKey of 255 turns off the caption's hotkey too.
    if (FAccelKey == 255 || (Message.LParam & (LPARAM(1) << 30)) || GetCapture() || !Enabled())
        return false;
    const char16_t Key = char16_t(Message.WParam);
    // Folds a to z only. The caption's hotkey matches in either case, while FAccelKey has to match
    // exactly.
    auto Upper = [](char16_t C) { return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C; };
    const char16_t Hot = GetHotkey(Caption());
    if (Key != FAccelKey && !(Hot && Upper(Key) == Upper(Hot)))
        return false;
    if (FOptions2 & tbStayDown)
        UpdateState(!FDown, true);
    else
        Click();
    return true;
}

// Cases that break still pass the message on to the base class; those that return have settled it
// and set Result.
void TCustomQuickBtn::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_MOUSEENTER: SetMouseInside(true); break;
    case CM_MOUSELEAVE: SetMouseInside(false); break;
    case CM_DIALOGCHAR:
        if (HandleDialogChar(Message)) {
            Message.Result = 1;
            return;
        }
        break;
    case CM_ENABLEDCHANGED:
        // A disabled button must not stay down, and it goes up without a fade unless one is
        // already running.
        if (!Enabled())
            SetDown_NoAnim(false);
        Invalidate();
        break;
    case CM_COLORCHANGED: InitColorShade(FBevelCol, ColorToRGB(Color()), 86); break;
    case CM_TEXTCHANGED: Invalidate(); break;
    case CM_HITTEST:
        // Vector frames answer by their outline.
        if (PreciseHitTest() && FStyle >= FS_Sober) {
            Message.Result = PreciseHitTestAt(PointFromLParam(Message.LParam));
            return;
        }
        break;
    case WM_CONTEXTMENU:
        // The hover ends before a menu shows; only a Popup_Normal button leaves its menu to the
        // standard mechanism, and the parent shows none of its own.
        if (PopupMenu())
            Perform(CM_MOUSELEAVE, 0, 0);
        if (FPopupAlign == Popup_Normal) {
            TCustomSelector::WndProc(Message);
        } else if (OnContextPopup) {
            // Handled is not read afterwards: Result is 1 either way, which keeps the message from
            // going further.
            bool Handled = false;
            OnContextPopup(*this, ScreenToClient(PointFromLParam(Message.LParam)), Handled);
        }
        Message.Result = 1;
        return;
    case WM_REFUSETOUCH:
        // A button with a menu takes taps as mouse presses, which open it.
        if (PopupMenu() && FPopupButton != TMouseButton::mbRight) {
            Message.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TCustomSelector::WndProc(Message);
}

void TCustomQuickBtn::DoTouch()
{
    TCustomSelector::DoTouch();
    if (!TouchEngine || TouchEngine->NumContacts < 1)
        return;
    // Contact 0 alone drives the button, and only while it is the primary one, so further fingers
    // cannot start or end a press.
    const TTouchContact& C = TouchEngine->GetTouchContact(0);
    if (!C.IsPrimary())
        return;
    const int32_t X = int32_t(std::lround(C.x)), Y = int32_t(std::lround(C.y));
    const TShiftState Shift = TouchShiftState();
    if (C.IsDown())
        MouseDown(TMouseButton::mbLeft, Shift, X, Y);
    else if (C.IsUp())
        MouseUp(TMouseButton::mbLeft, Shift, X, Y);
    else
        MouseMove(Shift, X, Y);
}

// Effects

bool TCustomQuickBtn::CanAnimate()
{
    if (ComponentState() & (csReading | csLoading))
        return false;
    TWinControl* P = Parent();
    if (!P || !P->HandleAllocated())
        return false;
    // tbHiddenAnim waives the visibility test, but a parent with a window is still required above.
    // When the answer is false, StartPressAnim jumps to the end of the effect.
    if (!(FOptions & tbHiddenAnim) && !(Visible() && IsWindowVisible(P->Handle())))
        return false;
    return FancyAnimationsLevel > 0;
}

void TCustomQuickBtn::StartPressAnim(bool NewValue, bool AFlash)
{
    // While a flash runs, requests for the other direction are dropped, so the flash can turn
    // round by itself.
    if (FX_Type == FX_None || (FFlashing && NewValue != FX_Pressed))
        return;
    FFlashing = AFlash;
    FX_Pressed = NewValue;
    if (CanAnimate()) {
        // The immediate run only shows the start: the clock's step is still the last tick's.
        FStartRun = true;
        ConnectSharedAnimTimer(AnimProc(), true);
        FStartRun = false;
        return;
    }
    // A flash ends where it began, so without animation its direction is flipped back and nothing
    // of it shows: a flash towards pressed ends at step 0.
    if (FFlashing) {
        FX_Pressed = !FX_Pressed;
        FFlashing = false;
    }
    FX_Step = FX_Pressed ? FXFull : 0;
    Invalidate();
}

// Moves FX_Step by elapsed milliseconds times the rate: at an FX_Attack of 85, a 16 ms tick adds
// 1360. At either end a blink turns round, for as long as the button is down or hovered. A flash
// turns only once, because FFlashing is cleared at the first turn.
void TCustomQuickBtn::AnimStep()
{
    bool Finished = true;
    const bool Blinks = (FX_Blink == FX_BlinkOnPress && FDown) || (FX_Blink == FX_BlinkOnOver && FMouseInside) || FFlashing;
    const int32_t Ms = FStartRun ? 0 : GetSharedAnimStep_MS();
    if (FX_Pressed) {
        FX_Step += Ms * FX_Attack;
        if (FX_Step >= FXFull) {
            FX_Step = FXFull;
            if (Blinks) {
                FX_Pressed = false;
                FFlashing = false;
                Finished = false;
            }
        } else {
            Finished = false;
        }
    } else {
        FX_Step -= Ms * FX_Release;
        if (FX_Step <= 0) {
            FX_Step = 0;
            if (Blinks) {
                FX_Pressed = true;
                FFlashing = false;
                Finished = false;
            }
        } else {
            Finished = false;
        }
    }
    // The arrow's glow shrinks by a factor and would never quite reach 0, so it is cut off at
    // 1/4096. It shares the clock connection with the press effect, which therefore stays until
    // both are done.
    if (ArrowFX_Step > 0) {
        ArrowFX_Step = float(ArrowFX_Step * (FStartRun ? 1.0 : SharedAnimDecayFactor(650)));
        if (ArrowFX_Step <= 1.0f / 4096)
            ArrowFX_Step = 0;
        else
            Finished = false;
    }
    Invalidate();
    if (Finished)
        DisconnectSharedAnimTimer(AnimProc());
}

void TCustomQuickBtn::FlashArrow()
{
    // The arrow needs animation level 2, while the press effects already run at level 1.
    if (FancyAnimationsLevel < 2)
        return;
    ArrowFX_Step = 1.0f;
    ConnectSharedAnimTimer(AnimProc(), false);
}

void TCustomQuickBtn::AbortAnim()
{
    // Goes straight to the end of the current direction. The AnimStep run then finds the effect
    // finished and disconnects the clock, unless a blink or the arrow's glow still needs it.
    FX_Step = FX_Pressed ? FXFull : 0;
    // Outside a tick: no time passes, and no clock need exist.
    FStartRun = true;
    AnimStep();
    FStartRun = false;
}

void TCustomQuickBtn::AnimateTo(bool NewValue)
{
    if (NewValue != FX_Pressed)
        StartPressAnim(NewValue, false);
}

// Properties

void TCustomQuickBtn::SetOptions(TTransBtnOptions Value)
{
    FOptions = Value;
    Invalidate();
}

void TCustomQuickBtn::SetStyle(TBtnFrameStyle Value)
{
    if (Value == FStyle)
        return;
    FStyle = Value;
    SetTransparent((FOptions & tbTransparent) || Value == FS_Transparent || Value == FS_VectorTransparent);
    // Styles from FS_VectorTransparent on get csNoDC. The comparison relies on the order of the
    // style values, as do the other tests that tell vector frames from bitmap ones.
    SetQuickControlStyle(Value < FS_VectorTransparent ? QuickControlStyle() & ~csNoDC : QuickControlStyle() | csNoDC);
    Invalidate();
}

void TCustomQuickBtn::SetSpacing(int32_t Value)
{
    FSpacing = Value;
    Invalidate();
}

void TCustomQuickBtn::SetTextAlign(TTextAlign Value)
{
    FTextAlign = Value;
    Invalidate();
}

void TCustomQuickBtn::SetFXType(TFXType Value)
{
    if (Value == FX_Type)
        return;
    FX_Type = Value;
    // A blending effect may need the strip converted to more colours, which UpdateGlyphs does.
    UpdateGlyphs();
    Invalidate();
    // A button that is already down shows the new effect in full, without fading in.
    if (FDown)
        FX_Step = FXFull;
}

void TCustomQuickBtn::SetAllCorners(TBtnCornerStyle Value)
{
    FCorners.SetStyle(Value);
    Invalidate();
}

void TCustomQuickBtn::SetBorderStyleEx(TQuickBorderStyleEx Value)
{
    FBorderStyleEx = Value;
    Invalidate();
}

void TCustomQuickBtn::SetBorderStyle(TQuickBorderStyle Value)
{
    if (Value != TQuickBorderStyle::bsUnknown)
        SetBorderStyleEx(BorderStyleToFrameCode(Value));
}

void TCustomQuickBtn::SetShowEnabled(bool Value)
{
    const TTransBtnOptions Old = FOptions;
    // The option is stored the other way round: true clears tbShowDisabled.
    FOptions = Value ? FOptions & ~tbShowDisabled : FOptions | tbShowDisabled;
    if (FOptions != Old)
        Invalidate();
}

void TCustomQuickBtn::SetILIndex(int32_t Value)
{
    if (Value == FILIndex)
        return;
    FILIndex = Value;
    Invalidate();
}

int32_t TCustomQuickBtn::GetBorderSize() const
{
    if (!(FOptions & tbBorder))
        return 0;
    int32_t Size = BorderSizeOfFlags(FBorderStyleEx);
    // Vector frames draw their border in scaled pixels: a size of 2 counts as 4 when PixelSizeRI
    // is 2. Without display metrics it stays unscaled.
    if (FStyle >= FS_VectorTransparent)
        if (const TDispMetrics* M = GetDispMetrics(*this))
            Size *= M->PixelSizeRI;
    return Size;
}

int32_t TCustomQuickBtn::GetCaptionWidth()
{
    int32_t W = 0, H = 0;
    QuickFont().GetTextMinWH(Caption(), W, H, 0);
    return W;
}

int32_t TCustomQuickBtn::GetAutoWidth()
{
    int32_t W = 2 * FSpacing + GetCaptionWidth();
    if (FOptions & tbDownArrow) {
        // The arrow is sized by the font: an x-height of 8 gives A = 5, so it adds 10 plus one
        // more spacing.
        const int32_t A = int32_t(Round((double(Round(QuickFont().GetXHeight())) + 2) * 0.5));
        W += 2 * A + FSpacing;
    }
    return W;
}

// The glyph strip

TDIBmp& TCustomQuickBtn::Glyph()
{
    // Created on first use, so callers get a strip even where none was set, and the button owns
    // it.
    if (!FGlyph)
        FGlyph = new TDIBmp;
    return *FGlyph;
}

void TCustomQuickBtn::SetGlyph(const TDIBmp& Value)
{
    Glyph().Assign(Value);
    UpdateGlyphs();
}

// Deletes the button's own strip but merely forgets a borrowed one, which is recognised by being
// FExternalGlyph. Whoever owns a borrowed strip must keep it alive while it is used here.
void TCustomQuickBtn::FreeGlyph()
{
    TDIBmp* G = FGlyph;
    FGlyph = nullptr;
    if (G != FExternalGlyph)
        delete G;
}

void TCustomQuickBtn::SetExternalGlyph(TDIBmp* Value)
{
    // Null leaves the present strip in place and just refreshes the layout.
    if (Value) {
        FreeGlyph();
        FGlyph = Value;
        FExternalGlyph = Value;
    }
    UpdateGlyphs();
}

void TCustomQuickBtn::SetBmpList(TDIBmpList* Value)
{
    FBmpList = Value;
    if (Value && Value->Glyph()) {
        MeasureGlyph(*Value->Glyph());
        // At design time only the size is taken from the list; the button's own strip is kept.
        if (!(ComponentState() & csDesigning)) {
            FreeGlyph();
            FGlyph = Value->Glyph();
            FExternalGlyph = FGlyph;
        }
    }
    UpdateGlyphs();
}

int32_t TCustomQuickBtn::NumGlyphs() const
{
    return FGlyph ? FGlyph->ILTotal() : 1;
}

void TCustomQuickBtn::SetNumGlyphs(int32_t Value)
{
    // A borrowed strip keeps its picture count, since others may be drawing from it.
    if (FGlyph && FGlyph != FExternalGlyph)
        FGlyph->SetILCount(Value);
    Invalidate();
}

void TCustomQuickBtn::MeasureGlyph(const TDIBmp& Strip)
{
    if (Strip.GetEmpty())
        return;
    const TDispMetrics* M = GetDispMetrics(*this);
    // Converts from the strip's resolution to the display's: a picture 32 wide at 96 PPI becomes
    // 48 at 144. A strip without a resolution counts as 96, and an empty one leaves the former
    // size.
    const int32_t Ppi = M ? M->PPI : 96;
    const int32_t StripPpi = Strip.PPI > 0 ? Strip.PPI : 96;
    GlyphW = Strip.ILWidth() * Ppi / StripPpi;
    GlyphH = Strip.Height() * Ppi / StripPpi;
}

void TCustomQuickBtn::UpdateGlyphs()
{
    // Offset 0 is the normal picture, and the others follow in the order down, disabled, hover,
    // skipping those the options leave out. With down and hover the offsets are 1 and 2; with
    // hover alone the down state shares offset 1.
    int32_t Next = 1;
    DownILOfs = 0;
    DisILOfs = 0;
    OnOverILOfs = 0;
    if (FOptions & tbHasDownGlyph)
        DownILOfs = Next++;
    if (FOptions & tbHasDisabledGlyph)
        DisILOfs = Next++;
    if (FOptions & tbHasOnOverGlyph) {
        OnOverILOfs = Next++;
        if (!DownILOfs)
            DownILOfs = OnOverILOfs;
    }
    if (!FGlyph)
        return;
    if (!FGlyph->GetEmpty()) {
        MeasureGlyph(*FGlyph);
        if (!(ComponentState() & csDesigning) && (FX_Type == FX_Blend || FX_Type == FX_HRasterBlend) &&
            FGlyph->BitCount() < 24)
            FGlyph->ConvertBitCount(24);
        // The size is settled before CheckTransparency, which compares the picture's place with
        // the control's bounds.
        if (FStyle == FS_Bitmap && (FOptions & tbAutoSize))
            SetBounds(Left(), Top(), GlyphW, GlyphH);
    }
    CheckTransparency();
    Invalidate();
}

void TCustomQuickBtn::GlyphFromBtn(TCustomQuickBtn& Btn)
{
    // Must come first: it runs UpdateGlyphs, which would overwrite the offsets and sizes copied
    // below. The offsets are copied only when both buttons use the same index in the list.
    SetExternalGlyph(&Btn.Glyph());
    if (Btn.FILIndex == FILIndex) {
        DownILOfs = Btn.DownILOfs;
        DisILOfs = Btn.DisILOfs;
        OnOverILOfs = Btn.OnOverILOfs;
    }
    GlyphW = Btn.GlyphW;
    GlyphH = Btn.GlyphH;
}

void TCustomQuickBtn::CheckLinkedBtn()
{
    if (!FSourceButton)
        return;
    // Follows the links to the last button: with A linked to B and B to C, A borrows C's strip.
    TCustomQuickBtn* Last = FSourceButton;
    // A chain that loops back on itself ends where it would repeat.
    for (int32_t Guard = 0; Last->FSourceButton && Last->FSourceButton != this && Guard < 1000; ++Guard)
        Last = Last->FSourceButton;
    GlyphFromBtn(*Last);
}

// FTextAlign names the text's side, so the glyph goes to the opposite one: text at the bottom puts
// it at the top. With ttaRight and a spacing of 4 the glyph starts 4 from the left; centred, a
// glyph 32 wide in a width of 100 starts at 34. It may stick out of P if it is larger.
TRect TCustomQuickBtn::GetGlyphRect(const TRect& P) const
{
    TRect G;
    switch (FTextAlign) {
    case ttaBottomRight:
    case ttaBottom:
    case ttaBottomLeft: G.Top = P.Top + FSpacing; break;
    case ttaTopLeft:
    case ttaTop:
    case ttaTopRight: G.Top = P.Bottom - GlyphH - FSpacing; break;
    default: G.Top = (P.Bottom - P.Top - GlyphH) / 2 + P.Top; break;
    }
    switch (FTextAlign) {
    case ttaLeft:
    case ttaBitmapLeft: G.Left = P.Right - GlyphW - FSpacing; break;
    case ttaRight:
    case ttaBitmapRight: G.Left = P.Left + FSpacing; break;
    default: G.Left = (P.Right - P.Left - GlyphW) / 2 + P.Left; break;
    }
    G.Right = G.Left + GlyphW;
    G.Bottom = G.Top + GlyphH;
    return G;
}

void TCustomQuickBtn::CheckTransparency()
{
    if (ComponentState() & csDesigning)
        return;
    // Goes on only for a transparent button with neither border nor pressed look. Such a button,
    // if it has no caption, can shrink to its picture and be drawn as an opaque bitmap.
    if ((FOptions & (tbShowPressed | tbBorder | tbTransparent)) != tbTransparent)
        return;
    if (!(FStyle == FS_Bitmap || FStyle == FS_Transparent || FStyle == FS_VectorTransparent) || !Caption().empty())
        return;
    const TRect R = Intersection(GetGlyphRect(GetControlRect(*this)), GetControlRect(*this));
    if (R.Right <= R.Left || R.Bottom <= R.Top)
        return;
    FOptions &= ~tbTransparent;
    FStyle = FS_Bitmap;
    SetTransparent(false);
    // The former bounds as seen from the new corner, so the clickable area stays as it was. For a
    // 100 by 40 button with its glyph at 34,4 to 66,36 this is -34,-4 to 66,36.
    const TRect Former{-R.Left, -R.Top, Width() - R.Left, Height() - R.Top};
    // Set before the bounds change, so that UpdateOutsideRect no longer replaces the hot
    // rectangle.
    FFixedHotRect = true;
    SetBoundsNoAlign(*this, Left() + R.Left, Top() + R.Top, R.Right - R.Left, R.Bottom - R.Top);
    SetHotRect(Former);
}

void TCustomQuickBtn::UpdateOutsideRect()
{
    if (!FFixedHotRect)
        TCustomSelector::UpdateOutsideRect();
}

void TCustomQuickBtn::ChangeScale(int32_t M, int32_t D)
{
    TCustomSelector::ChangeScale(M, D);
    if (M == D)
        return;
    FSpacing = int32_t(MulDiv64(FSpacing, M, D));
    const TDispMetrics* Metrics = GetDispMetrics(*this);
    const int32_t Ppi = Metrics ? Metrics->PPI : 96;
    if (FBmpList && FBmpList->Glyph()) {
        FBmpList->QuickStretch_PPI(Ppi, 0);
        // Assigning the list again borrows its strip anew and measures it at the new resolution.
        SetBmpList(FBmpList);
    } else if (FGlyph && FGlyph != FExternalGlyph && !FGlyph->GetEmpty()) {
        FGlyph->QuickStretch_PPI(Ppi, 0);
        UpdateGlyphs();
    }
}
