/*
 * A form that replaces the system frame with a border of its own and paints itself and its
 * windowless controls through one canvas. Messages enter at WndProc, which hands sizing, hit
 * testing, painting and touch to the methods here and passes the rest to TForm. FWindowBorder is
 * the border of the normal state and FNCBorder the one in force, so a state change must go through
 * SetHasWindowBorder. FMinMax and FCaptionSize bound the client size, and LastSize remembers the
 * full client size while the form is collapsed to its caption. The _Safe methods read and write
 * the restored, uncollapsed bounds whatever state the form is in.
 */
#include "Units/gui/CustomWPForm.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "Units/base/WindowTools.h"
#include "Units/gui/DIBRegions.h"
#include "Units/gui/FormWindowTools.h"
#include "Units/gui/PaintLists.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/TouchTools.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/win/DragDrop.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/Monitors.h"
#include "platform/win/MoveSizeLoop.h"

// Bit 1 keeps top-level forms within the virtual work area, bit 2 keeps child forms within their
// parent; ClipWindowPos tests them.
uint32_t WindowLimits = 3;
// While this is set, WMWindowPosChanging neither clips positions nor switches the border.
bool ApplicationShuttingDown = false;

namespace {
TCustomWPForm* LastActiveForm = nullptr;
}

TCustomWPForm* GetLastActiveForm() { return LastActiveForm; }
void SetLastActiveForm(TCustomWPForm* Form) { LastActiveForm = Form; }

const TRect& VirtualWorkArea()
{
    // Worked out on the first call and kept from then on. The result is a bounding rectangle: work
    // areas from -1280 to 0 and from 0 to 1920 give -1280 to 1920.
    static const TRect Area = [] {
        TRect R;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0);
        for (HMONITOR Monitor : EnumDisplayMonitors()) {
            TMonitorInfo Info;
            if (!GetMonitorInfo(Monitor, Info))
                continue;
            R.Left = std::min(R.Left, Info.rcWork.Left);
            R.Top = std::min(R.Top, Info.rcWork.Top);
            R.Right = std::max(R.Right, Info.rcWork.Right);
            R.Bottom = std::max(R.Bottom, Info.rcWork.Bottom);
        }
        return R;
    }();
    return Area;
}

namespace {

// HandleAllocated is asked first because the VCL's Handle() would create a missing window.
bool PlacementOf(TCustomWPForm& Form, TWindowPlacement& Placement)
{
    return Form.HandleAllocated() && GetWindowPlacement(Form.Handle(), Placement);
}

TRect ParentClientRect(TWinControl& Parent) { return {0, 0, Parent.ClientWidth(), Parent.ClientHeight()}; }

TRect WorkAreaNear(const TRect& R)
{
    TMonitorInfo Info;
    GetMonitorInfo(MonitorFromRect(R, MONITOR_DEFAULTTONEAREST), Info);
    return Info.rcWork;
}

} // namespace

TCustomWPForm::TCustomWPForm(TComponent* AOwner) : TForm(AOwner)
{
    Options = wpPlainBackground | wpMovable;
    // The canvas must exist before the style is set, since SetQuickControlStyle hands the style on
    // to it.
    FCanvas = new TQuickControlCanvasEx(*this);
    SetQuickControlStyle(FQuickControlStyle | csNoFlicker | csPaintParent);
    Touch.InteractiveGestures = igPressAndTap;
    Touch.InteractiveGestureOptions = igoParentPassthrough;
    SnapBuffer = 8;
}

TCustomWPForm::~TCustomWPForm()
{
    // The browser would otherwise send files to a form that is gone, whatever the class.
    if (LastActiveForm == this)
        LastActiveForm = nullptr;
    delete FCanvas;
    // TForm's destructor still runs after this body, so the pointer must not be left dangling.
    FCanvas = nullptr;
}

// The VCL can recreate a window, and styles set while there was no handle were skipped, so they
// are applied after each creation.
void TCustomWPForm::CreateWindowHandle(const TCreateParams& Params)
{
    TForm::CreateWindowHandle(Params);
    UpdateWindowStyles();
}

void TCustomWPForm::SetQuickControlStyle(TQuickControlStyle Value)
{
    FQuickControlStyle = Value;
    if (TQuickControlCanvasEx* Canvas = QuickCanvasOf(*this))
        Canvas->QuickControlStyle = Value;
    UpdateWindowStyles();
}

// Brings the window's style bits in line with FQuickControlStyle, writing them only when they
// differ. A form that isn't solid gets WS_EX_TRANSPARENT. With csPaintParent the form loses
// WS_CLIPCHILDREN, so its own painting also reaches the area beneath its child windows.
void TCustomWPForm::UpdateWindowStyles()
{
    if (!HandleAllocated())
        return;
    HWND Wnd = Handle();
    const LONG_PTR ExStyle = GetWindowLongPtr(Wnd, GWL_EXSTYLE);
    const LONG_PTR NewExStyle = IsSolid() ? ExStyle & ~LONG_PTR(WS_EX_TRANSPARENT) : ExStyle | WS_EX_TRANSPARENT;
    if (NewExStyle != ExStyle)
        SetWindowLongPtr(Wnd, GWL_EXSTYLE, NewExStyle);
    const LONG_PTR Style = GetWindowLongPtr(Wnd, GWL_STYLE);
    const LONG_PTR NewStyle = (FQuickControlStyle & csPaintParent) ? Style & ~LONG_PTR(WS_CLIPCHILDREN)
                                                                   : Style | LONG_PTR(WS_CLIPCHILDREN);
    if (NewStyle != Style)
        SetWindowLongPtr(Wnd, GWL_STYLE, NewStyle);
    RegisterTouchHitTestingWindow(Wnd, TOUCH_HIT_TESTING_CLIENT);
}

void TCustomWPForm::SetSolid(bool Value)
{
    SetQuickControlStyle(Value ? FQuickControlStyle | csSolid : FQuickControlStyle & ~TQuickControlStyle(csSolid));
    UpdateWindowStyles();
}

void TCustomWPForm::Paint()
{
    if (OnPaint)
        OnPaint(*this);
}

// The rectangle spans nearly the whole int32_t range, so it has to be clipped before
// InvalidateRect_Self adds the host's offset to it.
void TCustomWPForm::Invalidate_Self() { InvalidateRect_Self({-0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}); }

void TCustomWPForm::InvalidateRect_Self(TRect R)
{
    if (!HandleAllocated() || !ClipToOutsideRect(*this, R))
        return;
    TPoint Offset{0, 0};
    // The window to invalidate may be another one than this form's, so the rectangle is moved by
    // the offset that comes with the host.
    auto* Host = static_cast<TWinControl*>(GetPaintHost(*this, &Offset));
    R = MovedRect(R, Offset.X, Offset.Y);
    RedrawWindow(Host->Handle(), &R, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
}

// The flag must be set before the form becomes visible, because ShowingChanged reads it to choose
// a show command that doesn't activate. TControl::SetVisible is called directly, since this
// class's SetVisible would go through Show. The flag stays set, and SetZOrder reads it later.
void TCustomWPForm::ShowNoActivate()
{
    NoActivate = true;
    TControl::SetVisible(true);
}

void TCustomWPForm::SetZOrder(bool TopMost)
{
    if (Parent()) {
        TForm::SetZOrder(TopMost);
        return;
    }
    if (HandleAllocated())
        SetWindowPos(Handle(), TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | (NoActivate ? SWP_NOACTIVATE : 0));
}

// Accepts nothing itself: it only notes the form as the last active one, and the false result
// makes DropDraggedFiles answer DROPEFFECT_NONE.
bool TCustomWPForm::DropFiles(TStringList& /*FileList*/, TPoint /*DropPoint*/, int32_t& /*Effect*/)
{
    if (CanBeLastActive())
        LastActiveForm = this;
    return false;
}

DWORD TCustomWPForm::DropDraggedFiles(const TDragData& Data, TPoint Screen)
{
    TStringList Files;
    for (const std::u16string& File : Data.Files)
        Files.Add(File);
    int32_t Taken = DROPEFFECT_COPY;
    return DropFiles(Files, ScreenToClient(Screen), Taken) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

void TCustomWPForm::ForceActive()
{
    if (!(FQuickControlStyle & csNoActivate) && Parent() && Visible())
        SetFocus();
}

// Windows sends activation messages to top-level windows only, so a child form is sent them by
// hand.
void TCustomWPForm::ForceInactive()
{
    if (!Parent())
        return;
    // Read before the messages go out, as they change the answer.
    const bool WasActive = Active();
    Perform(WM_NCACTIVATE, 0, 0);
    // An active form runs Deactivate as it hears WM_ACTIVATE; an inactive one is told here.
    Perform(WM_ACTIVATE, WA_INACTIVE, 0);
    if (!WasActive)
        Deactivate();
}

void TCustomWPForm::ActivateNext()
{
    TWinControl* P = Parent();
    if (!P)
        return;
    // Runs from the last control to the first because the VCL keeps the front-most window last.
    // The first visible sibling takes the focus; with none, the focus stays where it is.
    for (int32_t i = P->ControlCount() - 1; i >= 0; --i) {
        auto* Next = dynamic_cast<TWinControl*>(P->Controls(i));
        if (Next && Next != this && Next->Visible()) {
            ::SetFocus(Next->Handle());
            return;
        }
    }
}

TCustomWPForm* TCustomWPForm::FindActiveChildForm(TWinControl& Container)
{
    for (int32_t i = 0; i < Container.ControlCount(); ++i)
        if (auto* Form = dynamic_cast<TCustomWPForm*>(Container.Controls(i)); Form && Form->Active())
            return Form;
    return nullptr;
}

void TCustomWPForm::DeactivateChildForms(TWinControl& Container, TCustomWPForm* Except)
{
    // The forms are gathered first because ForceInactive runs handlers that could change the
    // container's control list in the middle of an index loop.
    std::vector<TCustomWPForm*> Active;
    for (int32_t i = 0; i < Container.ControlCount(); ++i)
        if (auto* Form = dynamic_cast<TCustomWPForm*>(Container.Controls(i)); Form && Form != Except && Form->Active())
            Active.push_back(Form);
    for (TCustomWPForm* Form : Active)
        Form->ForceInactive();
}

void TCustomWPForm::AlignControls(TControl* AControl, TRect& Rect)
{
    TForm::AlignControls(AControl, Rect);
    // Alignment may have moved or resized windowless controls, so the list has to be rebuilt.
    InvalidatePaintList(*this);
}

// A nonzero Result means the wheel message has been dealt with. While a window of this thread
// holds the mouse capture, the wheel is swallowed by setting Result to 1, unless wpWheelOnCapture
// is set. TForm gets the message only when forwarding left Result at 0.
void TCustomWPForm::MouseWheelHandler(TMessage& Message)
{
    if (Message.Result != 0)
        return;
    if ((Options & wpWheelOnCapture) || !GetCapture())
        ForwardMouseWheel(*this, Message, true);
    else
        Message.Result = 1;
    if (Message.Result == 0)
        TForm::MouseWheelHandler(Message);
}

void TCustomWPForm::ShowingChanged(TMessage& Message)
{
    if (Showing() && HasWindowBorder && !(FWindowBorder == TRect{0, 0, 0, 0}) && !Parent() && !ParentWindow())
        NCFirstFill = true;
    // The main form appears without the desktop's minimize/restore animation.
    struct TAnimationHold {
        // Held is true only if the animation was on, so a user's own "off" setting stays off. The
        // destructor turns it on again when the function is left, also by an exception.
        bool Held;
        ~TAnimationHold()
        {
            if (Held)
                SetMinimizeAnimation(true);
        }
    } Hold{BorderStyle() != TFormBorderStyle::bsNone && Application && Application->MainForm() == this &&
           GetMinimizeAnimation()};
    if (Hold.Held)
        SetMinimizeAnimation(false);
    // OnShow has run already, when Visible changed.
    if (Showing() && NoActivate && HandleAllocated())
        ShowWindow(Handle(), WindowState() == TWindowState::wsMinimized   ? SW_SHOWMINNOACTIVE
                             : WindowState() == TWindowState::wsMaximized ? SW_SHOWMAXIMIZED
                                                                           : SW_SHOWNOACTIVATE);
    TForm::WndProc(Message);
}

// Offers Windows the candidate rectangles near the finger and answers with the best one, a lower
// score being a closer match. Candidates are the whole window or its sizing strips, then the
// windowless touch targets.
LRESULT TCustomWPForm::TouchHitTest(const TTouchHitTestingInput& Input)
{
    TTouchHitTestingProximityEvaluation Best;
    // A later target wins a tie.
    auto Evaluate = [&](const TRect& R) {
        TTouchHitTestingProximityEvaluation E;
        if (EvaluateProximityToRect(R, Input, E) && E.score <= Best.score)
            Best = E;
    };
    const bool Whole = (FQuickControlStyle & csSolid) && (FQuickControlStyle & csTouchSolid);
    if (Whole || (IsCurrentlyResizable() && HasWindowBorder)) {
        TRect R;
        GetWindowRect(Handle(), R);
        const TRect& B = FNCBorder;
        if (Whole) {
            Evaluate(R);
        } else {
            // Strips are offered only in a direction that can change. With FMinMax {200, 100, 200,
            // 400} the width is fixed, so just the top and bottom strips count.
            if (FMinMax.Top != FMinMax.Bottom) {
                Evaluate({R.Left, R.Top, R.Right, R.Top + B.Top});
                Evaluate({R.Left, R.Bottom - B.Bottom, R.Right, R.Bottom});
            }
            if (FMinMax.Left != FMinMax.Right) {
                Evaluate({R.Left, R.Top, R.Left + B.Left, R.Bottom});
                Evaluate({R.Right - B.Right, R.Top, R.Right, R.Bottom});
            }
        }
    }
    // The windowless controls are those of the paint list, made when first asked for.
    const TQuickPaintList& List = QuickCanvas().PaintList();
    // List is a reference, so the refreshed entries are seen through it; this must come before the
    // loop.
    EnsurePaintListValid(*this);
    for (const TQuickPaintEntry& E : List.Entries) {
        TControl& C = *E.Control;
        // Windowed controls are left out, having windows of their own.
        if (dynamic_cast<TWinControl*>(&C) || !IsTouchTarget(C))
            continue;
        const TPoint O = C.ClientToScreen({0, 0});
        Evaluate({O.X, O.Y, O.X + C.Width(), O.Y + C.Height()});
    }
    return PackTouchHitTestingProximityEvaluation(Input, Best);
}

void TCustomWPForm::GestureNotify(TMessage& Message)
{
    // While a menu is open the form under the fingers gets no gestures; the menu's own window
    // sends this message to the VCL's handling itself.
    if (!IsPopupMenuOpen()) {
        TForm::WndProc(Message);
        return;
    }
    if (CloseClickAnyOutsidePopupMenu()) {
        DefaultHandler(Message);
        return;
    }
    // An ID of 0 with a block value of 1 turns off all gestures for this window.
    const TGestureConfig Block{0, 0, 1};
    SetGestureConfig(Handle(), 0, 1, &Block, sizeof(TGestureConfig));
}

TWPSizeLimits TCustomWPForm::SizeLimits() const { return {FMinMax, FSizingSnap, FCaptionSize, FNCBorder}; }

// Only stores the limits; the form isn't resized until CheckSize. FCaptionSize is reset to the
// minimum, so GetCaptionized is false until a smaller caption height is set again.
void TCustomWPForm::SetMinMax(const TRect& R)
{
    FMinMax = {R.Left, R.Top, std::min(R.Right, MaxFormExtent), std::min(R.Bottom, MaxFormExtent)};
    FCaptionSize = {R.Left, R.Top};
}

void TCustomWPForm::SetMinMaxSteps(const TRect& R, TPoint Steps)
{
    // Leaving early also spares FCaptionSize, which SetMinMax would reset.
    if (R == FMinMax && Steps.X == FSizingSnap.X && Steps.Y == FSizingSnap.Y)
        return;
    SetMinMax(R);
    FSizingSnap = Steps;
    CheckSize();
}

void TCustomWPForm::SetResize() { SetMinMax({0, 0, MaxFormExtent, MaxFormExtent}); }

// Makes the minimum and maximum equal to the present client size: at 300 x 200, FMinMax becomes
// {300, 200, 300, 200} and IsCurrentlyResizable answers false. FCaptionSize is left alone, so
// SetMinMax isn't used here.
void TCustomWPForm::SetNoResize()
{
    const TRect R = GetInnerRect();
    const int32_t W = R.Right - R.Left, H = R.Bottom - R.Top;
    FMinMax = {W, H, W, H};
}

bool TCustomWPForm::IsCurrentlyResizable()
{
    return !GetMaximized() && !(FMinMax.Left == FMinMax.Right && FMinMax.Top == FMinMax.Bottom);
}

int32_t TCustomWPForm::CheckWidth(int32_t W) const { return CheckExtent(W, FMinMax.Left, FMinMax.Right, FSizingSnap.X); }
int32_t TCustomWPForm::CheckHeight(int32_t H) const { return CheckExtent(H, FMinMax.Top, FMinMax.Bottom, FSizingSnap.Y); }

void TCustomWPForm::CheckSize()
{
    TRect R;
    // Right and Bottom come back as width and height, which is why they go straight into
    // CheckWidth and CheckHeight.
    GetClientBounds_Safe(R);
    SetClientBounds_Safe(R.Left, R.Top, CheckWidth(R.Right), CheckHeight(R.Bottom));
}

TRect TCustomWPForm::GetInnerRect() const
{
    auto& Self = const_cast<TCustomWPForm&>(*this);
    return {0, 0, Self.ClientWidth(), Self.ClientHeight()};
}

// Right and Bottom of the result hold the client's width and height, not its edges. With Left 100,
// Width 320 and borders of 10, Left is 110 and Right is 300.
TRect TCustomWPForm::GetClientBounds()
{
    const TRect& B = FNCBorder;
    return {Left() + B.Left, Top() + B.Top, Width() - B.Left - B.Right, Height() - B.Top - B.Bottom};
}

// For a maximized form the bounds come from the restored position that Windows keeps, less
// FWindowBorder, as FNCBorder is then the maximized border. A normal position of {100, 50, 500,
// 350} with borders of 10 gives {110, 60, 380, 280}, the last two being width and height. For a
// collapsed form the size comes from LastSize.
TWindowState TCustomWPForm::GetClientBounds_Safe(TRect& R)
{
    TWindowPlacement Placement;
    if (PlacementOf(*this, Placement) && Placement.showCmd == SW_SHOWMAXIMIZED) {
        const TRect& N = Placement.rcNormalPosition;
        const TRect& B = FWindowBorder;
        const int32_t X = N.Left + B.Left, Y = N.Top + B.Top;
        R = {X, Y, N.Right - X - B.Right, N.Bottom - Y - B.Bottom};
        return TWindowState::wsMaximized;
    }
    R = GetClientBounds();
    if (GetCaptionized()) {
        R.Right = LastSize.X;
        R.Bottom = LastSize.Y;
    }
    return TWindowState::wsNormal;
}

// Takes a client position and size and adds the border around them. INT_MAX for X or Y leaves that
// coordinate as it is.
void TCustomWPForm::SetClientBounds(int32_t X, int32_t Y, int32_t W, int32_t H)
{
    const TRect& B = FNCBorder;
    SetBounds(X == INT_MAX ? Left() : X - B.Left, Y == INT_MAX ? Top() : Y - B.Top, W + B.Left + B.Right,
              H + B.Top + B.Bottom);
}

void TCustomWPForm::SetPlacementKeepingShow(TWindowPlacement& Placement)
{
    // SetWindowPlacement carries out showCmd, so it is replaced by a command that keeps the
    // present state and visibility and doesn't activate.
    Placement.showCmd = Showing() ? SW_SHOWNA : SW_HIDE;
    SetWindowPlacement(Handle(), Placement);
}

// The counterpart of GetClientBounds_Safe. A maximized form stays maximized and only its restored
// position changes: X = 110 and W = 380 with borders of 10 give a normal position from 100 to 500.
void TCustomWPForm::SetClientBounds_Safe(int32_t X, int32_t Y, int32_t W, int32_t H)
{
    TWindowPlacement Placement;
    if (PlacementOf(*this, Placement) && Placement.showCmd == SW_SHOWMAXIMIZED) {
        TRect& N = Placement.rcNormalPosition;
        const TRect& B = FWindowBorder;
        if (X != INT_MAX)
            N.Left = X - B.Left;
        if (Y != INT_MAX)
            N.Top = Y - B.Top;
        N.Right = N.Left + B.Left + W + B.Right;
        N.Bottom = N.Top + B.Top + H + B.Bottom;
        SetPlacementKeepingShow(Placement);
        return;
    }
    const TWindowState Kept = WindowState();
    // A collapsed form keeps its visible size; the new size waits in LastSize until
    // SetCaptionizedEx opens the form again.
    if (GetCaptionized()) {
        LastSize = {W, H};
        const TRect Inner = GetInnerRect();
        W = Inner.Right - Inner.Left;
        H = Inner.Bottom - Inner.Top;
    }
    SetClientBounds(X, Y, W, H);
    TForm::SetWindowState(Kept);
}

// Adds the same FNCBorder that SetBounds_Safe takes off, so the values can be handed back while
// the border is unchanged. Right and Bottom are again width and height.
void TCustomWPForm::GetBounds_Safe(TRect& R)
{
    GetClientBounds_Safe(R);
    const TRect& B = FNCBorder;
    R = {R.Left - B.Left, R.Top - B.Top, R.Right + B.Left + B.Right, R.Bottom + B.Top + B.Bottom};
}

void TCustomWPForm::SetBounds_Safe(int32_t X, int32_t Y, int32_t W, int32_t H)
{
    const TRect& B = FNCBorder;
    SetClientBounds_Safe(X + B.Left, Y + B.Top, W - B.Left - B.Right, H - B.Top - B.Bottom);
}

// Collapsed is worked out from the sizes, not kept as a flag. With a caption height of 24 and a
// minimum height of 100, a client height of 24 is collapsed and one of 100 isn't. A caption height
// equal to the minimum rules it out.
bool TCustomWPForm::GetCaptionized() const
{
    const TRect Inner = GetInnerRect();
    return FCaptionSize.Y < FMinMax.Top && FCaptionSize.Y >= Inner.Bottom - Inner.Top;
}

void TCustomWPForm::SetCaptionizedEx(bool Value, int32_t Flags)
{
    if (Value == GetCaptionized())
        return;
    // The form must be back at its restored size before that size is saved or replaced.
    SetMaximized(false);
    TPoint Target = LastSize;
    if (Value) {
        UpdateLastSize();
        Target = FCaptionSize;
    }
    const TRect Client = GetClientBounds();
    // Nonzero Flags keep the right edge in place: a client at 100 that is 400 wide and shrinks to
    // 150 moves to 350.
    const int32_t X = Flags != 0 ? Client.Left + Client.Right - Target.X : INT_MAX;
    SetClientBounds(X, INT_MAX, Target.X, Target.Y);
}

void TCustomWPForm::UpdateLastSize()
{
    // Without this test the caption's size would overwrite the full size that is needed to open
    // the form again.
    if (GetCaptionized())
        return;
    const TRect Inner = GetInnerRect();
    LastSize = {Inner.Right - Inner.Left, Inner.Bottom - Inner.Top};
}

bool TCustomWPForm::IsReallyMaximized()
{
    TWindowPlacement Placement;
    return PlacementOf(*this, Placement) && Placement.showCmd == SW_SHOWMAXIMIZED;
}

void TCustomWPForm::SetMaximized(bool Value)
{
    if (Value == GetMaximized())
        return;
    // The state change sends WM_WINDOWPOSCHANGED, where UpdateLastSize would overwrite the
    // remembered size.
    const TPoint Kept = LastSize;
    const bool HoldParent = Visible() && Parent();
    if (HoldParent)
        DisableRedraw(*Parent());
    TForm::SetWindowState(Value ? TWindowState::wsMaximized : TWindowState::wsNormal);
    LastSize = Kept;
    if (HoldParent)
        EnableRedraw(*Parent(), RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

void TCustomWPForm::MaximizeToAllMonitors()
{
    // The form leaves the maximized state first, so that it can take bounds wider than one
    // monitor.
    TForm::SetWindowState(TWindowState::wsNormal);
    TRect Desktop = VirtualWorkArea();
    bool First = true;
    for (HMONITOR Monitor : EnumDisplayMonitors()) {
        TMonitorInfo Info;
        if (!GetMonitorInfo(Monitor, Info))
            continue;
        const TRect& M = Info.rcMonitor;
        // The first monitor replaces the work area, which serves only when no monitor can be read.
        Desktop = First ? M
                        : TRect{std::min(Desktop.Left, M.Left), std::min(Desktop.Top, M.Top),
                                std::max(Desktop.Right, M.Right), std::max(Desktop.Bottom, M.Bottom)};
        First = false;
    }
    // Width and height are the spanning rectangle's extent, also for a desktop left of 0.
    SetClientBounds(Desktop.Left, Desktop.Top, Desktop.Right - Desktop.Left, Desktop.Bottom - Desktop.Top);
}

// FNCBorder must change together with the flag, because hit testing and all conversions between
// client and window bounds use it.
void TCustomWPForm::SetHasWindowBorder(bool Value)
{
    HasWindowBorder = Value;
    FNCBorder = Value ? FWindowBorder : WindowBorder_Maximized;
}

// SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, which is how a new border takes effect.
// SWP_NOSENDCHANGING keeps WMWindowPosChanging out of it.
void TCustomWPForm::FrameChanged()
{
    if (HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOSENDCHANGING | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
}

// Keeps the client size by measuring it before and after the change. If the border grows from 4 to
// 10 on each side, the client loses 12 pixels, so the window moves left by 6 and gets 12 wider.
void TCustomWPForm::SetWindowBorder(const TRect& R)
{
    const int32_t OldW = ClientWidth(), OldH = ClientHeight();
    FWindowBorder = R;
    SetHasWindowBorder(HasWindowBorder);
    FrameChanged();
    const int32_t DW = OldW - ClientWidth(), DH = OldH - ClientHeight();
    if (!GetMaximized()) {
        SetBounds(Left() - DW / 2, Top() - DH / 2, Width() + DW, Height() + DH);
        return;
    }
    TWindowPlacement Placement;
    if (!PlacementOf(*this, Placement))
        return;
    const int32_t Frame = GetSystemMetrics(SM_CXFRAME);
    Placement.ptMaxPosition = {1 - Frame, 1 - Frame};
    SetPlacementKeepingShow(Placement);
}

void TCustomWPForm::ClipWindowPos(int32_t& X, int32_t& Y, int32_t W, int32_t /*H*/)
{
    if (TWinControl* P = Parent()) {
        if ((WindowLimits & 2) && !P->DockSite)
            ClipChildPos(X, Y, W, ParentClientRect(*P));
    } else if (WindowLimits & 1) {
        ClipTopLevelPos(X, Y, W, VirtualWorkArea());
    }
}

TRect TCustomWPForm::SnapArea()
{
    if (TWinControl* P = Parent())
        return ParentClientRect(*P);
    return WorkAreaNear(BoundsRect());
}

// MoveSide is 0 for a plain move, otherwise the edge code of WM_SIZING. Holding Alt switches
// snapping off, but the size limits still apply.
void TCustomWPForm::ClipWindowSize(int32_t MoveSide, TRect& MoveRect)
{
    if (!ScreenSnap || GetKeyState(VK_MENU) < 0) {
        ClipMoveRect(MoveSide, MoveRect, SizeLimits(), nullptr);
        return;
    }
    std::vector<TRect> Others;
    if (Application)
        for (int32_t i = 0; i < Application->ComponentCount(); ++i) {
            auto* Other = dynamic_cast<TCustomWPForm*>(Application->Components(i));
            // Snapping is between visible forms with the same parent that aren't maximized and
            // snap themselves.
            if (Other && Other != this && Other->Visible() && Other->Parent() == Parent() && !Other->GetMaximized() &&
                Other->ScreenSnap)
                Others.push_back(Other->BoundsRect());
        }
    const TSnapTargets Snap{Others, SnapArea(), SnapBuffer};
    ClipMoveRect(MoveSide, MoveRect, SizeLimits(), &Snap);
}

void TCustomWPForm::SnapWindowPos(TPoint& P)
{
    TRect R{P.X, P.Y, P.X + Width(), P.Y + Height()};
    ClipWindowSize(0, R);
    P = {R.Left, R.Top};
}

bool TCustomWPForm::IsSideSnapped()
{
    if (!Application)
        return false;
    // A bottom edge at 600 matches a form that reaches from 600 to 800 as well as one from 300 to
    // 600.
    const int32_t Bottom = Top() + Height();
    for (int32_t i = 0; i < Application->ComponentCount(); ++i) {
        auto* Other = dynamic_cast<TCustomWPForm*>(Application->Components(i));
        if (Other && Other != this && Other->Visible() && !Other->GetMaximized() && Other->Parent() == Parent() &&
            Other->ScreenSnap && (Bottom == Other->Top() || Bottom == Other->Top() + Other->Height()))
            return true;
    }
    return false;
}

// Never refuses a size; it brings W and H within the limits instead.
bool TCustomWPForm::CanResize(int32_t& W, int32_t& H)
{
    ClampWindowSize(W, H, SizeLimits());
    return true;
}

void TCustomWPForm::WMWindowPosChanging(TWindowPos& P)
{
    // Windows ignores these fields when the flag is set, so they get the present values to give
    // the clipping and the later comparison something real to work on.
    if (P.flags & SWP_NOMOVE) {
        P.x = Left();
        P.y = Top();
    }
    if (P.flags & SWP_NOSIZE) {
        P.cx = Width();
        P.cy = Height();
    }
    const TWindowPos Asked = P;
    if (!ApplicationShuttingDown) {
        ClipWindowPos(P.x, P.y, P.cx, P.cy);
        const bool Had = HasWindowBorder;
        bool Has = true;
        TWindowPlacement Placement;
        if (PlacementOf(*this, Placement)) {
            if (Placement.showCmd == SW_SHOWMINIMIZED)
                Has = false;
            else if (Placement.showCmd == SW_SHOWMAXIMIZED) {
                // A maximized form fills its parent's client area or the work area of the nearest
                // monitor, whatever was asked for.
                const TRect M = Parent() ? ParentClientRect(*Parent()) : WorkAreaNear({P.x, P.y, P.x + P.cx, P.y + P.cy});
                Has = false;
                P.x = M.Left;
                P.y = M.Top;
                P.cx = M.Right - M.Left;
                P.cy = M.Bottom - M.Top;
            }
        }
        HasWindowBorder = Has;
        if (Has != Had) {
            SetHasWindowBorder(Has);
            // With another border the client area shifts inside the window, so the old pixels
            // can't be copied over.
            P.flags |= SWP_NOCOPYBITS;
        }
    }
    // Windows would ignore a corrected position or size while its flag still says that nothing
    // changes.
    if (P.x != Asked.x || P.y != Asked.y)
        P.flags &= ~SWP_NOMOVE;
    if (P.cx != Asked.cx || P.cy != Asked.cy)
        P.flags &= ~SWP_NOSIZE;
}

// A result of 0 with the rectangle untouched makes the client area fill the whole window. That is
// the case without a border and for a child form that can dock.
void TCustomWPForm::WMNCCalcSize(TMessage& Message)
{
    Message.Result = 0;
    if (!HasWindowBorder || (Parent() && DragKind == TDragKind::dkDock))
        return;
    InsetByBorder(NcCalcSizeRect(Message.WParam, Message.LParam), FNCBorder);
}

LRESULT TCustomWPForm::WMNCHitTest(TMessage& Message)
{
    if (!HasWindowBorder || Align() != alNone)
        return HTCLIENT;
    TPoint P = PointFromLParam(Message.LParam);
    ::ScreenToClient(Handle(), P);
    // Adding the border turns client into window coordinates: with a left border of 10, a client x
    // of -3 is 7 in the window.
    return WPBorderHitTest(P.X + FNCBorder.Left, P.Y + FNCBorder.Top, Width(), Height(), SizeLimits());
}

void TCustomWPForm::WMGetMinMaxInfo(TMinMaxInfo& Info)
{
    const int32_t BW = FNCBorder.Left + FNCBorder.Right, BH = FNCBorder.Top + FNCBorder.Bottom;
    // The minimum is built from the caption size, not from FMinMax, or Windows would keep the form
    // from collapsing.
    Info.ptMinTrackSize = {BW + FCaptionSize.X, BH + FCaptionSize.Y};
    Info.ptMaxTrackSize = {BW + FMinMax.Right, BH + FMinMax.Bottom};
}

void TCustomWPForm::WMSizing(TMessage& Message)
{
    TRect& R = *reinterpret_cast<TRect*>(Message.LParam);
    // R is the drag rectangle in Windows' own memory, so clipping it here changes the size the
    // user gets.
    ClipWindowSize(int32_t(Message.WParam), R);
    const bool Changed = R.Right - R.Left != Width() || R.Bottom - R.Top != Height();
    // The parent's drawing is held until the posted message arrives and WndProc releases it. Only
    // one window can be locked at a time, so the message is posted only when the lock succeeded.
    if (Changed && (Options & wpNoFlickerSizing) && Parent() && LockWindowUpdate(Parent()->Handle()))
        PostMessage(Handle(), WM_WPUNLOCKUPDATE, 0, 0);
    TForm::WndProc(Message);
    Message.Result = 1;
}

void TCustomWPForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCCALCSIZE:
        WMNCCalcSize(Message);
        return;
    case WM_NCHITTEST:
        Message.Result = WMNCHitTest(Message);
        return;
    case WM_GETMINMAXINFO:
        // TForm fills in its own limits first, so the form's limits have the last word.
        TForm::WndProc(Message);
        WMGetMinMaxInfo(*reinterpret_cast<TMinMaxInfo*>(Message.LParam));
        return;
    case WM_WINDOWPOSCHANGING: {
        WMWindowPosChanging(*reinterpret_cast<TWindowPos*>(Message.LParam));
        // The framework snaps by itself; the form's own snapping stays out of this change.
        const bool Snap = ScreenSnap;
        ScreenSnap = false;
        TForm::WndProc(Message);
        ScreenSnap = Snap;
        Message.Result = 0;
        return;
    }
    case WM_WINDOWPOSCHANGED:
        UpdateLastSize();
        break;
    case WM_SIZING:
        WMSizing(Message);
        return;
    case WM_WPUNLOCKUPDATE:
        LockWindowUpdate(nullptr);
        if (Parent())
            Parent()->Update();
        return;
    case WM_ERASEBKGND:
        // Claims that the background is erased; WM_PAINT draws everything, which avoids a flash in
        // between.
        Message.Result = 1;
        return;
    case WM_PAINT: {
        TWMPaintEx Paint = TWMPaintEx::From(Message);
        PaintQuickWindow(*this, Paint);
        return;
    }
    case WM_SETCURSOR:
        TForm::WndProc(Message);
        // Over a window disabled by a modal form: the plain arrow, not a sizing cursor.
        if (int16_t(Message.LParam & 0xFFFF) == HTERROR &&
            (HWND(Message.WParam) == Handle() || (Application && Application->ModalLevel() > 0))) {
            ::SetCursor(Screen->Cursors(crDefault));
            Message.Result = 1;
        }
        return;
    case CM_CONTROLCHANGE:
        // The control's area is invalidated before TForm handles the change.
        if (auto* Child = reinterpret_cast<TControl*>(Message.WParam)) {
            RedrawControlArea(*Child);
            InvalidatePaintList(*this);
        }
        TForm::WndProc(Message);
        return;
    case CM_SHOWINGCHANGED:
        ShowingChanged(Message);
        return;
    case WM_TOUCH:
        if (TouchEngine)
            TouchEngine->WMTouch(*this, Message);
        TForm::WndProc(Message);
        return;
    case WM_TOUCHHITTESTING:
        Message.Result = TouchHitTest(*reinterpret_cast<const TTouchHitTestingInput*>(Message.LParam));
        return;
    case WM_GESTURENOTIFY:
        GestureNotify(Message);
        return;
    }
    TForm::WndProc(Message);
}

// Scales the limits, borders and snap distance along with the controls, while the form keeps its
// top-left corner. Scaled multiplies before it divides and truncates: 9 at 150/100 becomes 13.
void TCustomWPForm::ChangeScale(int32_t M, int32_t D)
{
    auto Scaled = [M, D](int32_t V) { return M * V / D; };
    DisableAlign();
    const int32_t OldLeft = Left(), OldTop = Top();
    const TPoint OldCaption = FCaptionSize;
    TForm::ChangeScale(M, D);
    SetBounds(OldLeft, OldTop, Width(), Height());
    const TRect& MM = FMinMax;
    SetMinMax({Scaled(MM.Left), Scaled(MM.Top), Scaled(MM.Right), Scaled(MM.Bottom)});
    const TRect& B = FWindowBorder;
    SetWindowBorder({Scaled(B.Left), Scaled(B.Top), Scaled(B.Right), Scaled(B.Bottom)});
    // Taken from the saved value, because SetMinMax above has overwritten FCaptionSize with the
    // new minimum.
    FCaptionSize = {Scaled(OldCaption.X), Scaled(OldCaption.Y)};
    SnapBuffer = Scaled(SnapBuffer);
    SetHasWindowBorder(HasWindowBorder);
    EnableAlign();
}

void TCustomWPForm::SetVisible(bool Value)
{
    if (Value)
        Show();
    else
        Hide();
}

// The cast goes by number, so both enumerations must keep their states in the same order.
TPlacementWindowState TCustomWPForm::GetWindowState() const { return TPlacementWindowState(WindowState()); }

void TCustomWPForm::SetWindowState(TPlacementWindowState State) { TForm::SetWindowState(TWindowState(State)); }

// Gives the normal position even while the form is maximized or minimized, or the plain bounds
// when there is no window yet.
TPlacementBounds TCustomWPForm::GetRestoredBounds() const
{
    TWindowPlacement Placement;
    if (!PlacementOf(const_cast<TCustomWPForm&>(*this), Placement))
        return GetBounds();
    const TRect& N = Placement.rcNormalPosition;
    return {N.Left, N.Top, N.Right - N.Left, N.Bottom - N.Top};
}

void TCustomWPForm::SetRestoredBounds(const TPlacementBounds& B, bool Hide)
{
    TWindowPlacement Placement;
    if (!PlacementOf(*this, Placement))
        return;
    Placement.rcNormalPosition = {B.Left, B.Top, B.Left + B.Width, B.Top + B.Height};
    // Otherwise the show command just read is applied again, which keeps the present state.
    if (Hide)
        Placement.showCmd = SW_HIDE;
    SetWindowPlacement(Handle(), Placement);
}

TPlacementBounds TCustomWPForm::GetBounds_Safe() const
{
    TRect R;
    const_cast<TCustomWPForm&>(*this).GetBounds_Safe(R);
    // Right and Bottom already hold width and height here, so nothing is subtracted.
    return {R.Left, R.Top, R.Right, R.Bottom};
}

void TCustomWPForm::SetBounds_Safe(const TPlacementBounds& B) { SetBounds_Safe(B.Left, B.Top, B.Width, B.Height); }
