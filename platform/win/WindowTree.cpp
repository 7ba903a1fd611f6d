/*
 * Keeps the tree of windows and the table of window classes, and carries out the calls that
 * create, move, show, reparent and destroy windows. Records live in one shared table behind a
 * recursive lock, which the functions here release before they send a message, because a handler
 * may call back into them. Moves, size changes and showing run through ApplyBatch, which asks the
 * window, applies the change, repaints, notifies, mirrors top-level windows to the backend and
 * settles activation. Rect and Client are relative to the parent's client area; screen positions
 * come from adding up the client origins along the parents.
 */
#include "platform/win/WindowTree.h"

#include <algorithm>
#include <map>

#include "platform/win/Focus.h"
#include "platform/win/LastError.h"
#include "platform/win/Monitors.h"
#include "platform/win/Painting.h"
#include "platform/win/PublicWindows.h"
#include "platform/win/WindowProxies.h"
#include "platform/win/WindowRecords.h"

using namespace wincore;

namespace {

using TLock = std::lock_guard<std::recursive_mutex>;

struct TClassEntry {
    TWndClass Class;
    ATOM Atom;
};

// Has a lock of its own, apart from the window table's. UnregisterClass takes the two one after
// the other, not nested, so the code here sets no lock order between them.
struct TClassTable {
    std::mutex Lock;
    std::map<std::string, TClassEntry> Classes;
    ATOM NextAtom = 0xC000;
};

TClassTable& Classes()
{
    static TClassTable T;
    return T;
}

// Copies the class out under the lock, so the caller's copy stays usable if another thread
// unregisters the class meanwhile.
bool FindClass(const std::string& Name, TWndClass& Class)
{
    TClassTable& C = Classes();
    std::lock_guard<std::mutex> Guard(C.Lock);
    auto Found = C.Classes.find(Name);
    if (Found == C.Classes.end())
        return false;
    Class = Found->second.Class;
    return true;
}

int32_t Width(const TRect& R) { return R.Right - R.Left; }
int32_t Height(const TRect& R) { return R.Bottom - R.Top; }

TRect Offset(const TRect& R, int32_t DX, int32_t DY)
{
    return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY};
}

bool IsTopLevel(const TWindow& W)
{
    return !W.Parent && !W.MessageOnly;
}

// The list of siblings a window sits in; called with the table lock held.
std::vector<HWND>* SiblingsLocked(const TWindow& W)
{
    if (W.MessageOnly)
        return nullptr;
    if (!W.Parent)
        return &Table().TopLevel;
    auto Parent = Table().Windows.find(W.Parent);
    return Parent == Table().Windows.end() ? nullptr : &Parent->second->Children;
}

// Screen position of the client area's origin of Wnd; (0, 0) for none. Table lock held.
TPoint ClientOriginLocked(HWND Wnd)
{
    TPoint Origin;
    // A client area at (10, 20) inside a parent whose own client area starts at (100, 130) adds up
    // to (110, 150). The walk ends at the first handle without a record, such as the missing
    // parent of a top-level window.
    while (const TWindow* W = Table().Record(Wnd)) {
        Origin.X += W->Client.Left;
        Origin.Y += W->Client.Top;
        Wnd = W->Parent;
    }
    return Origin;
}

// Owned windows stay in front of their owner, topmost windows in front of the others.
void KeepOwnedAndTopmostInFront(std::vector<HWND>& List)
{
    auto& Windows = Table().Windows;
    for (size_t I = 0; I < List.size(); ++I) {
        // An owned window found behind its owner is moved to just in front of it: in [A, B] with B
        // owned by A, B is taken out and put back before A, giving [B, A]. Each handle in the list
        // must have a record, as at throws otherwise.
        HWND Owner = Windows.at(List[I])->OwnerWnd;
        auto OwnerAt = std::find(List.begin(), List.begin() + I, Owner);
        if (Owner && OwnerAt != List.begin() + I) {
            HWND Owned = List[I];
            List.erase(List.begin() + I);
            List.insert(std::find(List.begin(), List.end(), Owner), Owned);
        }
    }
    // The partition is stable, so the order inside each of the two bands stays as the loop left
    // it.
    std::stable_partition(List.begin(), List.end(),
                          [&](HWND W) { return (Windows.at(W)->ExStyle & WS_EX_TOPMOST) != 0; });
}

// Moves Wnd in its sibling list as InsertAfter says; table lock held.
void PlaceInZOrderLocked(HWND Wnd, TWindow& W, HWND InsertAfter)
{
    std::vector<HWND>* List = SiblingsLocked(W);
    // A window being destroyed stays out: a move from another thread would put it back into the
    // list it is taken from, and its handle would outlive its record there.
    if (!List || W.Destroying)
        return;
    // Only top-level windows have a topmost band. For a child, the place in the list depends on
    // InsertAfter alone.
    if (IsTopLevel(W)) {
        if (InsertAfter == HWND_TOPMOST)
            W.ExStyle |= WS_EX_TOPMOST;
        else if (InsertAfter == HWND_NOTOPMOST || InsertAfter == HWND_BOTTOM)
            W.ExStyle &= ~WS_EX_TOPMOST;
        else if (auto After = Table().Windows.find(InsertAfter); InsertAfter != HWND_TOP && After != Table().Windows.end())
            // Placed behind another window, it joins that window's band.
            W.ExStyle = (W.ExStyle & ~WS_EX_TOPMOST) | (After->second->ExStyle & WS_EX_TOPMOST);
    }
    // Taken out first, so that the search below runs on the list without Wnd and the window cannot
    // end up in it twice.
    std::erase(*List, Wnd);
    if (InsertAfter == HWND_BOTTOM)
        List->push_back(Wnd);
    else if (InsertAfter == HWND_TOP || InsertAfter == HWND_TOPMOST || InsertAfter == HWND_NOTOPMOST)
        List->insert(List->begin(), Wnd);
    else {
        // Moving C behind A turns [A, B, C] into [A, C, B]. An InsertAfter that is not a sibling
        // puts the window in front.
        auto After = std::find(List->begin(), List->end(), InsertAfter);
        List->insert(After == List->end() ? List->begin() : After + 1, Wnd);
    }
    if (IsTopLevel(W)) {
        // The owned windows of a window brought up come along.
        if (InsertAfter != HWND_BOTTOM)
            for (HWND Other : std::vector<HWND>(*List))
                if (Table().Windows.at(Other)->OwnerWnd == Wnd) {
                    // The loop walks a copy because the list changes under it. Each owned window
                    // goes directly in front of Wnd, so several of them keep their order among
                    // themselves.
                    std::erase(*List, Other);
                    List->insert(std::find(List->begin(), List->end(), Wnd), Other);
                }
        KeepOwnedAndTopmostInFront(*List);
    }
}

// Under the table's lock.
TWindowMirror MirrorOf(const TWindow& W)
{
    return TWindowMirror{W.Rect, (W.Style & WS_VISIBLE) != 0, W.Style, W.ExStyle, W.OwnerWnd, W.Text};
}

// Copies the state under the lock and hands it on after the release, so the backend call does not
// hold up other threads that need the table. Children and message-only windows are not mirrored.
void Mirror(HWND Wnd)
{
    TWindowMirror M;
    {
        TLock Guard(Table().Lock);
        auto Found = Table().Windows.find(Wnd);
        if (Found == Table().Windows.end() || !IsTopLevel(*Found->second))
            return;
        M = MirrorOf(*Found->second);
    }
    WindowBackend().MirrorWindow(Wnd, M);
    TopLevelChanged(Wnd);
}

// What the minmax handler starts from: the work area of the window's display, the frame
// outside it; ptMaxPosition is relative to the work area's top-left.
TMinMaxInfo DefaultMinMaxInfo(HWND Wnd)
{
    TMonitorInfo Info;
    GetMonitorInfo(MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST), Info);
    int32_t Frame = (GetWindowLongPtr(Wnd, GWL_STYLE) & WS_THICKFRAME) ? FrameThickness : 0;
    TMinMaxInfo MinMax;
    // The frame is pushed outside the work area on each side. Were FrameThickness 4, a work area
    // of 1920 by 1040 would give a size of 1928 by 1048 at (-4, -4).
    MinMax.ptMaxSize = {Width(Info.rcWork) + 2 * Frame, Height(Info.rcWork) + 2 * Frame};
    MinMax.ptMaxPosition = {-Frame, -Frame};
    MinMax.ptMinTrackSize = {GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    MinMax.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    return MinMax;
}

// The window procedure may overwrite the defaults through the pointer, so what comes back is the
// window's answer and can differ from the work area.
TMinMaxInfo AskMinMaxInfo(HWND Wnd)
{
    TMinMaxInfo MinMax = DefaultMinMaxInfo(Wnd);
    SendMessage(Wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&MinMax));
    return MinMax;
}

// Applies a record whose WM_WINDOWPOSCHANGING is done; fills in what really changed.
void ApplyPosition(TWindowPos& Pos)
{
    // The shared pointer keeps the record alive through the message below. If the handler destroys
    // the window, the later writes go to a record that has left the table.
    std::shared_ptr<TWindow> W = FindWindow(Pos.hwnd);
    if (!W)
        return;
    TRect OldRect, OldClient, NewRect;
    {
        TLock Guard(Table().Lock);
        OldRect = W->Rect;
        OldClient = W->Client;
        // Starting from the old rectangle makes the flags independent: a move alone keeps the
        // size, and a resize alone keeps the top-left corner. Negative sizes become 0.
        NewRect = OldRect;
        if (!(Pos.flags & SWP_NOMOVE))
            NewRect = Offset(NewRect, Pos.x - OldRect.Left, Pos.y - OldRect.Top);
        if (!(Pos.flags & SWP_NOSIZE)) {
            NewRect.Right = NewRect.Left + std::max(Pos.cx, 0);
            NewRect.Bottom = NewRect.Top + std::max(Pos.cy, 0);
        }
        if (!(Pos.flags & SWP_NOZORDER))
            PlaceInZOrderLocked(Pos.hwnd, *W, Pos.hwndInsertAfter);
        if (Pos.flags & SWP_SHOWWINDOW)
            W->Style |= WS_VISIBLE;
        if (Pos.flags & SWP_HIDEWINDOW)
            W->Style &= ~WS_VISIBLE;
        W->Rect = NewRect;
    }
    // A plain move carries the client area along by the same distance: a window moved from (10,
    // 10) to (50, 10) takes its client origin from (14, 30) to (54, 30). Only a new size or
    // SWP_FRAMECHANGED asks the window to work it out again.
    TRect NewClient = Offset(OldClient, NewRect.Left - OldRect.Left, NewRect.Top - OldRect.Top);
    if (Width(NewRect) != Width(OldRect) || Height(NewRect) != Height(OldRect) || (Pos.flags & SWP_FRAMECHANGED)) {
        // The first rectangle goes in as the new window rectangle and comes back as the new client
        // rectangle; the other two tell the handler the old window and client areas.
        TNcCalcSizeParams Params{{NewRect, OldRect, OldClient}, &Pos};
        SendMessage(Pos.hwnd, WM_NCCALCSIZE, 1, reinterpret_cast<LPARAM>(&Params));
        NewClient = Params.rgrc[0];
    }
    {
        TLock Guard(Table().Lock);
        W->Client = NewClient;
    }
    // Overwrites even the fields that SWP_NOMOVE or SWP_NOSIZE declared unused, because
    // WM_WINDOWPOSCHANGED sends this same record and its handler needs the real place and size.
    Pos.x = NewRect.Left;
    Pos.y = NewRect.Top;
    Pos.cx = Width(NewRect);
    Pos.cy = Height(NewRect);
    if (Width(NewClient) == Width(OldClient) && Height(NewClient) == Height(OldClient))
        Pos.flags |= SWP_NOCLIENTSIZE;
    if (NewClient.Left == OldClient.Left && NewClient.Top == OldClient.Top)
        Pos.flags |= SWP_NOCLIENTMOVE;
}

// Must be asked after the position is applied: a window shown by the same call has WS_VISIBLE only
// from then on, and a hidden one is refused.
bool CanActivate(HWND Wnd)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    TLock Guard(Table().Lock);
    return W && IsTopLevel(*W) && !(W->ExStyle & WS_EX_NOACTIVATE) && (W->Style & WS_VISIBLE) &&
           !(W->Style & WS_DISABLED);
}

// Each phase runs over the whole batch before the next one starts, so windows moved together are
// all in place before any of them is repainted or notified. A dead handle refuses the whole batch
// up front, before a message is sent or a window moves.
bool ApplyBatch(std::vector<TWindowPos>& Batch)
{
    for (TWindowPos& Pos : Batch)
        if (!IsWindow(Pos.hwnd))
            return false;
    std::vector<bool> WasVisible;
    std::vector<TRect> OldRects;
    for (TWindowPos& Pos : Batch) {
        WasVisible.push_back(IsWindowVisible(Pos.hwnd));
        {
            TLock Guard(Table().Lock);
            const TWindow* W = Table().Record(Pos.hwnd);
            // A handler run for an earlier entry may have destroyed this window. The empty
            // rectangle keeps the vectors in step with Batch, since the later loops use one index
            // for all of them.
            OldRects.push_back(W ? W->Rect : TRect{});
        }
        // The handler gets the batch's own record, so whatever it changes there is what
        // ApplyPosition applies.
        if (!(Pos.flags & SWP_NOSENDCHANGING))
            SendMessage(Pos.hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&Pos));
    }
    for (TWindowPos& Pos : Batch)
        ApplyPosition(Pos);
    for (size_t I = 0; I < Batch.size(); ++I)
        RepaintAfterPositionChange(Batch[I].hwnd, OldRects[I], WasVisible[I], Batch[I].flags);
    for (size_t I = 0; I < Batch.size(); ++I) {
        TWindowPos& Pos = Batch[I];
        SendMessage(Pos.hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&Pos));
        Mirror(Pos.hwnd);
        // Runs after the window has been told and mirrored. Only a window that really was visible
        // passes activation on when hidden.
        if ((Pos.flags & SWP_HIDEWINDOW) && WasVisible[I])
            PassActivationOn(Pos.hwnd);
        else if (!(Pos.flags & SWP_NOACTIVATE) && CanActivate(Pos.hwnd))
            Activate(Pos.hwnd, WA_ACTIVE);
    }
    return true;
}

// A default X also replaces Y, and a default width also replaces the height. On a work area of
// 1920 by 1040 at (0, 0), an overlapped window with both defaulted lands at (32, 32) with 1440 by
// 780; a popup gets size 0.
TRect DefaultRect(DWORD Style, int32_t X, int32_t Y, int32_t W, int32_t H)
{
    if (X == CW_USEDEFAULT || W == CW_USEDEFAULT) {
        TRect Work;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0);
        if (X == CW_USEDEFAULT) {
            X = Work.Left + 32;
            Y = Work.Top + 32;
        }
        if (W == CW_USEDEFAULT) {
            bool Overlapped = !(Style & (WS_POPUP | WS_CHILD));
            W = Overlapped ? Width(Work) * 3 / 4 : 0;
            H = Overlapped ? Height(Work) * 3 / 4 : 0;
        }
    }
    return TRect{X, Y, X + std::max(W, 0), Y + std::max(H, 0)};
}

// Sends WM_DESTROY to parents before children and records that order, which DestroyWindow walks
// backwards for WM_NCDESTROY. The children are read after the message, so those the handler
// removed are left out, and copied, because further handlers may change the list.
void DestroyPassOne(HWND Wnd, std::vector<HWND>& Order)
{
    Order.push_back(Wnd);
    SendMessage(Wnd, WM_DESTROY, 0, 0);
    std::vector<HWND> Children;
    if (std::shared_ptr<TWindow> W = FindWindow(Wnd)) {
        TLock Guard(Table().Lock);
        Children = W->Children;
    }
    for (HWND C : Children)
        DestroyPassOne(C, Order);
}

// Has to come before RemoveWindow: the sibling list is found through the window's own record.
void Unlink(HWND Wnd)
{
    TLock Guard(Table().Lock);
    auto Found = Table().Windows.find(Wnd);
    if (Found == Table().Windows.end())
        return;
    if (std::vector<HWND>* List = SiblingsLocked(*Found->second))
        std::erase(*List, Wnd);
}

// Minimised is tested first, because a window minimised from the maximised state carries both
// flags.
WPARAM SizeKind(const TWindow& W)
{
    return W.Minimized ? SIZE_MINIMIZED : W.Maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

// ShowWindow leaves Maximized set when it minimises, so both flags together mean that the window
// goes back to maximised.
bool RestoreToMaximized(TWindow& W)
{
    return W.Minimized && W.Maximized;
}

} // namespace

namespace wincore {

// Climbs parents only, not owners, and needs the table lock held. A handle without a record comes
// back unchanged, which is why GetAncestorRoot checks for the record first.
HWND RootOfLocked(HWND Wnd)
{
    const TWindowTable& T = Table();
    for (const TWindow* W = T.Record(Wnd); W && W->Parent; W = T.Record(Wnd))
        Wnd = W->Parent;
    return Wnd;
}

} // namespace wincore

ATOM RegisterClass(const TWndClass& Class)
{
    if (!Class.lpfnWndProc || Class.lpszClassName.empty())
        return 0;
    TClassTable& C = Classes();
    std::lock_guard<std::mutex> Guard(C.Lock);
    // The first registration of a name stands; a second one gets 0 and changes nothing.
    if (C.Classes.contains(Class.lpszClassName))
        return 0;
    ATOM Atom = C.NextAtom++;
    C.Classes.emplace(Class.lpszClassName, TClassEntry{Class, Atom});
    return Atom;
}

bool UnregisterClass(const std::string& ClassName)
{
    {
        TLock Guard(Table().Lock);
        // Goes through all records instead of the top-level list, so children and message-only
        // windows also keep their class registered.
        for (auto& [Wnd, W] : Table().Windows)
            if (W->ClassName == ClassName)
                return false;
    }
    TClassTable& C = Classes();
    std::lock_guard<std::mutex> Guard(C.Lock);
    return C.Classes.erase(ClassName) > 0;
}

bool GetClassInfo(const std::string& ClassName, TWndClass& Class)
{
    return FindClass(ClassName, Class);
}

// The record enters the table before the first message, so handlers can already look the window up
// by its handle. WM_NCCREATE may refuse with 0 and WM_CREATE with -1; either way the half-built
// window is destroyed and the caller gets null.
HWND CreateWindowEx(DWORD ExStyle, const std::string& ClassName, const std::u16string& WindowName,
                    DWORD Style, int32_t X, int32_t Y, int32_t Width, int32_t Height, HWND Parent,
                    HMENU Menu, HINSTANCE, void* Param)
{
    TWndClass Class;
    if (!FindClass(ClassName, Class))
        return nullptr;
    bool MessageOnly = Parent == HWND_MESSAGE;
    bool Child = (Style & WS_CHILD) && !MessageOnly;
    if (Child && !IsWindow(Parent))
        return nullptr;
    auto W = std::make_shared<TWindow>();
    // The window keeps its own copy of the class's procedure, so subclassing one window leaves the
    // class and its other windows as they are.
    W->Proc = std::make_shared<const TWndProc>(Class.lpfnWndProc);
    W->Queue = CurrentQueue();
    W->Owner = std::this_thread::get_id();
    W->ClassName = ClassName;
    W->ClassStyle = Class.style;
    W->ClassCursor = Class.hCursor;
    W->Text = WindowName;
    // Visibility is held back until the window is built. Were WS_VISIBLE set already, the
    // ShowWindow below would take the window for shown and leave out WM_SHOWWINDOW.
    W->Style = Style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    W->ExStyle = ExStyle;
    W->MessageOnly = MessageOnly;
    // For a child, the Menu argument carries its id instead of a menu.
    W->Id = Child ? LONG_PTR(Menu) : 0;
    // Rounds up to whole slots: with 8-byte slots, 12 extra bytes give (12 + 7) / 8 = 2 slots, and
    // 0 bytes give none. A negative count is treated as 0.
    W->Extra.resize(size_t(std::max(Class.cbWndExtra, 0) + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR));
    W->Rect = Child || MessageOnly ? TRect{X, Y, X + std::max(Width, 0), Y + std::max(Height, 0)}
                                   : DefaultRect(Style, X, Y, Width, Height);
    W->Client = W->Rect;
    W->NormalRect = W->Rect;
    HWND Wnd;
    {
        TLock Guard(Table().Lock);
        if (Child)
            W->Parent = Parent;
        else if (!MessageOnly && Parent)
            W->OwnerWnd = RootOfLocked(Parent);
        Wnd = AddWindow(W);
        PlaceInZOrderLocked(Wnd, *W, HWND_TOP);
    }
    TCreateStruct Create{Param, Menu, Child ? Parent : W->OwnerWnd, Height, Width, Y, X, Style, WindowName, ClassName, ExStyle};
    if (!SendMessage(Wnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&Create))) {
        DestroyWindow(Wnd);
        return nullptr;
    }
    // With WParam 0 the message carries a single rectangle, which goes in as the window area and
    // comes back as the client area. ApplyPosition sends the longer form with WParam 1.
    TRect Client = W->Rect;
    SendMessage(Wnd, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&Client));
    {
        TLock Guard(Table().Lock);
        W->Client = Client;
    }
    if (SendMessage(Wnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&Create)) == -1) {
        DestroyWindow(Wnd);
        return nullptr;
    }
    // A WM_CREATE handler can destroy its own window and still report success. W would keep the
    // record alive, but the handle no longer names a window.
    if (!IsWindow(Wnd))
        return nullptr;
    TRect Now;
    GetClientRect(Wnd, Now);
    SendMessage(Wnd, WM_SIZE, SIZE_RESTORED, LPARAM(uint32_t(Now.Right) | (uint32_t(Now.Bottom) << 16)));
    // Positions can be negative, so each is cut to 16 bits before packing: a Left of -1 becomes
    // 0xFFFF and does not spill into the half that holds Top.
    SendMessage(Wnd, WM_MOVE, 0, LPARAM(uint32_t(uint16_t(Client.Left)) | (uint32_t(uint16_t(Client.Top)) << 16)));
    Mirror(Wnd);
    if (Style & WS_VISIBLE) {
        if (Style & WS_MAXIMIZE)
            ShowWindow(Wnd, SW_SHOWMAXIMIZED);
        else if (Style & WS_MINIMIZE)
            ShowWindow(Wnd, SW_SHOWMINIMIZED);
        else
            ShowWindow(Wnd, Child ? SW_SHOWNA : SW_SHOW);
    }
    // The messages sent while showing may have destroyed the window as well.
    return IsWindow(Wnd) ? Wnd : nullptr;
}

// The static initialiser registers the class once, even when several threads arrive together. Proc
// is put in only after creation, so it does not see WM_NCCREATE or WM_CREATE; DefWindowProc
// handles those.
HWND AllocateHWnd(TWndProc Proc)
{
    static const bool Registered = [] {
        RegisterClass(TWndClass{0, DefWindowProc, 0, 0, "VnUtilWindow"});
        return true;
    }();
    (void)Registered;
    HWND Wnd = CreateWindowEx(0, "VnUtilWindow", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, nullptr, nullptr);
    SubclassWindow(Wnd, std::move(Proc));
    return Wnd;
}

void DeallocateHWnd(HWND Wnd)
{
    DestroyWindow(Wnd);
}

// Works only on the thread that created the window. The owned windows go first, then the window is
// hidden, and then the tree below it is taken down in two passes, WM_DESTROY from the top and
// WM_NCDESTROY from the bottom.
bool DestroyWindow(HWND Wnd)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    if (!W || W->Owner != std::this_thread::get_id())
        return false;
    std::vector<HWND> Owned;
    {
        TLock Guard(Table().Lock);
        // A handler that calls DestroyWindow again on the same window gets true at once, without a
        // second round of messages.
        if (W->Destroying)
            return true;
        W->Destroying = true;
        // Only collects the handles here: destroying a window removes it from the table this loop
        // is walking.
        for (auto& [Other, Record] : Table().Windows)
            if (Record->OwnerWnd == Wnd)
                Owned.push_back(Other);
    }
    for (HWND O : Owned)
        DestroyWindow(O);
    // Hidden through the ordinary path while the record still exists, so that activation passes on
    // and the backend hears of the change.
    if (IsTopLevel(*W) && (W->Style & WS_VISIBLE))
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    InputForgetsWindow(Wnd);
    // What a visible child covered is its parent's to paint again.
    const HWND Uncovers = IsWindowVisible(Wnd) ? ParentOfChild(Wnd) : nullptr;
    TRect Covered;
    {
        TLock Guard(Table().Lock);
        Covered = W->Rect;
    }
    std::vector<HWND> Order;
    DestroyPassOne(Wnd, Order);
    // Backwards, so that children go before their parent: Unlink reaches a child's sibling list
    // through the parent's record.
    for (auto It = Order.rbegin(); It != Order.rend(); ++It) {
        SendMessage(*It, WM_NCDESTROY, 0, 0);
        Unlink(*It);
        RemoveWindow(*It);
    }
    if (Uncovers)
        RedrawWindow(Uncovers, &Covered, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    WindowBackend().ForgetWindow(Wnd);
    UnpublishWindow(Wnd);
    return true;
}

// Returns the old procedure so that the new one can pass messages on through CallWindowProc. An
// empty Proc changes nothing and returns an empty one.
TWndProc SubclassWindow(HWND Wnd, TWndProc Proc)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    if (!W || !Proc)
        return nullptr;
    TLock Guard(Table().Lock);
    TWndProc Old = *W->Proc;
    // A new object replaces the old one, which is not changed in place, so a holder of the old
    // pointer can finish its call with it.
    W->Proc = std::make_shared<const TWndProc>(std::move(Proc));
    return Old;
}

LRESULT CallWindowProc(const TWndProc& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return Proc ? Proc(Wnd, Msg, WParam, LParam) : 0;
}

LONG_PTR GetWindowLongPtr(HWND Wnd, int32_t Index)
{
    // One look under the lock: every message a control's window gets reads its control here.
    TLock Guard(Table().Lock);
    const TWindow* W = Table().Record(Wnd);
    if (!W)
        return 0;
    switch (Index) {
    case GWL_STYLE: return LONG_PTR(W->Style);
    case GWL_EXSTYLE: return LONG_PTR(W->ExStyle);
    case GWLP_ID: return W->Id;
    case GWLP_USERDATA: return W->UserData;
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(W->Parent ? W->Parent : W->OwnerWnd);
    default:
        // Index is a byte offset that must fall on a slot: with two 8-byte slots, 0 and 8 are
        // valid, while 4 and 16 give 0.
        if (Index >= 0 && Index % LONG_PTR(sizeof(LONG_PTR)) == 0 && size_t(Index) / sizeof(LONG_PTR) < W->Extra.size())
            return W->Extra[size_t(Index) / sizeof(LONG_PTR)];
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND Wnd, int32_t Index, LONG_PTR Value)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    if (!W)
        return 0;
    LONG_PTR Old;
    {
        TLock Guard(Table().Lock);
        // Reading the old value and storing the new one under the same hold makes this one
        // exchange for other threads. The lock is recursive, so GetWindowLongPtr can take it
        // again.
        Old = GetWindowLongPtr(Wnd, Index);
        switch (Index) {
        case GWL_STYLE: W->Style = DWORD(Value); break;
        case GWL_EXSTYLE: W->ExStyle = DWORD(Value); break;
        case GWLP_ID: W->Id = Value; break;
        case GWLP_USERDATA: W->UserData = Value; break;
        case GWLP_HWNDPARENT:
            // Changes the owner of a top-level window only. For a child the value is ignored;
            // SetParent is what moves it.
            if (!W->Parent && !W->MessageOnly)
                W->OwnerWnd = reinterpret_cast<HWND>(Value);
            break;
        default:
            if (Index >= 0 && Index % LONG_PTR(sizeof(LONG_PTR)) == 0 && size_t(Index) / sizeof(LONG_PTR) < W->Extra.size())
                W->Extra[size_t(Index) / sizeof(LONG_PTR)] = Value;
            break;
        }
    }
    // Click-through takes effect at once, on the desktop too: the input shape follows.
    if (Index == GWL_EXSTYLE && ((Old ^ Value) & WS_EX_TRANSPARENT))
        TopLevelChanged(Wnd);
    return Old;
}

std::string GetClassName(HWND Wnd)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    return W ? W->ClassName : std::string();
}

std::u16string GetWindowText(HWND Wnd)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    TLock Guard(Table().Lock);
    return W ? W->Text : std::u16string();
}

bool SetWindowText(HWND Wnd, const std::u16string& Text)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    if (!W)
        return false;
    TWindowMirror M;
    {
        TLock Guard(Table().Lock);
        W->Text = Text;
        if (!IsTopLevel(*W))
            return true;
        M = MirrorOf(*W);
    }
    // A top-level window's text is its title on the desktop.
    WindowBackend().MirrorWindow(Wnd, M);
    return true;
}

// A top-level window answers with its owner, so a result that is not null does not prove that Wnd
// is a child. ParentOfChild draws that line.
HWND GetParent(HWND Wnd)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    TLock Guard(Table().Lock);
    return W ? (W->Parent ? W->Parent : W->OwnerWnd) : nullptr;
}

HWND SetParent(HWND Wnd, HWND NewParent)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    // A window may not go under itself or under one of its descendants: the loops that climb the
    // parents would then never end.
    if (!W || (NewParent && !IsWindow(NewParent)) || NewParent == Wnd || IsChild(Wnd, NewParent))
        return nullptr;
    TLock Guard(Table().Lock);
    HWND Old = W->Parent;
    // Keeps the window at its place on the screen. Between parents with client origins (100, 100)
    // and (300, 150), a window at (250, 80) gets the new position (50, 30).
    TPoint From = ClientOriginLocked(Old);
    TPoint To = ClientOriginLocked(NewParent);
    // Has to happen before Parent changes, since SiblingsLocked then finds the new list and the
    // old one would keep the handle.
    if (std::vector<HWND>* List = SiblingsLocked(*W))
        std::erase(*List, Wnd);
    W->Parent = NewParent;
    W->MessageOnly = false;
    W->Rect = Offset(W->Rect, From.X - To.X, From.Y - To.Y);
    W->Client = Offset(W->Client, From.X - To.X, From.Y - To.Y);
    PlaceInZOrderLocked(Wnd, *W, HWND_TOP);
    return Old;
}

HWND GetWindow(HWND Wnd, UINT Cmd)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    if (!W)
        return nullptr;
    TLock Guard(Table().Lock);
    if (Cmd == GW_OWNER)
        return W->OwnerWnd;
    if (Cmd == GW_CHILD)
        return W->Children.empty() ? nullptr : W->Children.front();
    std::vector<HWND>* List = SiblingsLocked(*W);
    if (!List || List->empty())
        return nullptr;
    auto At = std::find(List->begin(), List->end(), Wnd);
    // The lists run from front to back, so the next window is the one behind and the previous one
    // is the one in front.
    switch (Cmd) {
    case GW_HWNDFIRST: return List->front();
    case GW_HWNDLAST: return List->back();
    case GW_HWNDNEXT: return At + 1 < List->end() ? *(At + 1) : nullptr;
    case GW_HWNDPREV: return At > List->begin() ? *(At - 1) : nullptr;
    default: return nullptr;
    }
}

HWND GetAncestorRoot(HWND Wnd)
{
    TLock Guard(Table().Lock);
    return Table().Record(Wnd) ? RootOfLocked(Wnd) : nullptr;
}

HWND GetTopWindow(HWND Parent)
{
    TLock Guard(Table().Lock);
    if (!Parent)
        return Table().TopLevel.empty() ? nullptr : Table().TopLevel.front();
    // GetWindow takes the lock a second time, which the recursive mutex allows.
    return GetWindow(Parent, GW_CHILD);
}

HWND FindWindow(const std::string& ClassName, const std::optional<std::u16string>& WindowName)
{
    {
        TLock Guard(Table().Lock);
        // The frontmost match wins, and windows of this process come before published ones. A
        // window being destroyed stays in the list until Unlink, so it has to be skipped here.
        for (HWND Wnd : Table().TopLevel) {
            const TWindow* W = Table().Record(Wnd);
            if (W && !W->Destroying && W->ClassName == ClassName && (!WindowName || W->Text == *WindowName))
                return Wnd;
        }
    }
    // Another process's titles are not known here.
    return WindowName ? nullptr : FindPublishedWindow(ClassName);
}

// Climbs from Wnd towards the root. A window is not its own child, and being owned by Parent does
// not count.
bool IsChild(HWND Parent, HWND Wnd)
{
    TLock Guard(Table().Lock);
    for (;;) {
        auto Found = Table().Windows.find(Wnd);
        if (Found == Table().Windows.end() || !Found->second->Parent)
            return false;
        if (Found->second->Parent == Parent)
            return true;
        Wnd = Found->second->Parent;
    }
}

// The whole chain has to be visible: a child with WS_VISIBLE set still gives false when one of its
// parents is hidden.
bool IsWindowVisible(HWND Wnd)
{
    TLock Guard(Table().Lock);
    for (;;) {
        auto Found = Table().Windows.find(Wnd);
        if (Found == Table().Windows.end() || !(Found->second->Style & WS_VISIBLE))
            return false;
        if (!Found->second->Parent)
            return true;
        Wnd = Found->second->Parent;
    }
}

bool IsWindowEnabled(HWND Wnd)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    TLock Guard(Table().Lock);
    return W && !(W->Style & WS_DISABLED);
}

bool IsThreadWindow(HWND Wnd)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    return W && W->Owner == std::this_thread::get_id();
}

bool IsIconic(HWND Wnd)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    TLock Guard(Table().Lock);
    return W && W->Minimized;
}

bool IsZoomed(HWND Wnd)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    TLock Guard(Table().Lock);
    // A window minimised from the maximised state still has Maximized set but counts only as
    // iconic.
    return W && W->Maximized && !W->Minimized;
}

bool GetWindowRect(HWND Wnd, TRect& Rect)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    if (!W)
        return false;
    TLock Guard(Table().Lock);
    // For a top-level window this origin is (0, 0), so its rectangle is already in screen
    // coordinates.
    TPoint Origin = ClientOriginLocked(W->Parent);
    Rect = Offset(W->Rect, Origin.X, Origin.Y);
    return true;
}

bool GetClientRect(HWND Wnd, TRect& Rect)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    if (!W)
        return false;
    TLock Guard(Table().Lock);
    Rect = TRect{0, 0, Width(W->Client), Height(W->Client)};
    return true;
}

bool ClientToScreen(HWND Wnd, TPoint& Point)
{
    if (!IsWindow(Wnd))
        return false;
    TLock Guard(Table().Lock);
    TPoint Origin = ClientOriginLocked(Wnd);
    Point.X += Origin.X;
    Point.Y += Origin.Y;
    return true;
}

bool ScreenToClient(HWND Wnd, TPoint& Point)
{
    if (!IsWindow(Wnd))
        return false;
    TLock Guard(Table().Lock);
    TPoint Origin = ClientOriginLocked(Wnd);
    Point.X -= Origin.X;
    Point.Y -= Origin.Y;
    return true;
}

// Goes through screen coordinates: with client origins (110, 150) for From and (100, 130) for To,
// the point (5, 5) becomes (15, 25). A null handle has the origin (0, 0) and so stands for the
// screen.
void MapWindowPoints(HWND From, HWND To, TPoint* Points, UINT Count)
{
    TLock Guard(Table().Lock);
    TPoint A = ClientOriginLocked(From);
    TPoint B = ClientOriginLocked(To);
    for (UINT I = 0; I < Count; ++I) {
        Points[I].X += A.X - B.X;
        Points[I].Y += A.Y - B.Y;
    }
}

// A batch of one, so single and deferred moves take the same steps. The result is false only when
// Wnd is not a window.
bool SetWindowPos(HWND Wnd, HWND InsertAfter, int32_t X, int32_t Y, int32_t Width, int32_t Height, UINT Flags)
{
    std::vector<TWindowPos> Batch{TWindowPos{Wnd, InsertAfter, X, Y, Width, Height, Flags}};
    return ApplyBatch(Batch);
}

bool MoveWindow(HWND Wnd, int32_t X, int32_t Y, int32_t Width, int32_t Height, bool Repaint)
{
    return SetWindowPos(Wnd, nullptr, X, Y, Width, Height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (Repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(HWND Wnd)
{
    // SWP_NOACTIVATE is left out, so ApplyBatch also activates the window if CanActivate allows
    // it.
    return SetWindowPos(Wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

struct TDeferredPositions {
    std::vector<TWindowPos> Batch;
};

// The batch belongs to the caller until EndDeferWindowPos, which frees it. Count only reserves
// room; more windows than that may be added.
HDWP BeginDeferWindowPos(int32_t Count)
{
    if (Count < 0)
        return nullptr;
    auto* Batch = new TDeferredPositions;
    Batch->Batch.reserve(size_t(Count));
    return Batch;
}

HDWP DeferWindowPos(HDWP Batch, HWND Wnd, HWND InsertAfter, int32_t X, int32_t Y, int32_t Width,
                    int32_t Height, UINT Flags)
{
    if (!Batch)
        return nullptr;
    if (!IsWindow(Wnd)) {
        // A failed call frees the batch, so the caller must not use or end the handle it passed
        // in.
        delete Batch;
        return nullptr;
    }
    Batch->Batch.push_back(TWindowPos{Wnd, InsertAfter, X, Y, Width, Height, Flags});
    return Batch;
}

bool EndDeferWindowPos(HDWP Batch)
{
    if (!Batch)
        return false;
    // Frees the batch on either result, also when ApplyBatch refuses it.
    std::unique_ptr<TDeferredPositions> Owned(Batch);
    return ApplyBatch(Owned->Batch);
}

// Returns whether the window was visible before the call, not whether the call worked. State flags
// change first under the lock, then the window moves through SetWindowPos, so handlers of the
// position messages already see the new state.
bool ShowWindow(HWND Wnd, int32_t Command)
{
    if (IsProxyWindow(Wnd)) {
        bool WasVisible = false;
        if (Command == SW_RESTORE)
            PresentProxy(Wnd, WasVisible);
        else
            SetLastError(ERROR_NOT_SUPPORTED);
        return WasVisible;
    }
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    if (!W)
        return false;
    bool WasVisible = (GetWindowLongPtr(Wnd, GWL_STYLE) & WS_VISIBLE) != 0;
    if (Command == SW_HIDE) {
        if (!WasVisible)
            return false;
        SendMessage(Wnd, WM_SHOWWINDOW, 0, 0);
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    bool Activates = Command != SW_SHOWNOACTIVATE && Command != SW_SHOWNA && Command != SW_SHOWMINNOACTIVE &&
                     Command != SW_MINIMIZE;
    bool Minimize = Command == SW_SHOWMINIMIZED || Command == SW_MINIMIZE || Command == SW_SHOWMINNOACTIVE;
    bool Maximize = Command == SW_SHOWMAXIMIZED;
    bool Restore = Command == SW_SHOWNORMAL || Command == SW_SHOWNOACTIVATE || Command == SW_RESTORE ||
                   Command == SW_SHOWDEFAULT;
    UINT Flags = SWP_SHOWWINDOW | SWP_NOZORDER | (Activates ? 0 : SWP_NOACTIVATE);
    TRect Target;
    bool Moves = false;
    {
        TLock Guard(Table().Lock);
        // Only SW_RESTORE brings a window minimised from the maximised state back to maximised;
        // SW_SHOWNORMAL takes the same window to its normal place.
        if (Restore && RestoreToMaximized(*W) && Command == SW_RESTORE) {
            Restore = false;
            Maximize = true;
        }
        if (Minimize && !W->Minimized) {
            // NormalRect is saved only on leaving the normal state. Saving it from a maximised
            // window would make the maximised rectangle the place to restore to.
            if (!W->Maximized)
                W->NormalRect = W->Rect;
            W->Minimized = true;
            Target = TRect{MinimizedPosition, MinimizedPosition, MinimizedPosition + 160, MinimizedPosition + 28};
            Moves = true;
        } else if (Restore && (W->Minimized || W->Maximized)) {
            W->Minimized = W->Maximized = false;
            Target = W->NormalRect;
            Moves = true;
        } else if (Maximize && (W->Minimized || !W->Maximized)) {
            // A minimised window's Rect is just its parking place, so NormalRect keeps the value
            // saved earlier.
            if (!W->Minimized)
                W->NormalRect = W->Rect;
            W->Minimized = false;
            W->Maximized = true;
            Moves = true;
        }
    }
    if (Maximize && Moves) {
        TMinMaxInfo MinMax;
        TMonitorInfo Info;
        {
            // Measured from the restored place: where the window will be maximised.
            TLock Guard(Table().Lock);
            GetMonitorInfo(MonitorFromRect(W->NormalRect, MONITOR_DEFAULTTONEAREST), Info);
        }
        MinMax = AskMinMaxInfo(Wnd);
        // On a work area that starts at (1920, 0), an answer of (-4, -4) with 1928 by 1048 gives
        // the corners (1916, -4) and (3844, 1044).
        Target = TRect{Info.rcWork.Left + MinMax.ptMaxPosition.X, Info.rcWork.Top + MinMax.ptMaxPosition.Y, 0, 0};
        Target.Right = Target.Left + MinMax.ptMaxSize.X;
        Target.Bottom = Target.Top + MinMax.ptMaxSize.Y;
    }
    if (!WasVisible)
        SendMessage(Wnd, WM_SHOWWINDOW, 1, 0);
    // SWP_FRAMECHANGED makes the window work out its client area again even if the size happens to
    // stay the same.
    if (Moves)
        SetWindowPos(Wnd, nullptr, Target.Left, Target.Top, Width(Target), Height(Target), Flags | SWP_FRAMECHANGED);
    else
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, Flags | SWP_NOMOVE | SWP_NOSIZE);
    if (Command == SW_MINIMIZE)
        PassActivationOn(Wnd);
    return WasVisible;
}

bool GetWindowPlacement(HWND Wnd, TWindowPlacement& Placement)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    if (!W)
        return false;
    TLock Guard(Table().Lock);
    bool Normal = !W->Minimized && !W->Maximized;
    Placement.flags = RestoreToMaximized(*W) ? WPF_RESTORETOMAXIMIZED : 0;
    Placement.showCmd = W->Minimized ? SW_SHOWMINIMIZED : W->Maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // (-1, -1) marks a position that does not apply to the current state.
    Placement.ptMinPosition = W->Minimized ? TPoint{W->Rect.Left, W->Rect.Top} : TPoint{-1, -1};
    Placement.ptMaxPosition = W->Maximized && !W->Minimized ? TPoint{W->Rect.Left, W->Rect.Top} : TPoint{-1, -1};
    TPoint Origin = ClientOriginLocked(W->Parent);
    // A minimised or maximised window reports the place it would be restored to. The parent's
    // origin is added here, and SetWindowPlacement takes it off again.
    Placement.rcNormalPosition = Offset(Normal ? W->Rect : W->NormalRect, Origin.X, Origin.Y);
    return true;
}

bool SetWindowPlacement(HWND Wnd, const TWindowPlacement& Placement)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    if (!W)
        return false;
    bool Normal;
    TRect R;
    {
        TLock Guard(Table().Lock);
        TPoint Origin = ClientOriginLocked(W->Parent);
        R = Offset(Placement.rcNormalPosition, -Origin.X, -Origin.Y);
        W->NormalRect = R;
        Normal = !W->Minimized && !W->Maximized;
    }
    // A minimised or maximised window is not moved now; NormalRect was stored above, so ShowWindow
    // finds the new place when it restores.
    if (Normal)
        SetWindowPos(Wnd, nullptr, R.Left, R.Top, Width(R), Height(R), SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(Wnd, int32_t(Placement.showCmd));
    // Set after ShowWindow, so that both flags stand together and a later SW_RESTORE leads to
    // maximised.
    if (Placement.showCmd == SW_SHOWMINIMIZED && (Placement.flags & WPF_RESTORETOMAXIMIZED)) {
        TLock Guard(Table().Lock);
        W->Maximized = true;
    }
    return true;
}

// Returns whether the window was disabled before, so false can mean either an enabled window or an
// unknown handle. WM_ENABLE is sent only on a real change.
bool EnableWindow(HWND Wnd, bool Enable)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    if (!W)
        return false;
    bool WasDisabled;
    {
        TLock Guard(Table().Lock);
        WasDisabled = (W->Style & WS_DISABLED) != 0;
        if (WasDisabled == !Enable)
            return WasDisabled;
        W->Style = Enable ? W->Style & ~WS_DISABLED : W->Style | WS_DISABLED;
    }
    if (!Enable) {
        // Focus is taken away before WM_ENABLE is sent, also when it sits in a descendant, so a
        // disabled window does not keep the keyboard.
        HWND Focus = GetFocus();
        if (Focus == Wnd || IsChild(Wnd, Focus))
            SetFocus(nullptr);
    }
    SendMessage(Wnd, WM_ENABLE, Enable, 0);
    return WasDisabled;
}

namespace wincore {

// Reads both rectangles and the style under one hold of the lock, so they belong to the same
// moment; separate calls could straddle a move. The outputs stay untouched when there is no
// record.
bool ScreenGeometry(HWND Wnd, TRect& Window, TRect& Client, DWORD& Style)
{
    TLock Guard(Table().Lock);
    const TWindow* Found = Table().Record(Wnd);
    if (!Found)
        return false;
    const TWindow& W = *Found;
    TPoint Origin = ClientOriginLocked(W.Parent);
    Window = Offset(W.Rect, Origin.X, Origin.Y);
    Client = Offset(W.Client, Origin.X, Origin.Y);
    Style = W.Style;
    return true;
}

HWND ParentOfChild(HWND Wnd)
{
    TLock Guard(Table().Lock);
    const TWindow* W = Table().Record(Wnd);
    return W && (W->Style & WS_CHILD) ? W->Parent : nullptr;
}

WPARAM SizeKindOf(HWND Wnd)
{
    std::shared_ptr<TWindow> W = FindWindow(Wnd);
    TLock Guard(Table().Lock);
    return W ? SizeKind(*W) : SIZE_RESTORED;
}

} // namespace wincore
