/*
 * Acts on windows through system calls and messages, mostly with small independent functions. The
 * begin and end pairs carry state between calls: the redraw pair counts in the control's Tag, the
 * window lock in one variable for the whole program. Calls that must not create a window check
 * HandleAllocated first, since asking a control for its Handle creates one.
 */
#include "Units/gui/FormWindowTools.h"

#include "Units/base/WindowTools.h"
#include "platform/vcl/Application.h"
#include "platform/win/Painting.h"

namespace {

HWND LockedWindow = nullptr;

constexpr UINT RedrawWhole = RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE;

// WM_SETREDRAW also switches the window's visible style, so turning it on for a hidden control
// would show its window.
bool HasVisibleWindow(TWinControl& Control)
{
    return Control.Visible() && Control.HandleAllocated();
}

struct TButtonMessages {
    UINT Up, Down;
    WPARAM Keys;
};

TButtonMessages ButtonMessages(int32_t Button)
{
    switch (Button) {
    case 0: return {WM_LBUTTONUP, WM_LBUTTONDOWN, MK_LBUTTON};
    case 1: return {WM_RBUTTONUP, WM_RBUTTONDOWN, MK_RBUTTON};
    // For the extra buttons the high word of WParam tells which one it is, 1 or 2.
    case 3: return {WM_XBUTTONUP, WM_XBUTTONDOWN, WPARAM(1) << 16};
    case 4: return {WM_XBUTTONUP, WM_XBUTTONDOWN, WPARAM(2) << 16};
    default: return {WM_MBUTTONUP, WM_MBUTTONDOWN, MK_MBUTTON};
    }
}

LPARAM CursorIn(TControl& Control)
{
    TPoint P;
    GetCursorPos(P);
    return PointToLParam(Control.ScreenToClient(P));
}

} // namespace

void DisableRedraw(TWinControl& Control)
{
    if (HasVisibleWindow(Control))
        SendMessage(Control.Handle(), WM_SETREDRAW, 0, 0);
}

void EnableRedraw(TWinControl& Control, UINT Flags)
{
    if (!HasVisibleWindow(Control))
        return;
    SendMessage(Control.Handle(), WM_SETREDRAW, 1, 0);
    // What was drawn while redrawing was off is lost, so the window has to be painted anew.
    RedrawWindow(Control.Handle(), nullptr, nullptr, Flags);
}

void BeginNoRedraw(TWinControl& Control)
{
    // Nested begins take Tag from 0 to 1 to 2, and only the first one turns redrawing off; the
    // ends go back to 1 and 0, and only the last one redraws. The Tag must therefore start at 0
    // and serve nothing else meanwhile.
    if (Control.Tag++ == 0)
        DisableRedraw(Control);
}

void EndNoRedraw(TWinControl& Control)
{
    if (--Control.Tag == 0)
        EnableRedraw(Control, RedrawWhole);
}

void BeginLockWindowUpdate(TWinControl& Control)
{
    // The handle is kept only when the system grants the lock, so a begin that failed makes its
    // end do nothing.
    if (!LockedWindow && LockWindowUpdate(Control.Handle()))
        LockedWindow = Control.Handle();
}

void EndLockWindowUpdate(TWinControl& Control)
{
    if (!LockedWindow || !Control.HandleAllocated() || Control.Handle() != LockedWindow)
        return;
    LockWindowUpdate(nullptr);
    RedrawWindow(LockedWindow, nullptr, nullptr, RedrawWhole);
    LockedWindow = nullptr;
}

void HideWindowRegion(TWinControl& Control)
{
    HRGN Empty = CreateRectRgn(0, 0, 0, 0);
    // On success the system owns the region and it must not be deleted; on failure it is still
    // ours to free.
    if (SetWindowRgn(Control.Handle(), Empty, true) == 0)
        DeleteObject(Empty);
}

void ResetWindowRegion(TWinControl& Control)
{
    SetWindowRgn(Control.Handle(), nullptr, true);
    UpdateWindow(Control.Handle());
}

TCustomForm* FindParentForm(TControl* Control)
{
    for (TControl* C = Control; C; C = C->Parent())
        if (auto* Form = dynamic_cast<TCustomForm*>(C))
            return Form;
    return nullptr;
}

bool IsControlWithin(const TControl* Control, const TControl* Ancestor)
{
    for (const TControl* C = Control; C; C = C->Parent())
        if (C == Ancestor)
            return true;
    return false;
}

void MinimizeApplication()
{
    TCustomForm* Main = Application ? Application->MainForm() : nullptr;
    // Skipping a window already minimised keeps the two top-most calls paired, one for each change
    // of state.
    if (!Main || !Main->HandleAllocated() || IsIconic(Main->Handle()))
        return;
    Application->NormalizeTopMosts();
    ShowWindowNoAnimation(Main->Handle(), SW_MINIMIZE);
}

void RestoreApplication()
{
    TCustomForm* Main = Application ? Application->MainForm() : nullptr;
    if (!Main || !Main->HandleAllocated() || !IsIconic(Main->Handle()))
        return;
    ShowWindowNoAnimation(Main->Handle(), SW_RESTORE);
    // After the restore, the reverse of the order used to minimise.
    Application->RestoreTopMosts();
}

void ToggleFormVisible(TCustomForm& Form, bool CloseWhenFree)
{
    if (!Form.Visible())
        Form.Show();
    else if (Form.Active() || (!Form.Parent() && CloseWhenFree))
        Form.Close();
    else
        Form.SetFocus();
}

void TransferMouseButton(TControl& Source, TControl* Target, int32_t Button, TShiftState Shift, int32_t X,
                         int32_t Y)
{
    const TButtonMessages M = ButtonMessages(Button);
    WPARAM Keys = M.Keys;
    if (Shift & ssCtrl)
        Keys |= MK_CONTROL;
    if (Shift & ssShift)
        Keys |= MK_SHIFT;
    // The up message goes first, so Source can end its own press before Target begins one. Both
    // are performed directly and are handled before this returns; without a Target only the
    // release happens.
    Source.Perform(M.Up, Keys, PointToLParam({X, Y}));
    if (!Target)
        return;
    // With Source at screen (100, 50) and Target at (80, 40), the point (5, 5) becomes (25, 15).
    const TPoint At = Target->ScreenToClient(Source.ClientToScreen({X, Y}));
    Target->Perform(M.Down, Keys, PointToLParam(At));
}

void PerformMouseMove(TControl& Control)
{
    Control.Perform(WM_MOUSEMOVE, 0, CursorIn(Control));
}

void PostMouseMove(TWinControl& Control)
{
    // The position is taken now, though the message is handled later from the queue.
    PostMessage(Control.Handle(), WM_MOUSEMOVE, 0, CursorIn(Control));
}

bool IsCaptureDragging(TControl& Control, int32_t X, int32_t Y, int32_t Threshold)
{
    return GetCaptureControl() == &Control && IsDragBeyondThreshold(X, Y, Threshold);
}

void MoveParentKeepingPosition(TControl& Window, TWinControl* NewParent)
{
    if (Window.Parent() == NewParent)
        return;
    // Left and Top count from the old parent, so the screen position must be taken before
    // SetParent. A Left of 10 in a parent at screen 200 is 210, which in a new parent at 150
    // becomes 60.
    TPoint Screen{Window.Left(), Window.Top()};
    if (TWinControl* Old = Window.Parent())
        Screen = Old->ClientToScreen(Screen);
    Window.SetParent(NewParent);
    const TPoint At = NewParent ? NewParent->ScreenToClient(Screen) : Screen;
    Window.SetBounds(At.X, At.Y, Window.Width(), Window.Height());
}
