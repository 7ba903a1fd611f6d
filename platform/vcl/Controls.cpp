/*
 * Gives controls their geometry, inherited colour and font, message dispatch and mouse capture.
 * Many setters store a value and announce it through Perform, which runs WndProc at once; WndProc
 * turns messages into events, repaints or a call to DefaultHandler. Position and size go through
 * SetBounds, which repaints the old and new areas, records the anchor baseline and asks the parent
 * to realign. Controls without a window of their own draw on and capture through the parent's
 * window. One control at a time holds the capture, in a variable shared by the whole file.
 */
#include "platform/vcl/Controls.h"

#include <cmath>

#include "platform/vcl/Docking.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/WinControl.h"
#include "platform/win/Hooks.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"

namespace {

// Null while no control has the capture. It owns nothing, so the destructor clears it before the
// control it points at is gone.
TControl* CaptureControlNow = nullptr;

} // namespace

int32_t ScaleLength(int32_t Value, int32_t M, int32_t D)
{
    // The product is formed in double, so it cannot overflow int32_t. Halves go to the even
    // neighbour in the default rounding mode: 5 * 3 / 2 gives 8, and 3 * 3 / 2 gives 4.
    return D == 0 ? Value : int32_t(std::llrint(double(Value) * M / D));
}

TShiftState KeyboardStateToShiftState()
{
    TShiftState S = 0;
    // GetKeyState sets the high bit while a key is down, which makes the result negative.
    if (GetKeyState(VK_SHIFT) < 0)
        S |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        S |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0)
        S |= ssAlt;
    return S;
}

TShiftState MouseKeysToShiftState(WPARAM Keys, LPARAM ExtraInfo)
{
    TShiftState S = 0;
    if (Keys & MK_SHIFT)
        S |= ssShift;
    if (Keys & MK_CONTROL)
        S |= ssCtrl;
    if (Keys & MK_LBUTTON)
        S |= ssLeft;
    if (Keys & MK_RBUTTON)
        S |= ssRight;
    if (Keys & MK_MBUTTON)
        S |= ssMiddle;
    // The MK_ flags have no bit for Alt, so it is read from the keyboard state.
    if (GetKeyState(VK_MENU) < 0)
        S |= ssAlt;
    // Touch is tested first, so ssPen is left for input that passes only the wider test.
    if (IsTouchMessage(ExtraInfo))
        S |= ssTouch;
    else if (IsPenOrTouchMessage(ExtraInfo))
        S |= ssPen;
    return S;
}

void TMargins::SetBounds(int32_t ALeft, int32_t ATop, int32_t ARight, int32_t ABottom)
{
    if (ALeft == FLeft && ATop == FTop && ARight == FRight && ABottom == FBottom)
        return;
    FLeft = ALeft;
    FTop = ATop;
    FRight = ARight;
    FBottom = ABottom;
    // Called once after all four sides are stored, so a listener never sees a half-changed set and
    // aligns only once.
    if (OnChange)
        OnChange();
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    FMargins.OnChange = [this] {
        // Margins that are not in use cannot move anything, so changing them costs no realign.
        if (FAlignWithMargins)
            RequestAlign();
    };
}

TControl::~TControl()
{
    MarkDestroying();
    if (CaptureControlNow == this)
        SetCaptureControl(nullptr);
    if (FParent)
        FParent->RemoveControl(*this);
    LeaveDockSite();
}

TWinControl* TControl::ParentWindowed()
{
    // A windowed control is its own answer; any other control uses its parent, which may be null.
    if (auto* W = dynamic_cast<TWinControl*>(this))
        return W;
    return FParent;
}

void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == FParent)
        return;
    // Refused before anything moves, so that the control keeps its place.
    if (auto* W = dynamic_cast<TWinControl*>(this); W && AParent && W->ContainsControl(AParent))
        throw EComponentError(u"A control cannot be put inside itself or its own child");
    // FParent is not assigned here but left to RemoveControl and InsertControl; a null AParent
    // just detaches the control.
    if (FParent)
        FParent->RemoveControl(*this);
    if (AParent)
        AParent->InsertControl(*this);
}

void TControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight)
{
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    // Must run before the fields change, because InvalidateControl reads the current bounds; the
    // second call below covers the new place.
    InvalidateControl(FVisible && FParent, false);
    bool Sized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    UpdateAnchorRules();
    InvalidateControl(FVisible && FParent, false);
    RequestAlign();
    // A mere move does not call Resize, nor does a size set while the component is loading.
    if (Sized && !Loading())
        Resize();
}

TRect TControl::GetClientRect()
{
    return {0, 0, FWidth, FHeight};
}

void TControl::SetClientSize(int32_t AWidth, int32_t AHeight)
{
    TRect R = GetClientRect();
    // Keeps the difference between outer and client size: with width 200 and client width 184,
    // asking for 300 gives 200 - 184 + 300 = 316.
    SetBounds(FLeft, FTop, FWidth - (R.Right - R.Left) + AWidth, FHeight - (R.Bottom - R.Top) + AHeight);
}

TPoint TControl::ClientOrigin()
{
    // Without a parent, Left and Top are themselves taken as the screen position; otherwise
    // offsets add up along the parents, so a parent origin of (100, 50) and a control at (10, 5)
    // give (110, 55).
    if (!FParent)
        return {FLeft, FTop};
    TPoint P = FParent->ClientOrigin();
    return {P.X + FLeft, P.Y + FTop};
}

void TControl::UpdateAnchorRules()
{
    // The bounds and the parent's client size form one baseline and must come from the same
    // moment. While FAnchorMove is set the old baseline stays, so that intermediate moves do not
    // overwrite it.
    if (FAnchorMove || !FParent)
        return;
    FAnchorRules.Bounds = BoundsRect();
    TRect Client = FParent->GetClientRect();
    FAnchorRules.ParentWidth = Client.Right - Client.Left;
    FAnchorRules.ParentHeight = Client.Bottom - Client.Top;
}

void TControl::SetAlign(TAlign Value)
{
    if (Value == FAlign)
        return;
    TAlign Old = FAlign;
    FAlign = Value;
    // An aligned control keeps no anchor distances of its own; what it had is kept for later.
    if (Old == alNone)
        UpdateAnchorRules();
    RequestAlign();
}

void TControl::SetAlignWithMargins(bool Value)
{
    if (Value == FAlignWithMargins)
        return;
    FAlignWithMargins = Value;
    RequestAlign();
}

void TControl::SetAnchors(TAnchors Value)
{
    if (Value == FAnchors)
        return;
    FAnchors = Value;
    UpdateAnchorRules();
}

void TControl::RequestAlign()
{
    if (!FParent || FParent->Destroying())
        return;
    if (FParent->AlignDisabled()) {
        // Only noted while the parent has alignment disabled, so many changes in a row do not each
        // cause a realign.
        FParent->ControlState |= csAlignmentNeeded;
        return;
    }
    FParent->Realign();
}

void TControl::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    // The flag is already changed here, so the handlers of the message see the new state.
    Perform(CM_VISIBLECHANGED, WPARAM(Value));
    RequestAlign();
}

void TControl::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED);
}

bool TControl::Showing()
{
    // Climbs the parents: one hidden ancestor, or a missing parent at this level, makes the answer
    // false.
    return FVisible && FParent && FParent->Showing();
}

void TControl::SetColor(TColor Value)
{
    // An equal colour that was inherited still goes through, because setting it makes it the
    // control's own and clears FParentColor.
    if (Value == FColor && !FParentColor)
        return;
    FColor = Value;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool Value)
{
    if (Value == FParentColor)
        return;
    FParentColor = Value;
    // Switching inheritance off keeps the colour last taken; switching it on fetches the parent's
    // at once.
    if (Value && FParent)
        HandleParentColorChanged();
}

void TControl::HandleParentColorChanged()
{
    if (FParent)
        TakeParentColor(FParent->Color());
}

void TControl::TakeParentColor(TColor Color)
{
    if (!FParentColor)
        return;
    FColor = Color;
    Perform(CM_COLORCHANGED);
}

void TControl::SetFont(const TFont& Value)
{
    FFont = Value;
    // An explicit font ends inheritance, so later font changes of the parent pass this control by.
    FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetParentFont(bool Value)
{
    if (Value == FParentFont)
        return;
    FParentFont = Value;
    if (Value && FParent)
        HandleParentFontChanged();
}

void TControl::HandleParentFontChanged()
{
    if (!FParentFont || !FParent)
        return;
    FFont = FParent->Font();
    Perform(CM_FONTCHANGED);
}

void TControl::SetCaption(const std::u16string& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    Perform(CM_TEXTCHANGED);
}

void TControl::SetPopupMenu(TComponent* Value)
{
    if (Value == FPopupMenu)
        return;
    // The link to the old menu is dropped and one to the new menu made, so that Notification can
    // clear FPopupMenu when the menu is freed.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(*this);
    FPopupMenu = Value;
    if (Value)
        Value->FreeNotification(*this);
}

void TControl::SetCursor(TCursor Value)
{
    if (Value == FCursor)
        return;
    FCursor = Value;
    Perform(CM_CURSORCHANGED);
}

void TControl::Notification(TComponent& AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && &AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

void TControl::Loaded()
{
    // Clears csLoading first, so that a size change made from here on calls Resize.
    TComponent::Loaded();
    if (FParentColor)
        HandleParentColorChanged();
    if (FParentFont)
        HandleParentFontChanged();
    // The baseline is taken again because the parent may have got its size after this control got
    // its bounds.
    UpdateAnchorRules();
    RequestAlign();
}

bool TControl::AutoPopupMenu(TPoint ScreenPos)
{
    // The property holds any TComponent, so the cast also turns away components of another class;
    // false lets WndProc go on to DefaultHandler.
    auto* Menu = dynamic_cast<TPopupMenu*>(FPopupMenu);
    if (!Menu || !Menu->AutoPopup)
        return false;
    // A menu asked for by keyboard opens at the control's corner.
    if (ScreenPos.X == -1 && ScreenPos.Y == -1)
        ScreenPos = ClientToScreen({0, 0});
    Menu->SetPopupComponent(this);
    Menu->Popup(ScreenPos.X, ScreenPos.Y);
    return true;
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // The message does not pass through a queue: the handler has finished when Perform returns,
    // and Result stays 0 unless it set one.
    TMessage Message{Msg, WParam, LParam, 0};
    WndProc(Message);
    return Message.Result;
}

void TControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: HandleMouseButton(Message, TMouseButton::mbLeft, true, false); return;
    case WM_LBUTTONDBLCLK: HandleMouseButton(Message, TMouseButton::mbLeft, true, true); return;
    case WM_LBUTTONUP: HandleMouseButton(Message, TMouseButton::mbLeft, false, false); return;
    case WM_RBUTTONDOWN: HandleMouseButton(Message, TMouseButton::mbRight, true, false); return;
    case WM_RBUTTONDBLCLK: HandleMouseButton(Message, TMouseButton::mbRight, true, true); return;
    case WM_RBUTTONUP: HandleMouseButton(Message, TMouseButton::mbRight, false, false); return;
    case WM_MBUTTONDOWN: HandleMouseButton(Message, TMouseButton::mbMiddle, true, false); return;
    case WM_MBUTTONDBLCLK: HandleMouseButton(Message, TMouseButton::mbMiddle, true, true); return;
    case WM_MBUTTONUP: HandleMouseButton(Message, TMouseButton::mbMiddle, false, false); return;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_XBUTTONUP:
        // The high word of WParam names the button, 2 for mbX2; a double click counts as a press
        // too.
        HandleMouseButton(Message, (Message.WParam >> 16) == 2 ? TMouseButton::mbX2 : TMouseButton::mbX1,
                          Message.Msg != WM_XBUTTONUP, Message.Msg == WM_XBUTTONDBLCLK);
        return;
    case WM_MOUSEMOVE: {
        TPoint P = PointFromLParam(Message.LParam);
        // csNoStdEvents silences only the event; DefaultHandler still gets the message.
        if (!(ControlStyle & csNoStdEvents))
            MouseMove(MouseKeysToShiftState(Message.WParam, GetMessageExtraInfo()), P.X, P.Y);
        DefaultHandler(Message);
        return;
    }
    case CM_HITTEST: Message.Result = HTCLIENT; return;
    case WM_CONTEXTMENU: {
        bool Handled = false;
        if (OnContextPopup)
            OnContextPopup(*this, ScreenToClient(PointFromLParam(Message.LParam)), Handled);
        if (!Handled)
            Handled = AutoPopupMenu(PointFromLParam(Message.LParam));
        if (Handled)
            Message.Result = 1;
        else
            DefaultHandler(Message);
        return;
    }
    case CM_MOUSEENTER:
        if (OnMouseEnter)
            OnMouseEnter(*this);
        return;
    case CM_MOUSELEAVE:
        if (OnMouseLeave)
            OnMouseLeave(*this);
        return;
    case CM_MOUSEWHEEL: {
        // WParam: keys in the low word, the delta in the high word; LParam: the screen point.
        TShiftState Shift = MouseKeysToShiftState(Message.WParam & 0xFFFF, GetMessageExtraInfo());
        // The cast through int16_t restores the sign: a high word of 0xFF88 becomes -120.
        int32_t Delta = int16_t(uint16_t(Message.WParam >> 16));
        // An unhandled wheel message climbs from parent to parent; its point is in screen
        // coordinates, so it can be passed on unchanged.
        if (DoMouseWheel(Shift, Delta, PointFromLParam(Message.LParam)))
            Message.Result = 1;
        else if (FParent)
            Message.Result = FParent->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
        return;
    }
    case CM_VISIBLECHANGED:
        // Passes true even for a control just hidden, because the area it leaves must be
        // repainted; in that case the background is erased as well.
        InvalidateControl(true, FVisible && (ControlStyle & csOpaque));
        SendDockNotification(*this, Message);
        return;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
        Invalidate();
        return;
    case CM_PARENTCOLORCHANGED:
        // A non-zero WParam brings the colour in LParam: a parent that tints its background.
        if (Message.WParam)
            TakeParentColor(TColor(Message.LParam));
        else
            HandleParentColorChanged();
        return;
    case CM_PARENTFONTCHANGED: HandleParentFontChanged(); return;
    case WM_CANCELMODE:
        if (CaptureControlNow == this)
            SetCaptureControl(nullptr);
        return;
    default: DefaultHandler(Message);
    }
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::HandleMouseButton(TMessage& Message, TMouseButton Button, bool Down, bool Double)
{
    TPoint P = PointFromLParam(Message.LParam);
    TShiftState Shift = MouseKeysToShiftState(Message.WParam, GetMessageExtraInfo());
    if (Down) {
        // Taken before any event runs, so that the release reaches this control even when the
        // pointer has left it.
        if (ControlStyle & csCaptureMouse)
            SetMouseCapture(true);
        if (Double) {
            Shift |= ssDouble;
            if (Button == TMouseButton::mbLeft && (ControlStyle & csDoubleClicks))
                DblClick();
        }
        // csClicked records that the press began on this control; without it, a release here makes
        // no click.
        if (Button == TMouseButton::mbLeft)
            ControlState |= csLButtonDown | (ControlStyle & csClickEvents ? TControlState(csClicked) : 0u);
        if (!(ControlStyle & csNoStdEvents))
            MouseDown(Button, Shift, P.X, P.Y);
    } else {
        // Read before the flags are cleared, and they are cleared before Click runs, so a handler
        // that looks at ControlState finds the button up.
        bool WasClicked = Button == TMouseButton::mbLeft && (ControlState & csClicked);
        if (Button == TMouseButton::mbLeft)
            ControlState &= ~(csLButtonDown | csClicked);
        // Shift holds the buttons still down. If left is released while right is held, ssRight
        // keeps the capture until right goes up too.
        if (CaptureControlNow == this && !(Shift & (ssLeft | ssRight | ssMiddle)))
            SetMouseCapture(false);
        // Releasing outside the client area cancels the click; MouseUp below is still called.
        if (WasClicked && PtInRect(GetClientRect(), P))
            Click();
        if (!(ControlStyle & csNoStdEvents))
            MouseUp(Button, Shift, P.X, P.Y);
    }
    DefaultHandler(Message);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (OnMouseDown)
        OnMouseDown(*this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)
{
    if (OnMouseUp)
        OnMouseUp(*this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y)
{
    if (OnMouseMove)
        OnMouseMove(*this, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos)
{
    bool Handled = false;
    if (OnMouseWheel)
        OnMouseWheel(*this, Shift, WheelDelta, MousePos, Handled);
    return Handled;
}

void TControl::Click()
{
    if (OnClick)
        OnClick(*this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(*this);
}

bool TControl::MouseCapture()
{
    return CaptureControlNow == this;
}

void TControl::SetMouseCapture(bool Value)
{
    // Keeps a control that does not hold the capture from releasing another control's.
    if (Value == MouseCapture())
        return;
    SetCaptureControl(Value ? this : nullptr);
}

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque)
{
    if (!IsVisible || !FParent || !FParent->HandleAllocated())
        return;
    TRect R = BoundsRect();
    // The rectangle is in the parent's client coordinates. The last argument asks for a background
    // erase, which an opaque control does not need as it covers its whole area.
    InvalidateRect(FParent->Handle(), &R, !IsOpaque);
}

void TControl::Invalidate()
{
    InvalidateControl(FVisible, ControlStyle & csOpaque);
}

void TControl::GetRect_Opacity(TRect& R)
{
    // A control painted with alpha below 256 lets what lies behind show through, so it reports an
    // empty rectangle even with csOpaque.
    R = (ControlStyle & csOpaque) && FPaintAlpha >= 256 ? TRect{0, 0, FWidth, FHeight} : TRect{};
}

void TControl::GetRect_Outside(TRect& R)
{
    R = {0, 0, FWidth, FHeight};
}

HRGN TControl::GetRgn_BaseClip()
{
    TRect R;
    GetRect_Outside(R);
    // This is a new region on each call, which the caller has to delete.
    return CreateRectRgnIndirect(R);
}

void TControl::Update()
{
    if (FParent)
        FParent->Update();
}

void TControl::SetZOrder(bool TopMost)
{
    if (!FParent)
        return;
    // A higher index lies nearer the top: the child count asks for the front, 0 for the back.
    FParent->SetChildOrder(*this, TopMost ? FParent->ControlCount() : 0);
    Invalidate();
}

void TControl::ChangeScale(int32_t M, int32_t D)
{
    if (M == D)
        return;
    // Holds the anchor baseline while SetBounds runs; a new one is recorded at the end.
    FAnchorMove = true;
    // The edges are scaled, so that neighbours that touched still touch.
    int32_t L = ScaleLength(FLeft, M, D), T = ScaleLength(FTop, M, D);
    // At 3 / 2, a control at 1 with width 1 gets edges 2 and 3, so its width stays 1 and a
    // neighbour at 2 moves to 3. Scaling the width alone would give 2 and overlap it.
    int32_t R = ScaleLength(FLeft + FWidth, M, D), B = ScaleLength(FTop + FHeight, M, D);
    SetBounds(L, T, R - L, B - T);
    FAnchorMove = false;
    FMargins.SetBounds(ScaleLength(FMargins.Left(), M, D), ScaleLength(FMargins.Top(), M, D),
                       ScaleLength(FMargins.Right(), M, D), ScaleLength(FMargins.Bottom(), M, D));
    // An inherited font is left alone, since it is the parent's to scale.
    if (!FParentFont) {
        FFont.Height = ScaleLength(FFont.Height, M, D);
        Perform(CM_FONTCHANGED);
    }
    UpdateAnchorRules();
}

void TControl::ScaleBy(int32_t M, int32_t D)
{
    // Changes only the size and keeps the top left corner, unlike ChangeScale.
    SetBounds(FLeft, FTop, ScaleLength(FWidth, M, D), ScaleLength(FHeight, M, D));
}

TControl* GetCaptureControl()
{
    return CaptureControlNow;
}

void SetCaptureControl(TControl* Control)
{
    TControl* Old = CaptureControlNow;
    // Set before the system calls, so that messages they send meanwhile find the new holder.
    CaptureControlNow = Control;
    if (!Control) {
        // The system capture is released only if a control held it and this thread has one.
        if (Old && GetCapture())
            ReleaseCapture();
        return;
    }
    TWinControl* Window = Control->ParentWindowed();
    if (Window && Window->HandleAllocated())
        SetCapture(Window->Handle());
    CaptureControlNow = Control; // the old window's WM_CAPTURECHANGED may have cleared it
}

TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled)
{
    TWinControl* Window = TWinControl::FromHandle(WindowFromPoint(ScreenPos));
    if (!Window)
        return nullptr;
    // ControlAtPos takes client coordinates, hence the conversion; a child at the point wins over
    // the window itself.
    TControl* Child = Window->ControlAtPos(Window->ScreenToClient(ScreenPos), AllowDisabled);
    if (Child)
        return Child;
    // The condition covers both tests: a disabled window is returned only when AllowDisabled is
    // set.
    return AllowDisabled || Window->Enabled() ? Window : nullptr;
}
