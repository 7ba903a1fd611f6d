/*
 * Ties control objects to windows: it creates and destroys the window, keeps the child lists and
 * turns window messages into control behaviour. ClassProc finds the object through the pointer in
 * the window's extra bytes, MainWndProc offers the message to dock dragging first, and WndProc
 * handles it or passes it to TControl. FHandle is set in WM_NCCREATE and cleared in WM_NCDESTROY,
 * and a parent's window has to exist before a child's. FShowing follows from a control's own
 * visibility and its parent's, so changes run down the tree. Windowless children depend on their
 * parent, which sends them mouse messages and paints them.
 */
#include "platform/vcl/WinControl.h"

#include <algorithm>

#include "platform/vcl/ControlCanvas.h"
#include "platform/vcl/Docking.h"
#include "platform/vcl/FormBase.h"
#include "platform/win/Touch.h"

namespace {

bool IsRoutedMouseMessage(UINT Msg)
{
    // The wheel messages lie within this range but carry screen coordinates and go to the focus,
    // so routing them by a client point would pick the wrong child.
    return Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST && Msg != WM_MOUSEWHEEL && Msg != WM_MOUSEHWHEEL;
}

template <typename T> void EraseItem(std::vector<T*>& List, const void* Item)
{
    // Drops every match and leaves the list as it is when there is none. Only addresses are
    // compared, so Item has to be the pointer as the list stores it.
    List.erase(std::remove(List.begin(), List.end(), Item), List.end());
}

// One class registration per class name, all with the procedure that finds the control.
void EnsureClassRegistered(const TCreateParams& Params, TWndProc Proc)
{
    TWndClass Existing;
    // The first registration of a name stays in force: a later control with the same WinClassName
    // gets that style and cursor, whatever its own Params say. A class that needs others has to
    // set its own name in CreateParams.
    if (GetClassInfo(Params.WinClassName, Existing))
        return;
    TWndClass Class;
    Class.style = Params.ClassStyle;
    Class.lpfnWndProc = std::move(Proc);
    Class.cbWndExtra = sizeof(LONG_PTR);
    Class.hCursor = Params.ClassCursor;
    Class.lpszClassName = Params.WinClassName;
    RegisterClass(Class);
}

} // namespace

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner)
{
    FPadding.OnChange = [this] { Realign(); };
}

TWinControl::~TWinControl()
{
    // Marked before any child is removed, as ChildListChanged tests Destroying to avoid laying out
    // a control that is going away.
    MarkDestroying();
    if (Parent())
        Parent()->RemoveControl(*this);
    // Children go with their parent.
    while (ControlCount() > 0) {
        // Taken from the end, so windowed children go before windowless ones. RemoveControl clears
        // the child's parent before the delete, which keeps the child's destructor from calling
        // back into these lists.
        TControl* Child = Controls(ControlCount() - 1);
        RemoveControl(*Child);
        delete Child;
    }
    ForgetDockClients();
    DestroyHandle();
}

TWinControl* TWinControl::FromHandle(HWND Wnd)
{
    if (!Wnd || !IsWindow(Wnd))
        return nullptr;
    TWndClass Class;
    // Slot 0 may be read only where the class reserves room for a pointer, as
    // EnsureClassRegistered does; windows of other classes without that room belong to no control.
    if (!GetClassInfo(GetClassName(Wnd), Class) || Class.cbWndExtra < int32_t(sizeof(LONG_PTR)))
        return nullptr;
    TWinControl* Control = reinterpret_cast<TWinControl*>(GetWindowLongPtr(Wnd, 0));
    return Control && Control->FHandle == Wnd ? Control : nullptr;
}

LRESULT TWinControl::ClassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    // CreateWindowHandle passes the control as the creation parameter. Storing it and FHandle this
    // early lets handlers that run during creation call Handle without starting a second window.
    if (Msg == WM_NCCREATE) {
        auto* Create = reinterpret_cast<const TCreateStruct*>(LParam);
        auto* Control = static_cast<TWinControl*>(Create->lpCreateParams);
        SetWindowLongPtr(Wnd, 0, reinterpret_cast<LONG_PTR>(Control));
        Control->FHandle = Wnd;
    }
    TWinControl* Control = reinterpret_cast<TWinControl*>(GetWindowLongPtr(Wnd, 0));
    // Messages that come before WM_NCCREATE or after WM_NCDESTROY find no control and get the
    // default handling.
    if (!Control || Control->FHandle != Wnd)
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    TMessage Message{Msg, WParam, LParam, 0};
    Control->MainWndProc(Wnd, Message);
    return Message.Result;
}

void TWinControl::MainWndProc(HWND Wnd, TMessage& Message)
{
    if (!DockDragMessage(*this, Message))
        WndProc(Message);
    // Cleared only after WndProc has run, since DefaultHandler needs FHandle to pass this last
    // message on. FShowing is reset too, so that a window made later is shown again by
    // UpdateShowing.
    if (Message.Msg == WM_NCDESTROY) {
        SetWindowLongPtr(Wnd, 0, 0);
        FHandle = nullptr;
        FShowing = false;
        FMouseControl = nullptr;
    }
}

HWND TWinControl::Handle()
{
    if (!FHandle)
        CreateWnd();
    return FHandle;
}

void TWinControl::CreateParams(TCreateParams& Params)
{
    Params.Caption = Caption();
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    // A real parent wins over FParentWindow. WS_VISIBLE is left out in both cases: the window
    // starts hidden, and UpdateShowing shows it once its children have their windows.
    if (Parent() || FParentWindow) {
        Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
        Params.WndParent = Parent() ? Parent()->Handle() : FParentWindow;
    } else {
        Params.Style = WS_POPUP;
    }
    if (ControlStyle & csAcceptsControls)
        Params.Style |= WS_CLIPCHILDREN;
    if (!Enabled())
        Params.Style |= WS_DISABLED;
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params)
{
    CreateWindowEx(Params.ExStyle, Params.WinClassName, Params.Caption, Params.Style, Params.X, Params.Y,
                   Params.Width, Params.Height, Params.WndParent, 0, nullptr, this);
}

void TWinControl::CreateWnd()
{
    if (Parent())
        Parent()->HandleNeeded();
    if (FHandle) // the parent's creation made it
        return;
    TCreateParams Params;
    CreateParams(Params);
    EnsureClassRegistered(Params, &TWinControl::ClassProc);
    ControlState |= csCreating;
    CreateWindowHandle(Params);
    ControlState &= ~csCreating;
    if (!FHandle)
        throw EComponentError(u"Error creating window for " + (Name().empty() ? u"a control" : Name()));
    // The children's windows are made while this one is still hidden. Each child's own
    // UpdateShowing finds FShowing false here, so they appear only when the call below passes the
    // change down.
    for (TWinControl* Child : FWinControls)
        Child->HandleNeeded();
    UpdateShowing();
}

void TWinControl::DestroyHandle()
{
    if (!FHandle)
        return;
    ControlState |= csDestroyingHandle;
    DestroyWindow(FHandle); // the children's windows go with it
    ControlState &= ~csDestroyingHandle;
}

void TWinControl::RecreateWnd()
{
    if (!FHandle)
        return;
    // The children's windows are destroyed along with this one, but the control lists are
    // untouched, and CreateWnd makes a window for each entry of FWinControls again.
    DestroyHandle();
    CreateWnd();
}

void TWinControl::SetParentWindow(HWND Value)
{
    if (Value == FParentWindow)
        return;
    FParentWindow = Value;
    // With a Parent the value is only stored, because CreateParams then takes the parent's window
    // instead.
    if (FHandle && !Parent())
        ::SetParent(FHandle, Value);
}

TControl* TWinControl::Controls(int32_t Index) const
{
    // Indexes run through FControls and then on into FWinControls: with 2 windowless and 3
    // windowed children, index 3 is FWinControls[1]. The index is not checked, so it has to lie
    // between 0 and ControlCount() - 1.
    size_t I = size_t(Index);
    return I < FControls.size() ? FControls[I] : FWinControls[I - FControls.size()];
}

void TWinControl::InsertControl(TControl& AControl)
{
    // ContainsControl starts at the control it is given, so this also refuses to put a control
    // inside itself. A cycle would make the walks up the Parent chain endless.
    if (auto* W = dynamic_cast<TWinControl*>(&AControl); W && W->ContainsControl(this))
        throw EComponentError(u"A control cannot be put inside its own child");
    // Sent before the lists change here, but after they have changed in RemoveControl; WParam is
    // the child, and LParam tells joining (1) from leaving (0).
    Perform(CM_CONTROLLISTCHANGE, WPARAM(&AControl), 1);
    AControl.FParent = this;
    if (auto* W = dynamic_cast<TWinControl*>(&AControl)) {
        FWinControls.push_back(W);
        FTabList.push_back(W);
    } else {
        FControls.push_back(&AControl);
    }
    ChildListChanged(AControl, true);
}

void TWinControl::RemoveControl(TControl& AControl)
{
    if (AControl.FParent != this)
        return;
    AControl.InvalidateControl(AControl.Visible(), false);
    // The remembered pointers to the child are dropped before it leaves, as it may be deleted
    // right afterwards and the next mouse or gesture message would use them.
    if (FMouseControl == &AControl)
        FMouseControl = nullptr;
    if (FGestureTarget == &AControl)
        FGestureTarget = nullptr;
    if (GetCaptureControl() == &AControl)
        SetCaptureControl(nullptr);
    if (auto* W = dynamic_cast<TWinControl*>(&AControl)) {
        // The window goes while the child is still linked to this parent; under a new parent it
        // gets a new one.
        W->DestroyHandle();
        EraseItem(FWinControls, W);
        EraseItem(FTabList, W);
    } else {
        EraseItem(FControls, &AControl);
    }
    AControl.FParent = nullptr;
    ChildListChanged(AControl, false);
    Perform(CM_CONTROLLISTCHANGE, WPARAM(&AControl), 0);
}

void TWinControl::ChildListChanged(TControl& Child, bool Inserted)
{
    if (Inserted) {
        Child.UpdateAnchorRules();
        if (Child.FParentFont)
            Child.HandleParentFontChanged();
        // Told whether or not it follows the colour: some controls take shades from it.
        Child.Perform(CM_PARENTCOLORCHANGED, 0, 0);
        // Without a window here the child waits, and CreateWnd makes its window together with this
        // one.
        if (auto* W = dynamic_cast<TWinControl*>(&Child); W && FHandle)
            W->HandleNeeded();
        Child.InvalidateControl(Child.Visible(), false);
    }
    Perform(CM_CONTROLCHANGE, WPARAM(&Child), Inserted);
    if (!Destroying() && Child.Align() != alNone)
        Realign();
}

bool TWinControl::ContainsControl(const TControl* Control) const
{
    for (const TControl* C = Control; C; C = C->Parent())
        if (C == this)
            return true;
    return false;
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls)
{
    // A hit needs more than the rectangle: the child is asked through CM_HITTEST in its own
    // coordinates, and a zero answer lets the search go on to the controls beneath it.
    auto Hits = [&](TControl* C) {
        if (!C->Visible() || (!C->Enabled() && !AllowDisabled) || !PtInRect(C->BoundsRect(), Pos))
            return false;
        TPoint Local{Pos.X - C->Left(), Pos.Y - C->Top()};
        return C->Perform(CM_HITTEST, 0, PointToLParam(Local)) != 0;
    };
    // Child windows lie above everything painted on the parent, so they are asked before the
    // windowless children. Both lists run from bottom to top, hence the reverse walk.
    if (AllowWinControls)
        for (auto It = FWinControls.rbegin(); It != FWinControls.rend(); ++It)
            if (Hits(*It))
                return *It;
    for (auto It = FControls.rbegin(); It != FControls.rend(); ++It)
        if (Hits(*It))
            return *It;
    return nullptr;
}

void TWinControl::SetChildOrder(TControl& Child, int32_t Order)
{
    auto Move = [&](auto& List, auto* Item) {
        auto It = std::find(List.begin(), List.end(), Item);
        if (It == List.end())
            return false;
        List.erase(It);
        // The position counts after the removal and is clamped to the list: moving A to 1 in A, B,
        // C leaves B, C and gives B, A, C. A negative Order means the bottom, a too large one the
        // top.
        size_t At = std::min(size_t(std::max(Order, 0)), List.size());
        List.insert(List.begin() + ptrdiff_t(At), Item);
        return true;
    };
    if (auto* W = dynamic_cast<TWinControl*>(&Child)) {
        // Without a window the changed list is enough; there is no window order to adjust yet.
        if (!Move(FWinControls, W) || !W->FHandle)
            return;
        auto It = std::find(FWinControls.begin(), FWinControls.end(), W);
        // The window goes just below the sibling that now follows it in the list.
        HWND Above = (It + 1 == FWinControls.end()) ? HWND_TOP : (*(It + 1))->Handle();
        SetWindowPos(W->FHandle, Above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        Move(FControls, &Child);
    }
}

void TWinControl::SetZOrder(bool TopMost)
{
    if (Parent()) {
        TControl::SetZOrder(TopMost);
        return;
    }
    if (FHandle)
        SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TWinControl::SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight)
{
    if (ALeft == Left() && ATop == Top() && AWidth == Width() && AHeight == Height())
        return;
    bool Sized = AWidth != Width() || AHeight != Height();
    // The new bounds are stored before the window moves. The WM_WINDOWPOSCHANGED that follows then
    // finds nothing different and does not set them or realign a second time.
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FHandle)
        SetWindowPos(FHandle, nullptr, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    if (Sized)
        Realign();
}

TPoint TWinControl::ClientOrigin()
{
    if (!FHandle)
        return TControl::ClientOrigin();
    TPoint P;
    ::ClientToScreen(FHandle, P);
    return P;
}

TRect TWinControl::GetClientRect()
{
    if (!FHandle)
        return TControl::GetClientRect();
    TRect R;
    ::GetClientRect(FHandle, R);
    return R;
}

void TWinControl::UpdateShowing()
{
    // A visible control under a parent that is not showing counts as not showing. Without a parent
    // only its own Visible decides.
    bool NowShowing = Visible() && (Parent() ? Parent()->FShowing : true);
    if (NowShowing && !FHandle) {
        CreateWnd(); // comes back here with the window made
        return;
    }
    // Stopping when nothing changed keeps the walk short, as the children's state can depend on
    // this control only through FShowing.
    if (NowShowing == FShowing)
        return;
    FShowing = NowShowing;
    Perform(CM_SHOWINGCHANGED);
    for (TWinControl* Child : FWinControls)
        Child->UpdateShowing();
}

void TWinControl::NotifyChildren(UINT Msg)
{
    // The count is read anew on each pass, so a handler that removes a child does not send the
    // loop past the end.
    for (int32_t I = 0; I < ControlCount(); ++I)
        Controls(I)->Perform(Msg);
}

void TWinControl::WndProc(TMessage& Message)
{
    if (IsRoutedMouseMessage(Message.Msg) && Message.Msg != WM_MOUSEHOVER) {
        RouteMouse(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_PAINT: PaintHandler(Message); return;
    case WM_ERASEBKGND: {
        HDC DC = reinterpret_cast<HDC>(Message.WParam);
        HBRUSH Brush = CreateSolidBrush(ColorToRGB(Color()));
        FillRect(DC, GetClientRect(), Brush);
        DeleteObject(Brush);
        Message.Result = 1;
        return;
    }
    case WM_WINDOWPOSCHANGED: {
        // Moves made by the window core (the user sizing a window) update the bounds.
        auto* Pos = reinterpret_cast<const TWindowPos*>(Message.LParam);
        // The position or size fields mean nothing when their SWP_NOMOVE or SWP_NOSIZE flag is
        // set, so the current bounds stand in for them.
        int32_t L = Pos->flags & SWP_NOMOVE ? Left() : Pos->x, T = Pos->flags & SWP_NOMOVE ? Top() : Pos->y;
        int32_t W = Pos->flags & SWP_NOSIZE ? Width() : Pos->cx, H = Pos->flags & SWP_NOSIZE ? Height() : Pos->cy;
        // Calls the base SetBounds, not this class's own, because the window has already moved and
        // needs no further SetWindowPos.
        if (L != Left() || T != Top() || W != Width() || H != Height()) {
            bool Sized = W != Width() || H != Height();
            TControl::SetBounds(L, T, W, H);
            if (Sized)
                Realign();
        }
        DefaultHandler(Message);
        return;
    }
    case WM_MOUSELEAVE:
        if (FMouseControl)
            FMouseControl->Perform(CM_MOUSELEAVE);
        FMouseControl = nullptr;
        Perform(CM_MOUSELEAVE);
        return;
    case WM_MOUSEWHEEL: MouseWheelHandler(Message); return;
    case WM_CAPTURECHANGED:
        // LParam is the window that gains the capture. When it is another one, the control that
        // held the mouse through this window loses it, or later mouse messages would still go to
        // it.
        if (TControl* C = GetCaptureControl(); C && C->ParentWindowed() == this && HWND(Message.LParam) != FHandle)
            SetCaptureControl(nullptr);
        DefaultHandler(Message);
        return;
    case WM_SETFOCUS:
        if (TCustomFormBase* Form = GetParentForm(this))
            Form->FocusChanged(this);
        DefaultHandler(Message);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!DoKeyDown(Message))
            DefaultHandler(Message);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (!DoKeyUp(Message))
            DefaultHandler(Message);
        return;
    case WM_CHAR:
        if (!DoKeyPress(Message))
            DefaultHandler(Message);
        return;
    case WM_GETDLGCODE: Message.Result = DialogCodes(); return;
    case WM_GESTURENOTIFY: WMGestureNotify(Message); return;
    case WM_GESTURE: WMGesture(Message); return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
    case CN_KEYUP:
    case CN_CHAR:
    case CN_SYSCHAR: HandleKeyReflection(Message); return;
    case CM_CHILDKEY:
        if (Parent())
            Message.Result = Parent()->Perform(CM_CHILDKEY, Message.WParam, Message.LParam);
        return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        // Children are asked in list order until one answers with a nonzero Result; the rest do
        // not see the key.
        for (int32_t I = 0; I < ControlCount() && Message.Result == 0; ++I)
            Message.Result = Controls(I)->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    case CM_VISIBLECHANGED:
        TControl::WndProc(Message);
        UpdateShowing();
        return;
    case CM_SHOWINGCHANGED:
        // A class that has shown its window its own way already is left alone.
        if (FHandle && bool(GetWindowLongPtr(FHandle, GWL_STYLE) & WS_VISIBLE) != FShowing)
            ShowWindow(FHandle, FShowing ? (Parent() ? SW_SHOWNA : SW_SHOWNORMAL) : SW_HIDE);
        TControl::WndProc(Message);
        return;
    case CM_ENABLEDCHANGED:
        if (FHandle)
            EnableWindow(FHandle, Enabled());
        TControl::WndProc(Message);
        return;
    case CM_COLORCHANGED:
        TControl::WndProc(Message);
        NotifyChildren(CM_PARENTCOLORCHANGED);
        return;
    case CM_FONTCHANGED:
        TControl::WndProc(Message);
        NotifyChildren(CM_PARENTFONTCHANGED);
        return;
    case CM_TEXTCHANGED:
        if (FHandle)
            SetWindowText(FHandle, Caption());
        TControl::WndProc(Message);
        return;
    default: TControl::WndProc(Message);
    }
}

void TWinControl::DefaultHandler(TMessage& Message)
{
    if (FHandle)
        Message.Result = DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TWinControl::RouteMouse(TMessage& Message)
{
    TPoint P = PointFromLParam(Message.LParam);
    TControl* Target = nullptr;
    TControl* Capture = GetCaptureControl();
    // While a control has the capture, no other child is looked up by position. If the holder is
    // not a windowless child of this control, Target stays null and the message goes to the window
    // itself.
    if (Capture && Capture->Parent() == this && !dynamic_cast<TWinControl*>(Capture))
        Target = Capture; // it keeps the mouse while dragged out of it
    else if (!Capture)
        Target = ControlAtPos(P, false);
    if (Message.Msg == WM_MOUSEMOVE) {
        // Leave is sent before enter, and FMouseControl changes in between, so a handler of
        // CM_MOUSEENTER already sees the new state. Target may be null when the pointer is over
        // the bare window.
        if (Target != FMouseControl) {
            if (FMouseControl)
                FMouseControl->Perform(CM_MOUSELEAVE);
            FMouseControl = Target;
            if (Target)
                Target->Perform(CM_MOUSEENTER);
        }
        // A request for WM_MOUSELEAVE serves only once, so it is renewed with each move; without
        // it the last child would not learn that the pointer left the window.
        TTrackMouseEvent Track{TME_LEAVE, FHandle};
        TrackMouseEvent(Track);
    }
    if (Target) {
        // The child gets a copy with the point in its own coordinates: (50, 40) in the window
        // becomes (20, 20) for a child at (30, 20). The original message keeps the window's point
        // for the context menu below.
        TMessage Local = Message;
        Local.LParam = PointToLParam({P.X - Target->Left(), P.Y - Target->Top()});
        Target->WndProc(Local);
        Message.Result = Local.Result;
        // The right click's release asks the child for its context menu, then the window.
        if (Message.Msg == WM_RBUTTONUP && FHandle) {
            const LPARAM AtScreen = PointToLParam(ClientToScreen(P));
            if (!Target->Perform(WM_CONTEXTMENU, WPARAM(FHandle), AtScreen))
                SendMessage(FHandle, WM_CONTEXTMENU, WPARAM(FHandle), AtScreen);
        }
        return;
    }
    TControl::WndProc(Message);
}

void TWinControl::MouseWheelHandler(TMessage& Message)
{
    // A nested control passes the wheel up to its form; the form itself, or a control without one,
    // ends the walk by performing CM_MOUSEWHEEL.
    TCustomFormBase* Form = GetParentForm(this);
    if (Form && Form != this)
        Form->MouseWheelHandler(Message);
    else
        Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

void TWinControl::PaintHandler(TMessage& Message)
{
    HDC DC = reinterpret_cast<HDC>(Message.WParam);
    TPaintStruct Paint;
    // A DC in WParam comes from a caller that wants the picture drawn there, so BeginPaint and
    // EndPaint are used only when there is none.
    if (!DC)
        DC = BeginPaint(FHandle, Paint);
    if (DC) {
        // Opaque windowless children cover their part: the window does not paint under them.
        HRGN Saved = CreateRectRgn(0, 0, 0, 0);
        // The clip is saved because the exclusions below hold for the window's own painting only.
        // Left in place, they would also cut off the opaque children that PaintControls draws
        // next.
        bool HadClip = GetClipRgn(DC, Saved) == 1;
        for (TControl* C : FControls)
            if (C->Visible() && (C->ControlStyle & csOpaque))
                ExcludeClipRect(DC, C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height());
        // An empty box means that nothing of the window's own surface shows, so PaintWindow is
        // skipped; the children are still painted.
        TRect Box = GetClipBox(DC);
        if (Box.Right > Box.Left && Box.Bottom > Box.Top)
            PaintWindow(DC);
        SelectClipRgn(DC, HadClip ? Saved : nullptr);
        DeleteObject(Saved);
        PaintControls(DC, nullptr);
    }
    if (!Message.WParam && DC)
        EndPaint(FHandle, Paint);
}

void TWinControl::PaintWindow(HDC DC)
{
    TMessage Message{WM_PAINT, WPARAM(DC), 0, 0};
    DefaultHandler(Message);
}

void TWinControl::PaintControls(HDC DC, TControl* First)
{
    // Painting starts at First and goes on to the children above it; a First that is not in the
    // list paints nothing.
    auto Start = First ? std::find(FControls.begin(), FControls.end(), First) : FControls.begin();
    TPoint Origin;
    GetWindowOrgEx(DC, Origin);
    for (auto It = Start; It != FControls.end(); ++It) {
        TControl* C = *It;
        if (!C->Visible())
            continue;
        HRGN Saved = CreateRectRgn(0, 0, 0, 0);
        bool HadClip = GetClipRgn(DC, Saved) == 1;
        // Moves the origin so that the child draws from (0, 0): with Origin (0, 0) and a child at
        // (30, 20) it becomes (-30, -20), which puts the child's corner at (30, 20) in the window.
        // Origin and clip are put back after each child, so that shifts do not add up.
        SetWindowOrgEx(DC, Origin.X - C->Left(), Origin.Y - C->Top(), nullptr);
        IntersectClipRect(DC, 0, 0, C->Width(), C->Height());
        TRect Box = GetClipBox(DC);
        if (Box.Right > Box.Left && Box.Bottom > Box.Top)
            C->Perform(WM_PAINT, WPARAM(DC), 0);
        SetWindowOrgEx(DC, Origin.X, Origin.Y, nullptr);
        SelectClipRgn(DC, HadClip ? Saved : nullptr);
        DeleteObject(Saved);
    }
}

void TWinControl::Invalidate()
{
    // An opaque control covers its whole area, so its background is not erased first, which saves
    // a flicker.
    if (FHandle)
        InvalidateRect(FHandle, nullptr, !(ControlStyle & csOpaque));
}

void TWinControl::Update()
{
    if (FHandle)
        UpdateWindow(FHandle);
}

void TWinControl::ScrollBy(int32_t DX, int32_t DY)
{
    if (DX == 0 && DY == 0)
        return;
    // Alignment is held off while the children move one by one, as a layout halfway through would
    // put aligned children back and mix old and new positions.
    DisableAlign();
    for (int32_t I = 0; I < ControlCount(); ++I) {
        TControl* C = Controls(I);
        C->SetBounds(C->Left() + DX, C->Top() + DY, C->Width(), C->Height());
    }
    EnableAlign();
    Invalidate();
}

void TWinControl::ChangeScale(int32_t M, int32_t D)
{
    if (M == D)
        return;
    DisableAlign();
    TControl::ChangeScale(M, D);
    // The padding is scaled along with the bounds, still within the DisableAlign pair because its
    // OnChange calls Realign.
    FPadding.SetBounds(ScaleLength(FPadding.Left(), M, D), ScaleLength(FPadding.Top(), M, D),
                       ScaleLength(FPadding.Right(), M, D), ScaleLength(FPadding.Bottom(), M, D));
    for (int32_t I = 0; I < ControlCount(); ++I)
        Controls(I)->ChangeScale(M, D);
    EnableAlign();
}

void TWinControl::ScaleBy(int32_t M, int32_t D)
{
    if (M == D)
        return;
    DisableAlign();
    TControl::ScaleBy(M, D);
    // The children go through ChangeScale, which carries the factor down to their own children:
    // with M 3 and D 2 lengths grow by half.
    for (int32_t I = 0; I < ControlCount(); ++I)
        Controls(I)->ChangeScale(M, D);
    EnableAlign();
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner)
{
    FCanvas = new TControlCanvas(*this);
}

TCustomControl::~TCustomControl()
{
    // The base destructors still run after this one, so the inherited pointer is cleared and not
    // left pointing at a freed canvas.
    delete FCanvas;
    FCanvas = nullptr;
}

void TCustomControl::PaintWindow(HDC DC)
{
    // The canvas borrows the DC for the length of Paint only. PaintHandler releases it afterwards,
    // so the handle must not stay on the canvas.
    FCanvas->Handle = DC;
    Paint();
    FCanvas->Handle = nullptr;
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner)
{
    FCanvas = new TControlCanvas(*this);
}

TGraphicControl::~TGraphicControl()
{
    delete FCanvas;
    FCanvas = nullptr;
}

void TGraphicControl::WndProc(TMessage& Message)
{
    // The DC comes from the parent's PaintControls, with origin and clip already set to this
    // control, so Paint can draw from (0, 0). A WM_PAINT without a DC goes to the base class, as
    // there is no window of its own to paint on.
    if (Message.Msg == WM_PAINT && Message.WParam) {
        FCanvas->Handle = reinterpret_cast<HDC>(Message.WParam);
        Paint();
        FCanvas->Handle = nullptr;
        return;
    }
    TControl::WndProc(Message);
}
