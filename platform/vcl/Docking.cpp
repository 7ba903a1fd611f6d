/*
 * Runs dock drags and the docking they end in, for controls and for the windows that host them.
 * BeginDrag records the drag in GDrag and captures the mouse; DockDragMessage then turns mouse
 * moves into StartDrag and DragTo, which pick a site and ask it through DockOver. Button up,
 * Escape or a lost capture leads to FinishDrag, which drops into the site, floats the control or
 * cancels. ManualDock and ManualFloat reach the same docking code without a drag. A site's
 * FDockClients and a client's FHostDockSite describe one link from its two ends, so they have to
 * change together.
 */
#include "platform/vcl/Docking.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Input.h"
#include "platform/win/Keyboard.h"
#include "platform/win/MouseInput.h"

namespace {

// The one dock drag under way.
struct TDockDrag {
    TControl* Control = nullptr;
    // The window whose mouse messages drive the drag; moves and button releases heard by other
    // windows are left to them.
    HWND Capture = nullptr;
    TPoint Start{0, 0};
    TPoint Grab{0, 0}; // the pointer from the control's top-left corner
    int32_t Threshold = 0;
    bool Started = false;
    bool Drawn = false;
    // Null until StartDrag has run the start handler, so a started drag can still lack an object
    // while that handler is working.
    TDragDockObject* Object = nullptr;
    bool OwnsObject = false;
    TWinControl* Site = nullptr; // the site last asked, accepting or not
};
// Null when nothing is dragged. Code that ends a drag moves it out of here first, so messages sent
// during the ending find no drag and cannot end it twice.
std::unique_ptr<TDockDrag> GDrag;

TRect ScreenBounds(TControl& Control)
{
    // A control without a parent already has its position in screen coordinates.
    const TPoint P = Control.Parent() ? Control.Parent()->ClientToScreen({Control.Left(), Control.Top()})
                                      : TPoint{Control.Left(), Control.Top()};
    return {P.X, P.Y, P.X + Control.Width(), P.Y + Control.Height()};
}

// Right and bottom edges are exclusive: a rectangle from 0 to 10 contains 9 but not 10.
bool ContainsPoint(const TRect& R, TPoint P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

TRect ToClient(TWinControl& Site, const TRect& R)
{
    const TPoint P = Site.ScreenToClient({R.Left, R.Top});
    return {P.X, P.Y, P.X + R.Right - R.Left, P.Y + R.Bottom - R.Top};
}

// Adds a site before the sites nested in it, and visits children from the last index to the first.
// Stopping at a hidden control or at the dragged one leaves out everything inside it too.
void CollectDockSites(TWinControl& Control, TControl& Client, std::vector<TWinControl*>& Sites)
{
    if (&Control == &Client || !Control.Showing())
        return;
    if (Control.DockSite)
        Sites.push_back(&Control);
    for (int32_t i = Control.ControlCount() - 1; i >= 0; --i)
        if (auto* W = dynamic_cast<TWinControl*>(Control.Controls(i)))
            CollectDockSites(*W, Client, Sites);
}

bool SiteTakes(TWinControl& Site, TControl& Client, TPoint P)
{
    // The influence starts as the site's window rectangle on screen, which GetSiteInfo may
    // enlarge, shrink or veto. Without a window it starts empty and contains no point unless the
    // handler sets it.
    TRect Influence{0, 0, 0, 0};
    if (Site.HandleAllocated())
        GetWindowRect(Site.Handle(), Influence);
    bool CanDock = true;
    Site.GetSiteInfo(Client, Influence, P, CanDock);
    return CanDock && ContainsPoint(Influence, P);
}

// The dock site for the pointer: the nearest one around the window under it, else any shown
// one whose influence reaches the point. The dragged control and what it holds are no sites.
TWinControl* FindDockSite(TControl& Client, TPoint P)
{
    auto Eligible = [&Client](TWinControl* W) {
        auto* Holder = dynamic_cast<TWinControl*>(&Client);
        return W->DockSite && W->Showing() && !(Holder && Holder->ContainsControl(W));
    };
    // Walking up from the window under the pointer lets an inner site win over the one around it.
    // The search over all forms below matters for sites whose influence reaches beyond their own
    // window.
    for (TWinControl* W = TWinControl::FromHandle(WindowFromPoint(P)); W; W = W->Parent())
        if (Eligible(W) && SiteTakes(*W, Client, P))
            return W;
    std::vector<TWinControl*> Sites;
    for (int32_t i = 0; i < Screen->FormCount(); ++i)
        if (!Screen->Forms(i)->Parent())
            CollectDockSites(*Screen->Forms(i), Client, Sites);
    for (TWinControl* W : Sites)
        if (Eligible(W) && SiteTakes(*W, Client, P))
            return W;
    return nullptr;
}

void FreeObject(TDockDrag& D)
{
    // Deletes the default object made by StartDrag, or a handler's object that says it frees
    // itself. Any other object stays with the handler that supplied it.
    if (D.Object && (D.OwnsObject || D.Object->FreesItself()))
        delete D.Object;
    D.Object = nullptr;
}

void DragTo(TDockDrag& D, TPoint P)
{
    TDragDockObject& Obj = *D.Object;
    TControl& C = *D.Control;
    Obj.DragPos = P;
    // Keeps the pointer at the same spot of the control: with the pointer at (300, 200) and a grab
    // of (10, 5), the rectangle starts at (290, 195).
    Obj.DockRect = {P.X - D.Grab.X, P.Y - D.Grab.Y, P.X - D.Grab.X + C.Width(), P.Y - D.Grab.Y + C.Height()};
    TWinControl* Site = FindDockSite(C, P);
    if (D.Site && D.Site != Site) {
        bool Ignored = false;
        const TPoint L = D.Site->ScreenToClient(P);
        D.Site->DockOver(Obj, L.X, L.Y, dsDragLeave, Ignored);
    }
    bool Accept = false;
    if (Site) {
        // Acceptance starts as true, so a site without an OnDockOver handler accepts the control.
        Accept = true;
        const TPoint L = Site->ScreenToClient(P);
        Site->DockOver(Obj, L.X, L.Y, Site == D.Site ? dsDragMove : dsDragEnter, Accept);
    }
    // A refusing site is remembered as well, so it next hears dsDragMove rather than a second
    // enter, and gets its dsDragLeave. Only DragTarget tells whether it accepted; when that is
    // null, a drop floats the control.
    D.Site = Site;
    Obj.DragTarget = Accept ? Site : nullptr;
    Obj.AdjustDockRect(Obj.DockRect);
    if (D.Drawn && Obj.EraseWhenMoving())
        Obj.EraseDragDockImage();
    Obj.DrawDragDockImage();
    D.Drawn = true;
}

void StartDrag(TDockDrag& D, TPoint P)
{
    D.Started = true;
    TDragDockObject* Obj = nullptr;
    D.Control->DoStartDock(Obj);
    // A handler may have ended the drag.
    if (GDrag.get() != &D) {
        // The drag never took this object over, so FreeObject will not see it. D may be gone by
        // now, which is why only its address is compared.
        if (Obj && Obj->FreesItself())
            delete Obj;
        return;
    }
    D.OwnsObject = Obj == nullptr;
    D.Object = Obj ? Obj : new TDragDockObject(*D.Control);
    DragTo(D, P);
}

// Undocked from the host (which may refuse), docked into Site at ARect, then told to the site.
bool DockAndDrop(TControl& C, TWinControl& Site, const TRect& ARect, TDragDockObject& Source, TPoint At)
{
    TWinControl* Host = C.HostDockSite();
    // Moving within the same host needs no permission; only a change of site asks the old one.
    if (Host && Host != &Site && !Host->DoUnDock(&Site, C))
        return false;
    C.Dock(&Site, ARect);
    Site.DockDrop(Source, At.X, At.Y);
    return true;
}

// Ends the drag under way: the capture goes first (the control's window may be made anew
// when it docks), then the drop or the cancel.
void FinishDrag(bool Drop)
{
    // Taking the drag out of GDrag before releasing the capture matters: the release sends
    // WM_CAPTURECHANGED, which would otherwise cancel the drag in the middle of a drop.
    std::unique_ptr<TDockDrag> D = std::move(GDrag);
    if (!D)
        return;
    if (GetCapture() == D->Capture)
        ReleaseCapture();
    // A press that never passed the threshold ends here, with no dock events.
    if (!D->Started || !D->Object)
        return;
    TDragDockObject& Obj = *D->Object;
    TControl& C = *D->Control;
    if (D->Drawn)
        Obj.EraseDragDockImage();
    TObject* Target = nullptr;
    TPoint At = Obj.DragPos;
    if (Drop) {
        if (TWinControl* Site = Obj.DragTarget) {
            At = Site->ScreenToClient(Obj.DragPos);
            if (DockAndDrop(C, *Site, ToClient(*Site, Obj.DockRect), Obj, At))
                Target = Site;
        } else {
            C.ManualFloat(Obj.DockRect);
        }
    }
    // Target stays null after a float, a cancel or a refused undock. The point is in the site's
    // client coordinates if a drop had a target site, otherwise on the screen.
    C.DoEndDock(Target, At.X, At.Y);
    FreeObject(*D);
}

TPoint MessageScreenPoint(HWND Wnd, LPARAM LParam)
{
    TPoint P = PointFromLParam(LParam);
    ClientToScreen(Wnd, P);
    return P;
}

void EraseClient(std::vector<TControl*>& Clients, TControl* C)
{
    Clients.erase(std::remove(Clients.begin(), Clients.end(), C), Clients.end());
}

} // namespace

// Shifts the rectangle, without resizing it, just far enough to contain the pointer. For a span of
// 100 to 200 and a pointer at 250, DX is 250 - 200 + 1 = 51, giving 151 to 251; the 1 is needed
// because the right edge is exclusive.
void TDragDockObject::AdjustDockRect(TRect& ARect)
{
    int32_t DX = 0, DY = 0;
    if (DragPos.X < ARect.Left)
        DX = DragPos.X - ARect.Left;
    else if (DragPos.X >= ARect.Right)
        DX = DragPos.X - ARect.Right + 1;
    if (DragPos.Y < ARect.Top)
        DY = DragPos.Y - ARect.Top;
    else if (DragPos.Y >= ARect.Bottom)
        DY = DragPos.Y - ARect.Bottom + 1;
    ARect = {ARect.Left + DX, ARect.Top + DY, ARect.Right + DX, ARect.Bottom + DY};
}

bool DockDragKey(UINT Msg, WPARAM Key)
{
    if (!GDrag || Msg != WM_KEYDOWN || Key != VK_ESCAPE)
        return false;
    FinishDrag(false);
    return true;
}

bool DockDragMessage(TWinControl& Control, TMessage& Message)
{
    if (!GDrag)
        return false;
    TDockDrag& D = *GDrag;
    const bool AtCapture = Control.HandleAllocated() && Control.Handle() == D.Capture;
    switch (Message.Msg) {
    // Keys go to the focused window, not the capturing one, so AtCapture is not required here.
    case WM_KEYDOWN: return DockDragKey(Message.Msg, Message.WParam);
    case WM_CAPTURECHANGED:
        // LParam is the window gaining the capture; the drag's own window taking it again is no
        // loss.
        if (AtCapture && HWND(Message.LParam) != D.Capture)
            FinishDrag(false);
        return false;
    case WM_MOUSEMOVE: {
        if (!AtCapture)
            return false;
        const TPoint P = MessageScreenPoint(D.Capture, Message.LParam);
        // Either axis is enough: with a threshold of 4, a move from (100, 100) to (103, 104)
        // starts the drag. Shorter moves are still swallowed.
        if (!D.Started && (std::abs(P.X - D.Start.X) >= D.Threshold || std::abs(P.Y - D.Start.Y) >= D.Threshold))
            StartDrag(D, P);
        else if (D.Started && D.Object)
            DragTo(D, P);
        return true;
    }
    case WM_LBUTTONUP:
        if (!AtCapture)
            return false;
        FinishDrag(true);
        return true;
    default:
        // The rest of the mouse goes nowhere while dragging.
        return AtCapture && Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
               Message.Msg != WM_MOUSEHWHEEL;
    }
}

namespace {

// The drag of a control that goes away ends without events.
void ForgetDockDrag(TControl& Control)
{
    if (!GDrag || GDrag->Control != &Control)
        return;
    std::unique_ptr<TDockDrag> D = std::move(GDrag);
    if (GetCapture() == D->Capture)
        ReleaseCapture();
    FreeObject(*D);
}

} // namespace

void SendDockNotification(TControl& Client, const TMessage& Message)
{
    TWinControl* Host = Client.HostDockSite();
    if (!Host || Host->Destroying())
        return;
    // The record lives on the stack, so the host may use it only while handling the message.
    TDockNotifyRec Rec{Message.Msg, Message.WParam, Message.LParam};
    Host->Perform(CM_DOCKNOTIFICATION, WPARAM(&Client), LPARAM(&Rec));
}

// TControl

bool TControl::CheckNewSize(int32_t& NewWidth, int32_t& NewHeight)
{
    // The handler may alter the sizes, and its result is then limited. The minimum is applied last
    // and wins a conflict: with a maximum of 100 and a minimum of 120, a request for 110 becomes
    // 100, then 120.
    bool Resize = true;
    if (OnCanResize)
        OnCanResize(*this, NewWidth, NewHeight, Resize);
    if (!Resize)
        return false;
    const TSizeConstraints& C = Constraints;
    if (C.MaxWidth > 0)
        NewWidth = std::min(NewWidth, C.MaxWidth);
    if (C.MinWidth > 0)
        NewWidth = std::max(NewWidth, C.MinWidth);
    if (C.MaxHeight > 0)
        NewHeight = std::min(NewHeight, C.MaxHeight);
    if (C.MinHeight > 0)
        NewHeight = std::max(NewHeight, C.MinHeight);
    return true;
}

bool TControl::Floating() const
{
    // For a docked control the host's flag decides; an undocked one floats only if it is a
    // windowed control without a parent.
    if (FHostDockSite)
        return FHostDockSite->FFloatingHost;
    return !FParent && dynamic_cast<const TWinControl*>(this);
}

void TControl::BeginDrag(bool Immediate, int32_t Threshold)
{
    TWinControl* Holder = ParentWindowed();
    if (DragKind != TDragKind::dkDock || GDrag || !Holder)
        return;
    auto D = std::make_unique<TDockDrag>();
    D->Control = this;
    D->Threshold = Threshold < 0 ? GetSystemMetrics(SM_CXDRAG) : Threshold;
    GetCursorPos(D->Start);
    // Where the control is held; a drag begun outside it holds it at its nearest point.
    const TRect B = ScreenBounds(*this);
    // For a left edge at 100, a width of 50 and the pointer at 170, the offset 70 is clamped to
    // 49, the last column. The inner max keeps the upper limit from falling below 0 for an empty
    // control, which std::clamp requires.
    D->Grab = {std::clamp(D->Start.X - B.Left, 0, std::max(Width() - 1, 0)),
               std::clamp(D->Start.Y - B.Top, 0, std::max(Height() - 1, 0))};
    D->Capture = Holder->Handle();
    // The drag takes the mouse from the control that has it (the one pressed, as a rule),
    // whose window would otherwise let the capture go when it hears of the change.
    SetCaptureControl(nullptr);
    // Set only after the old capture is released, since that release could otherwise be taken for
    // the loss of this drag's capture.
    GDrag = std::move(D);
    SetCapture(GDrag->Capture);
    // SetCapture notifies the window that loses the mouse before it returns, and a handler there
    // may already have ended the drag, hence the second test of GDrag.
    if (Immediate && GDrag)
        StartDrag(*GDrag, GDrag->Start);
}

bool TControl::Dragging() const { return GDrag && GDrag->Control == this; }

void TControl::EndDrag(bool Drop)
{
    if (Dragging())
        FinishDrag(Drop);
}

void TControl::Dock(TWinControl* NewDockSite, const TRect& ARect)
{
    TWinControl* Prev = FHostDockSite;
    // NoDockSite is a marker and not an object, so it must never be dereferenced.
    const bool Forget = NewDockSite == NoDockSite;
    if (Prev != NewDockSite) {
        if (Prev)
            EraseClient(Prev->FDockClients, this);
        if (NewDockSite && !Forget)
            NewDockSite->FDockClients.push_back(this);
    }
    // Bounds are applied while FHostDockSite still names the old host. The new host is recorded
    // before it adopts the control, and the old one is told last. Docking again in the same site
    // only applies the bounds.
    if (!Forget) {
        TRect R = ARect;
        DoDock(NewDockSite, R);
    }
    if (Prev == NewDockSite)
        return;
    FHostDockSite = Forget ? nullptr : NewDockSite;
    if (FHostDockSite)
        FHostDockSite->DoAddDockClient(*this, ARect);
    if (Prev)
        Prev->DoRemoveDockClient(*this);
}

void TControl::DoDock(TWinControl* NewDockSite, TRect& ARect)
{
    if (!NewDockSite)
        SetParent(nullptr);
    SetBoundsRect(ARect);
}

bool TControl::ManualDock(TWinControl* NewDockSite, const TRect& ARect)
{
    if (!NewDockSite)
        return false;
    // Stands in for a drag's object during this call only. Its position is the top-left corner of
    // ARect, so the drop event receives that corner.
    TDragDockObject Source(*this);
    Source.DragTarget = NewDockSite;
    const TPoint P = NewDockSite->ClientToScreen({ARect.Left, ARect.Top});
    Source.DockRect = {P.X, P.Y, P.X + ARect.Right - ARect.Left, P.Y + ARect.Bottom - ARect.Top};
    Source.DragPos = P;
    return DockAndDrop(*this, *NewDockSite, ARect, Source, {ARect.Left, ARect.Top});
}

bool TControl::ManualFloat(const TRect& ScreenPos)
{
    if (!FloatingDockSiteClass)
        return false;
    // A floating window of this control alone moves instead of being made anew.
    if (FHostDockSite && FHostDockSite->FFloatingHost && FHostDockSite->DockClientCount() == 1) {
        // Only the position of ScreenPos is used; the window keeps its size.
        FHostDockSite->SetBounds(ScreenPos.Left, ScreenPos.Top, FHostDockSite->Width(), FHostDockSite->Height());
        return true;
    }
    if (FHostDockSite && !FHostDockSite->DoUnDock(nullptr, *this))
        return false;
    TWinControl* Host = FloatingDockSiteClass(Application);
    if (!Host)
        return false;
    // Marked before docking, so Floating already answers true for handlers that run once the
    // control has its new host.
    Host->FFloatingHost = true;
    Host->SetBounds(ScreenPos.Left, ScreenPos.Top, ScreenPos.Right - ScreenPos.Left, ScreenPos.Bottom - ScreenPos.Top);
    Dock(Host, {0, 0, Width(), Height()});
    return true;
}

void TControl::DoStartDock(TDragDockObject*& DragObject)
{
    if (OnStartDock)
        OnStartDock(*this, DragObject);
}

void TControl::DoEndDock(TObject* Target, int32_t X, int32_t Y)
{
    if (OnEndDock)
        OnEndDock(*this, Target, X, Y);
}

// TWinControl

void TWinControl::DockOver(TDragDockObject& Source, int32_t X, int32_t Y, TDragState State, bool& Accept)
{
    if (OnDockOver)
        OnDockOver(*this, Source, X, Y, State, Accept);
}

void TWinControl::DockDrop(TDragDockObject& Source, int32_t X, int32_t Y)
{
    if (OnDockDrop)
        OnDockDrop(*this, Source, X, Y);
}

void TWinControl::GetSiteInfo(TControl& Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock)
{
    if (OnGetSiteInfo)
        OnGetSiteInfo(*this, Client, InfluenceRect, MousePos, CanDock);
}

bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl& Client)
{
    bool Allow = true;
    if (OnUnDock)
        OnUnDock(*this, Client, NewTarget, Allow);
    // The client is announced as leaving only after the handler has allowed it.
    if (Allow)
        Perform(CM_UNDOCKCLIENT, WPARAM(NewTarget), LPARAM(&Client));
    return Allow;
}

void TWinControl::DoAddDockClient(TControl& Client, const TRect& /*ARect*/)
{
    // The rectangle is not needed here, because Dock has already applied it through DoDock.
    Client.SetParent(this);
}

void TWinControl::ForgetDockClients()
{
    // Clears the clients' pointers to this site before emptying the list, so none still refers to
    // it. No undock event is raised and no permission is asked.
    for (TControl* C : FDockClients)
        C->FHostDockSite = nullptr;
    FDockClients.clear();
}

void TControl::LeaveDockSite()
{
    // Ends any drag of this control first, so GDrag does not keep pointing at it, then removes
    // both ends of the link without asking the host.
    ForgetDockDrag(*this);
    if (FHostDockSite)
        EraseClient(FHostDockSite->FDockClients, this);
    FHostDockSite = nullptr;
}
