/*
 * Keeps a window and the control docked in it in step. Docking puts the client at the origin and
 * realigns, which fits the window to it; when the last client leaves, the form releases itself.
 * Visibility passes both ways: VisibleChanged hands the form's to its clients, and the dock
 * notification in WndProc hands a client's back. WndProc also reports client hits as caption, so a
 * press comes in as a non-client one and NCLButtonDown can turn it into a drag of the client.
 */
#include "Units/controls/QuickDock_FloatForm.h"

#include <climits>

#include "Units/controls/QuickDock_ToolBar.h"
#include "platform/vcl/Docking.h"
#include "platform/win/MouseInput.h"

TQuickDockForm::TQuickDockForm(TComponent* AOwner) : TCustomWPForm(AOwner)
{
    // What the form's resource sets: a plain window around its tool bar.
    SetBorderStyle(TFormBorderStyle::bsNone);
    ScreenSnap = true;
    NoActivate = true;
    SetFormStyle(TFormStyle::fsNormal);
    DockSite = true;
}

void TQuickDockForm::CreateParams(TCreateParams& Params)
{
    TCustomWPForm::CreateParams(Params);
    Params.ClassStyle |= CS_HREDRAW | CS_VREDRAW;
    // Window managers give the focus to what is clicked unless the window refuses it.
    Params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
}

void TQuickDockForm::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomWPForm::AlignControls(AControl, Rect);
    // Without a docked client there is no size to follow and no DockClients(0) to ask.
    if (Destroying() || DockClientCount() == 0)
        return;
    TControl& Client = *DockClients(0);
    SetClientBounds(INT_MAX, INT_MAX, Client.Width(), Client.Height());
}

void TQuickDockForm::DockOver(TDragDockObject& Source, int32_t X, int32_t Y, TDragState State, bool& Accept)
{
    TCustomWPForm::DockOver(Source, X, Y, State, Accept);
    // The base's consent is withdrawn once a client is docked, since the sizing and the drag look
    // at DockClients(0) alone.
    Accept = Accept && DockClientCount() == 0;
}

void TQuickDockForm::DoAddDockClient(TControl& Client, const TRect& ARect)
{
    TCustomWPForm::DoAddDockClient(Client, ARect);
    // Placed before Realign, because AlignControls takes the window's size from the client.
    Client.SetBounds(0, 0, Client.Width(), Client.Height());
    Realign();
    if (!Loading())
        SetVisible(true);
}

void TQuickDockForm::DoRemoveDockClient(TControl& Client)
{
    TCustomWPForm::DoRemoveDockClient(Client);
    // Release puts the destruction off until pending handlers are done; the form is still inside
    // its own undocking here.
    if (DockClientCount() == 0)
        Release();
}

void TQuickDockForm::NCLButtonDown(TMessage& Message)
{
    if (Message.WParam == HTCAPTION && DragKind != TDragKind::dkDock && !(ComponentState() & csDesigning) &&
        !IsIconic(Handle()) && DockClientCount() > 0) {
        // Place, size and z-order are all excluded, so the call is there to activate the window:
        // the default caption handling is bypassed on this path, and the drag below depends on
        // Active().
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
        PostMessage(Handle(), WM_NCLBUTTONUP, Message.WParam, Message.LParam);
        if (Active())
            DockClients(0)->BeginDrag(true, -1);
        return;
    }
    TCustomWPForm::WndProc(Message);
}

void TQuickDockForm::ControlListChange(TMessage& Message)
{
    TCustomWPForm::WndProc(Message);
    auto* Control = reinterpret_cast<TControl*>(Message.WParam);
    // A zero LParam marks a removal; a control being inserted needs nothing more.
    if (Message.LParam || !Control)
        return;
    Perform(CM_UNDOCKCLIENT, 0, LPARAM(Control));
    // Taken out some other way than docking elsewhere: it no longer lives here.
    if (Control->HostDockSite() == this)
        Control->Dock(NoDockSite, Control->BoundsRect());
}

void TQuickDockForm::VisibleChanged(TMessage& Message)
{
    TCustomWPForm::WndProc(Message);
    if (Destroying())
        return;
    for (int32_t i = 0; i < DockClientCount(); ++i) {
        TControl* Client = DockClients(i);
        Client->SetVisible(Visible());
        // The sender is this form, whereas the bar's own CM_VISIBLECHANGED handler passes the bar.
        if (auto* Bar = dynamic_cast<TQuickToolBar*>(Client); Bar && Bar->OnVisibleChanged)
            Bar->OnVisibleChanged(*this);
    }
}

void TQuickDockForm::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
        TCustomWPForm::WndProc(Message);
        // The click is still delivered, but without activation the window would not come to the
        // top by itself, hence the explicit raise.
        Message.Result = MA_NOACTIVATE;
        SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        return;
    case WM_NCHITTEST:
        TCustomWPForm::WndProc(Message);
        if (Message.Result == HTCLIENT && !(ComponentState() & csDesigning))
            Message.Result = HTCAPTION;
        return;
    case WM_NCLBUTTONDOWN: NCLButtonDown(Message); return;
    case WM_WINDOWPOSCHANGING: {
        TCustomWPForm::WndProc(Message);
        // Snapped to the work area's edges and the other windows wherever it is put.
        auto& P = *reinterpret_cast<TWindowPos*>(Message.LParam);
        // With SWP_NOMOVE the x and y mean nothing, and a parented form is not placed in screen
        // coordinates. Just the corner is taken back from R, so snapping leaves the size alone.
        if (ScreenSnap && !(P.flags & SWP_NOMOVE) && !Parent()) {
            TRect R{P.x, P.y, P.x + P.cx, P.y + P.cy};
            ClipWindowSize(0, R);
            P.x = R.Left;
            P.y = R.Top;
        }
        return;
    }
    case CM_CONTROLLISTCHANGE: ControlListChange(Message); return;
    case CM_VISIBLECHANGED: VisibleChanged(Message); return;
    case CM_DOCKNOTIFICATION: {
        TCustomWPForm::WndProc(Message);
        auto* Client = reinterpret_cast<TControl*>(Message.WParam);
        auto* Rec = reinterpret_cast<const TDockNotifyRec*>(Message.LParam);
        if (Client && Rec && Rec->ClientMsg == CM_VISIBLECHANGED)
            SetVisible(Client->Visible());
        return;
    }
    }
    TCustomWPForm::WndProc(Message);
}
