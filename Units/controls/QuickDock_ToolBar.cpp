/*
 * Turns mouse, touch and docking events on the bar into dragging and sizing. WndProc sorts a press
 * by where it lands: the grip hides the bar or goes to StartGripDrag, while the strip sets
 * CurrentAction, after which mouse moves go to SizeTo until the button comes up. Sizing and dock
 * drags share FIsDragged, whose changes SetIsDragged reports. Once a sizing or a width reset is
 * done, the parent control bar drops its bands so that they are rebuilt from the new bounds.
 */
#include "Units/controls/QuickDock_ToolBar.h"

#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/controls/QuickDock_DragPreview.h"
#include "Units/controls/QuickDock_FloatForm.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Docking.h"
#include "platform/win/MouseInput.h"

TQuickToolBar::TQuickToolBar(TComponent* AOwner) : TWPControl(AOwner)
{
    SetNoFlicker(true);
    DragKind = TDragKind::dkDock;
    // A factory, not a window: the form it makes releases itself when its last client leaves, so
    // each floating needs a new one.
    FloatingDockSiteClass = [](TComponent* Owner) -> TWinControl* { return new TQuickDockForm(Owner); };
    ControlStyle |= csDoubleClicks;
}

void TQuickToolBar::SetIsDragged(bool Value)
{
    if (Value == FIsDragged)
        return;
    FIsDragged = Value;
    if (OnDragChanged)
        OnDragChanged(*this);
}

void TQuickToolBar::ResetWidth()
{
    SetWidth(DefaultWidth);
    ResetParentBands();
}

void TQuickToolBar::ResetParentBands()
{
    // Rebuilt from the bars' places at the bar's next alignment.
    if (auto* Bar = dynamic_cast<TQuickControlBar*>(Parent()))
        Bar->ResetDockItems();
}

void TQuickToolBar::ChangeScale(int32_t M, int32_t D)
{
    TWPControl::ChangeScale(M, D);
    // Multiplied before dividing, as these are whole numbers: 8 scaled by 144/96 gives 12, while
    // 144/96 taken first would be 1 and leave 8.
    FHandleSize = FHandleSize * M / D;
}

void TQuickToolBar::StartGripDrag(const TMessage& Message)
{
    if (Floating()) {
        BeginDrag(false, -1);
        return;
    }
    TWinControl* P = Parent();
    if (!P || !P->HandleAllocated())
        return;
    // The press is in this bar's coordinates and the parent reads it in its own, so it is
    // converted by way of the screen: (3, 5) in a bar at (100, 26) arrives as (103, 31).
    const TPoint At = P->ScreenToClient(ClientToScreen(PointFromLParam(Message.LParam)));
    PostMessage(P->Handle(), Message.Msg, Message.WParam, PointToLParam(At));
}

void TQuickToolBar::SizeTo(int32_t ScreenX)
{
    // HitPoint keeps the pointer's distance from the right edge constant: pressed at screen x 500
    // with a width of 200 it is 300, so moving to 530 asks for 230. CheckNewSize may alter W or
    // refuse it.
    int32_t W = ScreenX - HitPoint, H = Height();
    if (CheckNewSize(W, H))
        SetWidth(W);
}

LRESULT TQuickToolBar::TouchHitTest(const TTouchHitTestingInput& Input)
{
    // A lower score is better, and on a tie the later candidate wins.
    TTouchHitTestingProximityEvaluation Best;
    auto Evaluate = [&](const TRect& Client) {
        const TPoint O = ClientToScreen({Client.Left, Client.Top});
        TTouchHitTestingProximityEvaluation E;
        if (EvaluateProximityToRect({O.X, O.Y, O.X + Client.Right - Client.Left, O.Y + Client.Bottom - Client.Top},
                                    Input, E) &&
            E.score <= Best.score)
            Best = E;
    };
    // With a popup menu the whole bar is a touch target; without one, just the grip and, when
    // sizable, the strip.
    if (PopupMenu()) {
        Evaluate({0, 0, Width(), Height()});
    } else if (FHandleSize > 0) {
        Evaluate({0, 0, FHandleSize, Height()});
        if (FOptions & qtbHSizable)
            Evaluate({Width() - FHandleSize, 0, Width(), Height()});
    }
    EvaluateTouchTargets(Input, Best);
    return PackTouchHitTestingProximityEvaluation(Input, Best);
}

void TQuickToolBar::WndProc(TMessage& Message)
{
    // Decoded before the message is known; it is a position in the mouse cases, and those are the
    // ones that read it.
    const TPoint P = PointFromLParam(Message.LParam);
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        // Tested before the strip, so the grip wins where they overlap: at width 12 and handle
        // size 8, x 4 to 7 lies in both.
        if (InGrip(P)) {
            if (Message.WParam & MK_SHIFT) {
                Hide();
            } else {
                BringToFront();
                StartGripDrag(Message);
            }
            return;
        }
        if (InStrip(P)) {
            CurrentAction = 1;
            HitPoint = ClientToScreen(P).X - Width();
            SetIsDragged(true);
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (InGrip(P)) {
            // The second press of a double click comes as this message instead of WM_LBUTTONDOWN,
            // so the grip has to start its drag here too.
            StartGripDrag(Message);
            return;
        }
        if (InStrip(P)) {
            ResetWidth();
            return;
        }
        break;
    case WM_MBUTTONDOWN:
        if (InStrip(P)) {
            ResetWidth();
            return;
        }
        break;
    case WM_MOUSEMOVE:
        if (CurrentAction == 1)
            SizeTo(ClientToScreen(P).X);
        else
            SetCursor(InStrip(P) ? crSizeWE : InGrip(P) ? crToolbarGrip : crDefault);
        break;
    case WM_LBUTTONUP:
        if (CurrentAction != 0) {
            CurrentAction = 0;
            SetIsDragged(false);
            ResetParentBands();
        }
        break;
    case WM_TOUCHHITTESTING:
        Message.Result = TouchHitTest(*reinterpret_cast<const TTouchHitTestingInput*>(Message.LParam));
        return;
    case CM_VISIBLECHANGED:
        TWPControl::WndProc(Message);
        // Told after the base has handled the change, and not while the bar is being destroyed.
        if (!Destroying() && OnVisibleChanged)
            OnVisibleChanged(*this);
        return;
    }
    TWPControl::WndProc(Message);
}

void TQuickToolBar::DoStartDock(TDragDockObject*& DragObject)
{
    TWPControl::DoStartDock(DragObject);
    // The preview does the snapping during the drag; DoEndDock turns the form's own back on.
    if (auto* Form = dynamic_cast<TCustomForm*>(HostDockSite()))
        Form->ScreenSnap = false;
    // The preview replaces whatever the handler made; one it made itself is its own.
    if (DragObject && DragObject->FreesItself())
        delete DragObject;
    DragObject = new TDragDockObjectEx_AlphaBlend(*this);
    SetIsDragged(true);
}

void TQuickToolBar::DoEndDock(TObject* Target, int32_t X, int32_t Y)
{
    if (auto* Form = dynamic_cast<TCustomForm*>(HostDockSite())) {
        // Set before the two moves below, because TQuickDockForm snaps a move only while this is
        // on.
        Form->ScreenSnap = true;
        // Moved there and back, so that it snaps where it landed.
        Form->SetLeft(Form->Left() + 1);
        Form->SetLeft(Form->Left() - 1);
    }
    SetIsDragged(false);
    TWPControl::DoEndDock(Target, X, Y);
    if (!Floating() || !Application)
        return;
    // The keyboard goes back to the main window, to the control that had it there.
    TCustomForm* Main = Application->MainForm();
    if (!Main || !Main->CanFocus())
        return;
    if (TWinControl* Active = Main->ActiveControl(); Active && Active->CanFocus())
        Active->SetFocus();
    else
        Main->SetFocus();
}

TPlacedControl* TQuickToolBar::GetParent() const { return dynamic_cast<TPlacedControl*>(Parent()); }

TPlacedControl* TQuickToolBar::GetHostDockSite() const { return dynamic_cast<TPlacedControl*>(HostDockSite()); }

void TQuickToolBar::FloatAt(const TPlacementBounds& B)
{
    SetBounds(Left(), Top(), B.Width, B.Height);
    // ManualFloat takes edges, not sizes: left 100, top 200, width 300, height 26 become {100,
    // 200, 400, 226}.
    ManualFloat({B.Left, B.Top, B.Left + B.Width, B.Top + B.Height});
}

void TQuickToolBar::DockInto(TPlacedControl* Site)
{
    // The bar docks at its present bounds, so a caller restoring a place sets them first. A site
    // that is null or not a windowed control leaves the bar where it is.
    if (auto* W = dynamic_cast<TWinControl*>(Site))
        ManualDock(W, BoundsRect());
}
