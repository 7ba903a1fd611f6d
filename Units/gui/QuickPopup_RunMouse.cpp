// The mouse in an open vector menu: hovering and selecting, clicks that execute items, clicks
// outside that close the menu (and may reach what they fall on), dragging items out, and the
// wheel.
#include <climits>
#include <cstdlib>

#include "Units/base/VistaUtil.h"
#include "Units/base/WindowTools.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickPopup_RunState.h"
#include "Units/gui/QuickPopup_Window.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/win/Monitors.h"
#include "platform/win/MouseInput.h"

namespace {

constexpr int32_t IgnoreUpDistance = 16; // pixels the pointer moves before a release counts

// A null Item is allowed: dynamic_cast of a null pointer gives null, so callers can pass the
// result of ItemAtPos or SelectedItem without a check.
bool IsDraggable(const TMenuItem* Item)
{
    const auto* Quick = dynamic_cast<const TQuickMenuItem*>(Item);
    return Quick && (Quick->Flags & qmfDraggable);
}

bool IsNoClick(const TMenuItem& Item)
{
    const auto* Quick = dynamic_cast<const TQuickMenuItem*>(&Item);
    return Quick && (Quick->Flags & qmfNoClick);
}

// An origin X of INT_MAX means that no drag is waiting. SelectItem of the window writes the same
// value, so a change of selection also ends a waiting drag.
bool DragPending() { return GetDragOrigin().X != INT_MAX; }

void CancelDrag() { SetDragOrigin(INT_MAX, 0); }

} // namespace

uint32_t MenuPointerFlags(LPARAM ExtraInfo)
{
    return (MouseKeysToShiftState(0, ExtraInfo) & (ssTouch | ssPen)) | (IsPenButtonMessage(ExtraInfo) ? MenuPenButtonFlag : 0);
}

void TQuickPopupMenu::MouseHandler(TMsg& Msg)
{
    // Messages for a child control of a menu window bypass everything below, so a release on the
    // scroll bar neither executes a row nor uses up IgnoreFirstMouseUp.
    for (int32_t I = 0; I < MenuStack.Count(); ++I)
        if (Msg.hwnd && IsChild(Window(I)->Handle(), Msg.hwnd)) {
            DispatchMessage(Msg); // the scroll bar
            return;
        }
    const UINT M = Msg.message;
    if (M == WM_LBUTTONUP || M == WM_RBUTTONUP) {
        ReleaseCapture();
        // One release is swallowed, so that letting go of the button right after opening does not
        // pick a row. MouseMove clears the flag early once the pointer has gone far enough, and
        // then press, slide and release picks an item.
        if (IgnoreFirstMouseUp) {
            IgnoreFirstMouseUp = false;
            return;
        }
    }
    const TPoint P = Msg.pt;
    TQuickPopupMenuWindow* W = nullptr;
    // Searched from the top of the stack down, so where a sub-menu overlaps its parent the
    // sub-menu gets the pointer.
    for (int32_t I = MenuStack.Count() - 1; I >= 0 && !W; --I)
        if (PtInRect(Window(I)->BoundsRect(), P))
            W = Window(I);
    // A press outside every window closes the menu and may reach what it falls on.
    if (!W && (M == WM_LBUTTONDOWN || M == WM_RBUTTONDOWN || M == WM_MBUTTONDOWN || M == WM_XBUTTONDOWN)) {
        CloseWindow(nullptr);
        PassClickOn(Msg);
        return;
    }
    switch (M) {
    case WM_MOUSEMOVE:
        MouseMove(W, Msg);
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        // W is not null here, since a press outside every window has returned above. Gliding stops
        // first, so that the row is looked up in a list that stands still.
        W->ScrollBar->CancelInertia();
        const TPoint C = W->ScreenToClient(P);
        ButtonDown = M == WM_RBUTTONDOWN ? TMenuButton::mbRightButton : TMenuButton::mbLeftButton;
        if (M == WM_LBUTTONDOWN && IsDraggable(W->ItemAtPos(C.X, C.Y)))
            SetDragOrigin(P.X, P.Y);
        return;
    }
    // Windows sends a double-click message in place of the second press, so the item runs on that
    // press, with ssDouble, and not on the release after it.
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: {
        CancelDrag();
        const bool Double = M == WM_LBUTTONDBLCLK || M == WM_RBUTTONDBLCLK;
        if (!W) {
            // A release outside closes the menu only after a press was noted in ButtonDown;
            // without one the menu stays open.
            if (ButtonDown != TMenuButton::mbNone || Double) {
                StopItemTimer();
                CloseWindow(nullptr);
            }
            return;
        }
        const TPoint C = W->ScreenToClient(P);
        if (TMenuItem* Item = W->ItemAtPos(C.X, C.Y); Item && !IsNoClick(*Item)) {
            const bool Right = M == WM_RBUTTONUP || M == WM_RBUTTONDBLCLK;
            ExecuteItem(*Item, (Double ? ssDouble : 0) | (Right ? ssRight : ssLeft) | MenuPointerFlags(Msg.ExtraInfo));
        }
        return;
    }
    case WM_MOUSEWHEEL:
        MouseWheel(Msg);
        return;
    }
}

void TQuickPopupMenu::MouseMove(TQuickPopupMenuWindow* W, const TMsg& Msg)
{
    const TPoint P = Msg.pt;
    // Either axis is enough: 17 pixels sideways clears the flag, 16 pixels on both axes does not.
    if (IgnoreFirstMouseUp &&
        (std::abs(P.X - StartPoint.X) > IgnoreUpDistance || std::abs(P.Y - StartPoint.Y) > IgnoreUpDistance))
        IgnoreFirstMouseUp = false;
    // Windows also sends moves when the pointer has not moved, for example when a window appears
    // under it. Comparing with LastMouse keeps those from taking the selection away from the
    // keyboard. While a drag waits, the selection stays on the pressed row.
    if (W && P != PopupMenuRun.LastMouse && !DragPending()) {
        HoverRule(*W);
        const TPoint C = W->ScreenToClient(P);
        TMenuItem* Item = W->ItemAtPos(C.X, C.Y);
        if (Item != W->SelectedItem) {
            W->SelectItem(Item, false, false);
            if (Item)
                HoverTiming(*W, *Item);
        }
    } else if (W && P != PopupMenuRun.LastMouse && IsDragBeyondThreshold(P.X, P.Y, -1)) {
        // The drag is cancelled after the start, so further moves do not start it again.
        StartDrag(*W, P);
        CancelDrag();
    } else if (!W && PopupMenuRun.Bar && Msg.hwnd && Msg.hwnd == PopupMenuRun.BarWnd) {
        // Sliding onto another title switches menus.
        DispatchMessage(Msg);
    }
    PopupMenuRun.LastMouse = P;
}

void TQuickPopupMenu::StartDrag(TQuickPopupMenuWindow& W, TPoint P)
{
    // The selected row is dragged, not the one under P, because the pointer may have crossed into
    // a neighbour before the threshold was passed.
    TMenuItem* Item = W.SelectedItem;
    if (!IsDraggable(Item) || !IsSelectableItem(*Item))
        return;
    TempDragDIB = W.PaintItemPicture(*Item);
    const TRect Row = W.ItemRowRect(Item->MenuIndex());
    const TPoint TopLeft = W.ClientToScreen({Row.Left, Row.Top});
    // The grip inside the picture, counted from 1: the pointer at (110, 57) on a row whose corner
    // is at (100, 50) gives (11, 8).
    TempDragPoint = {P.X - TopLeft.X + 1, P.Y - TopLeft.Y + 1};
    FHasDragged = true;
    // The item's handler runs the drag (ExecuteDrag) once the menu has closed.
    ExecuteItem(*Item, 0);
}

void TQuickPopupMenu::MouseWheel(const TMsg& Msg)
{
    TQuickPopupMenuWindow* T = TopWindow();
    if (!(FOptions & poScrollOnMouseWheel) || !T)
        return;
    TQuickWinControl& Bar = T->ScrollBar->Control();
    if (Bar.Visible()) {
        Bar.Perform(WM_MOUSEWHEEL, Msg.wParam, Msg.lParam);
        return;
    }
    // The high word is a signed distance, negative towards the user: -120 gives 1 and VK_DOWN, 120
    // gives -1 and VK_UP. A larger turn still presses one key per message.
    const int32_t Steps = -int16_t(uint16_t(Msg.wParam >> 16)) / WHEEL_DELTA;
    PressKey(Steps >= 1 ? VK_DOWN : VK_UP);
    // The pointer follows the selection.
    if (!T->SelectedItem)
        return;
    const TRect Row = T->ItemRowRect(T->SelectedItem->MenuIndex());
    const TPoint TopLeft = T->ClientToScreen({Row.Left, Row.Top});
    const int32_t Left = TopLeft.X, Right = TopLeft.X + Row.Right - Row.Left;
    TPoint To{Msg.pt.X, TopLeft.Y + (Row.Bottom - Row.Top) / 2};
    // The pointer keeps its X unless that is outside the row or close to its edge. For a row from
    // 100 to 300, X stays within 104..295 and otherwise becomes 250.
    if (To.X < Left + 4 || To.X > Right - 5)
        To.X = Left + (Right - Left) * 3 / 4;
    SafeLogicalToPhysicalPoint(T->Handle(), To);
    if (SetPhysicalCursorPos)
        SetPhysicalCursorPos(To.X, To.Y);
    else
        SetCursorPos(To.X, To.Y);
}

void TQuickPopupMenu::PassClickOn(const TMsg& Msg)
{
    if (FInMenuLoop || (FOptions & poEatClicks) || !Msg.hwnd)
        return;
    // A click on the control that opened the menu only closes it.
    if (PopupComponent() && !(FOptions & poClickAnyOutside)) {
        TControl* Under = nullptr;
        // If the search throws, Under stays null and the click is passed on.
        try {
            Under = FindDragTarget(Msg.pt, false);
        } catch (const std::exception&) {
        }
        if (Under && Under == PopupComponent())
            return;
    }
    const uint32_t Flags = MenuPointerFlags(Msg.ExtraInfo);
    // A message carries only wParam and lParam, so the touch and pen marks travel as extra bits
    // above the key flags: a touch with the left button down gives 0x4001.
    const WPARAM Keys = Msg.wParam | (Flags & ssTouch ? 0x4000 : 0) | (Flags & ssPen ? 0x8000 : 0) |
                        (Flags & MenuPenButtonFlag ? 0x10000 : 0);
    // The move is handed over at once: the closed windows' release drops the pending moves.
    SendMessage(Msg.hwnd, WM_MOUSEMOVE, Keys, Msg.lParam);
    // Posted, not sent, so the press is handled from the message loop after this handler has
    // returned.
    PostMessage(Msg.hwnd, Msg.message, Keys, Msg.lParam);
}
