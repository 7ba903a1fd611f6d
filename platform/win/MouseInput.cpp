#include "platform/win/MouseInput.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/win/Focus.h"
#include "platform/win/Hooks.h"
#include "platform/win/InputFeed.h"
#include "platform/win/Keyboard.h"
#include "platform/win/Monitors.h"
#include "platform/win/TimerQueues.h"
#include "platform/win/WindowRecords.h"

using namespace wincore;

namespace {

struct TClick {
    UINT Down = 0; // the client button-down message, 0 for none
    HWND Wnd = nullptr;
    bool NonClient = false;
    DWORD Time = 0;
    TPoint At;
};

struct TMouseState {
    std::mutex Lock;
    HWND Capture = nullptr;
    WPARAM Buttons = 0; // MK_ flags of the held buttons
    TClick Last;
    HWND Tracked = nullptr;
    bool TrackedNonClient = false;
    HWND Pressed = nullptr; // where the first of the held buttons went down
    HWND Under = nullptr; // where the last input went
    bool UnderNonClient = false;
    LRESULT UnderCode = HTNOWHERE;
    UINT DoubleClickTime = 500;
    // TME_HOVER: the window, where the pointer came to rest and since when.
    HWND Hovering = nullptr;
    bool HoveringNonClient = false;
    TPoint HoverFrom;
    DWORD HoverStart = 0;
    DWORD HoverTime = DefaultHoverTime;
    HANDLE HoverTimer = nullptr;
};

TMouseState& MouseState()
{
    static TMouseState S;
    return S;
}

struct THit {
    HWND Wnd = nullptr;
    LRESULT Code = HTNOWHERE;
};


// Rectangles alone: the deepest window under Local (coordinates of the list's parent client
// area). Table lock held. The rectangle is checked first: most windows are not under the point.
HWND DeepestLocked(const TWindowTable& T, const std::vector<HWND>& List, TPoint Local, const std::vector<HWND>& Excluded,
                   bool TopLevel)
{
    for (HWND Wnd : List) {
        const TWindow& W = *T.Record(Wnd);
        if (!PtInRect(W.Rect, Local) || !(W.Style & WS_VISIBLE) || (W.ExStyle & WS_EX_TRANSPARENT) ||
            (!TopLevel && (W.Style & WS_DISABLED)) ||
            (W.Shaped && !W.Shape.Contains({Local.X - W.Rect.Left, Local.Y - W.Rect.Top})) ||
            (!Excluded.empty() && std::find(Excluded.begin(), Excluded.end(), Wnd) != Excluded.end()))
            continue;
        if (W.Style & WS_DISABLED)
            return Wnd;
        TPoint Inner{Local.X - W.Client.Left, Local.Y - W.Client.Top};
        if (HWND Child = DeepestLocked(T, W.Children, Inner, Excluded, false))
            return Child;
        return Wnd;
    }
    return nullptr;
}

LPARAM PackPoint(int32_t X, int32_t Y)
{
    return LPARAM(uint32_t(uint16_t(X)) | (uint32_t(uint16_t(Y)) << 16));
}

// WM_NCHITTEST from the front: a window answering HTTRANSPARENT passes the point to what lies
// below it. A disabled top-level window is hit as HTERROR.
THit HitTestAt(TPoint Screen)
{
    std::vector<HWND> Excluded;
    for (;;) {
        HWND Wnd;
        bool Disabled;
        TSendTarget Target;
        {
            TWindowTable& T = Table();
            std::lock_guard<std::recursive_mutex> Guard(T.Lock);
            Wnd = DeepestLocked(T, T.TopLevel, Screen, Excluded, true);
            Disabled = Wnd && (T.Record(Wnd)->Style & WS_DISABLED);
            Target = SendTargetLocked(T, Wnd);
        }
        if (!Wnd)
            return THit{};
        if (Disabled)
            return THit{Wnd, HTERROR};
        LRESULT Code = SendTo(Target, Wnd, WM_NCHITTEST, 0, PackPoint(Screen.X, Screen.Y));
        if (Code != HTTRANSPARENT)
            return THit{Wnd, Code};
        Excluded.push_back(Wnd);
    }
}

WPARAM ButtonFlag(uint16_t Button)
{
    switch (Button) {
    case VK_LBUTTON: return MK_LBUTTON;
    case VK_RBUTTON: return MK_RBUTTON;
    case VK_MBUTTON: return MK_MBUTTON;
    case VK_XBUTTON1: return MK_XBUTTON1;
    case VK_XBUTTON2: return MK_XBUTTON2;
    default: return 0;
    }
}

// Client messages of a button: down, up, double click.
struct TButtonMessages {
    UINT Down, Up, Double;
};

TButtonMessages ClientMessages(uint16_t Button)
{
    switch (Button) {
    case VK_LBUTTON: return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    case VK_RBUTTON: return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
    case VK_MBUTTON: return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
    default: return {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK};
    }
}

// WM_NCxxx are the client messages less 0x160 (0x200 - 0xA0).
UINT NonClientOf(UINT ClientMessage)
{
    return ClientMessage - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
}

LPARAM ExtraInfoOf(TPointerKind Kind)
{
    switch (Kind) {
    case TPointerKind::Pen: return MI_WP_SIGNATURE;
    case TPointerKind::Touch: return MI_WP_SIGNATURE | MI_TOUCH_FLAG;
    case TPointerKind::PenWithButton: return MI_WP_SIGNATURE | MI_PEN_BUTTON_FLAG;
    default: return 0;
    }
}

TPoint Cursor()
{
    TPoint P;
    WindowBackend().CursorPos(P);
    return P;
}

void Post(HWND Wnd, UINT Message, WPARAM WParam, LPARAM LParam, TPoint Screen, LPARAM Extra, WPARAM Keys = 0)
{
    PostInputMessage(TMsg{Wnd, Message, WParam, LParam, GetTickCount(), Screen, Extra, Keys});
}

// The hover timer is due: the window hears of the rest unless the pointer moved on since.
void HoverDue(void*, bool)
{
    HWND Wnd;
    bool NonClient;
    LRESULT Code;
    WPARAM Held;
    {
        std::lock_guard<std::mutex> Guard(MouseState().Lock);
        TMouseState& S = MouseState();
        if (!S.Hovering || int32_t(GetTickCount() - S.HoverStart) < int32_t(S.HoverTime))
            return;
        Wnd = std::exchange(S.Hovering, nullptr);
        NonClient = S.HoveringNonClient;
        Code = S.UnderCode;
        Held = S.Buttons;
    }
    TPoint At = Cursor();
    if (NonClient) {
        PostMessage(Wnd, WM_NCMOUSEHOVER, WPARAM(Code), PackPoint(At.X, At.Y));
        return;
    }
    ScreenToClient(Wnd, At);
    PostMessage(Wnd, WM_MOUSEHOVER, Held | ModifierFlags(), PackPoint(At.X, At.Y));
}

// (Re)starts the hover time from where the pointer is; mouse lock held.
void RestartHoverLocked(TMouseState& S, TPoint At)
{
    S.HoverFrom = At;
    S.HoverStart = GetTickCount();
    if (!S.HoverTimer)
        CreateTimerQueueTimer(S.HoverTimer, nullptr, HoverDue, nullptr, S.HoverTime, 0, WT_EXECUTEONLYONCE);
    else
        ChangeTimerQueueTimer(nullptr, S.HoverTimer, S.HoverTime, 0);
}

// A tracked window that the pointer left hears of it once; hovering ends there too, and
// starts again when the pointer leaves the hover rectangle.
void CheckLeave(HWND Now, LRESULT Code, TPoint Screen)
{
    const bool NonClient = Code != HTCLIENT;
    HWND Left = nullptr;
    bool LeftNonClient = false;
    {
        std::lock_guard<std::mutex> Guard(MouseState().Lock);
        TMouseState& S = MouseState();
        S.Under = Now;
        S.UnderNonClient = NonClient;
        S.UnderCode = Code;
        if (S.Tracked && (S.Tracked != Now || S.TrackedNonClient != NonClient)) {
            Left = S.Tracked;
            LeftNonClient = S.TrackedNonClient;
            S.Tracked = nullptr;
        }
        if (S.Hovering && (S.Hovering != Now || S.HoveringNonClient != NonClient))
            S.Hovering = nullptr;
        else if (S.Hovering && (std::abs(Screen.X - S.HoverFrom.X) > HoverWidth / 2 ||
                                std::abs(Screen.Y - S.HoverFrom.Y) > HoverHeight / 2))
            RestartHoverLocked(S, Screen);
    }
    if (Left)
        PostMessage(Left, LeftNonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
}

// Whether the click makes a double click with the one before; records it otherwise.
bool IsDoubleClick(HWND Wnd, bool NonClient, UINT Down, TPoint At, DWORD Time)
{
    bool Enabled = NonClient;
    if (std::shared_ptr<TWindow> W = FindWindow(Wnd))
        Enabled = Enabled || (W->ClassStyle & CS_DBLCLKS);
    std::lock_guard<std::mutex> Guard(MouseState().Lock);
    TClick& Last = MouseState().Last;
    bool Double = Enabled && Last.Down == Down && Last.Wnd == Wnd && Last.NonClient == NonClient &&
                  Time - Last.Time <= MouseState().DoubleClickTime &&
                  std::abs(At.X - Last.At.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                  std::abs(At.Y - Last.At.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    Last = Double ? TClick{} : TClick{Down, Wnd, NonClient, Time, At};
    return Double;
}

// WM_MOUSEACTIVATE for a click into any window but the active one (a child window of the
// active one too); the top-level window is activated unless it is already. An answer of 0 counts
// as MA_ACTIVATE. False when the click is eaten.
bool ClickActivates(HWND Wnd, LRESULT Hit, UINT Message)
{
    HWND Top = GetAncestorRoot(Wnd);
    if (Wnd == Top && Top == GetForegroundWindow())
        return true;
    LRESULT Answer = SendMessage(Wnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Top),
                                 LPARAM(uint32_t(uint16_t(Hit)) | (Message << 16)));
    bool NoActivate = (GetWindowLongPtr(Top, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0;
    if ((Answer == 0 || Answer == MA_ACTIVATE || Answer == MA_ACTIVATEANDEAT) && !NoActivate && IsWindow(Top) &&
        Top != GetForegroundWindow() && !(GetWindowLongPtr(Top, GWL_STYLE) & WS_CHILD))
        Activate(Top, WA_CLICKACTIVE);
    return Answer != MA_ACTIVATEANDEAT && Answer != MA_NOACTIVATEANDEAT;
}

bool IsButtonDown(UINT M)
{
    switch (M) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK:
        return true;
    default: return false;
    }
}

// Routes a move (Button 0) or a button change at the cursor.
// The window the held buttons went down on, as it was before this input; kept from the first
// press until the last release.
HWND PressedWindow(uint16_t Button, bool Down, WPARAM Held, HWND Hit)
{
    std::lock_guard<std::mutex> Guard(MouseState().Lock);
    TMouseState& S = MouseState();
    const HWND Before = S.Pressed;
    if (!Held)
        S.Pressed = nullptr;
    else if (Button && Down && Held == ButtonFlag(Button))
        S.Pressed = Hit;
    return Before;
}

void Route(uint16_t Button, bool Down, TPointerKind Kind)
{
    TPoint Screen = Cursor();
    LPARAM Extra = ExtraInfoOf(Kind);
    WPARAM Held;
    HWND Capture;
    {
        std::lock_guard<std::mutex> Guard(MouseState().Lock);
        if (Button)
            MouseState().Buttons = Down ? MouseState().Buttons | ButtonFlag(Button) : MouseState().Buttons & ~ButtonFlag(Button);
        Held = MouseState().Buttons;
        Capture = MouseState().Capture;
    }
    TButtonMessages Messages = ClientMessages(Button);
    UINT Client = !Button ? WM_MOUSEMOVE : Down ? Messages.Down : Messages.Up;
    THit Hit = Capture ? THit{Capture, HTCLIENT} : HitTestAt(Screen);
    CheckLeave(Hit.Wnd, Hit.Code, Screen);
    const HWND Pressed = PressedWindow(Button, Down, Held, Hit.Wnd);
    if (!Hit.Wnd) {
        // Outside every window a held button's input still goes to the window pressed, as the
        // server sends it: queued behind that press, it follows what the press captured.
        if (!Pressed || (!Held && !Button))
            return;
        Hit = {Pressed, HTNOWHERE};
    } else if (!Capture) {
        SendMessage(Hit.Wnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(Hit.Wnd),
                    LPARAM(uint32_t(uint16_t(Hit.Code)) | (Client << 16)));
    }
    if (Hit.Code == HTERROR || !IsWindow(Hit.Wnd))
        return;
    bool NonClient = Hit.Code != HTCLIENT;
    if (Button && Down && IsDoubleClick(Hit.Wnd, NonClient, Client, Screen, GetTickCount()))
        Client = Messages.Double;
    WPARAM XButton = Button == VK_XBUTTON1 ? WPARAM(1) << 16 : Button == VK_XBUTTON2 ? WPARAM(2) << 16 : 0;
    if (NonClient) {
        Post(Hit.Wnd, NonClientOf(Client), WPARAM(Hit.Code) | XButton, PackPoint(Screen.X, Screen.Y), Screen, Extra,
             Held | ModifierFlags());
        return;
    }
    TPoint Local = Screen;
    ScreenToClient(Hit.Wnd, Local);
    Post(Hit.Wnd, Client, Held | ModifierFlags() | XButton, PackPoint(Local.X, Local.Y), Screen, Extra);
}

bool IsMouseMessage(UINT M)
{
    return (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) || (M >= WM_NCMOUSEMOVE && M <= WM_NCXBUTTONDBLCLK);
}

// Input routed while a press was still queued goes where that press took the mouse: moves
// fed faster than they are handled must not land on the window that was under the pointer.
void FollowCapture(TMsg& Msg)
{
    HWND Capture = GetCapture();
    if (!Capture || Capture == Msg.hwnd || Msg.message == WM_MOUSEWHEEL || Msg.message == WM_MOUSEHWHEEL ||
        !IsThreadWindow(Capture))
        return;
    const bool NonClient = Msg.message < WM_MOUSEFIRST;
    if (NonClient) {
        Msg.message += WM_MOUSEMOVE - WM_NCMOUSEMOVE;
        Msg.wParam = Msg.Keys | (Msg.wParam & 0xFFFF0000);
    }
    TPoint Local = Msg.pt;
    ScreenToClient(Capture, Local);
    Msg.hwnd = Capture;
    Msg.lParam = PackPoint(Local.X, Local.Y);
}

// The Shift and Ctrl a mouse message tells are those of the keys taken before it: a key fed
// just ahead of a click may still have been queued when the click was routed.
void TakeModifierFlags(TMsg& Msg)
{
    constexpr WPARAM Modifiers = MK_SHIFT | MK_CONTROL;
    WPARAM& Flags = Msg.message < WM_MOUSEFIRST ? Msg.Keys : Msg.wParam;
    Flags = (Flags & ~Modifiers) | ModifierFlags();
}

} // namespace

namespace wincore {

void NoteKeyTaken(const TMsg& Msg);

bool PassTakenMessage(TThreadQueue& Queue, TMsg& Msg)
{
    bool Mouse = IsMouseMessage(Msg.message);
    if (Mouse || (Msg.message >= WM_KEYDOWN && Msg.message <= WM_KEYLAST))
        Queue.ExtraInfo = Msg.ExtraInfo;
    NoteKeyTaken(Msg);
    if (!Mouse)
        return true;
    TakeModifierFlags(Msg);
    FollowCapture(Msg);
    bool NonClient = Msg.message < WM_MOUSEFIRST;
    TMouseHookStruct Info{Msg.pt, Msg.hwnd, UINT(NonClient ? Msg.wParam & 0xFFFF : HTCLIENT), Msg.ExtraInfo};
    if (CallHooks(Queue, WH_MOUSE, HC_ACTION, Msg.message, reinterpret_cast<LPARAM>(&Info)))
        return false;
    // A click activates when it is taken, after the thread's hooks have seen it.
    const UINT Client = NonClient ? Msg.message + (WM_MOUSEMOVE - WM_NCMOUSEMOVE) : Msg.message;
    if (IsButtonDown(Client) && !GetCapture() && IsWindow(Msg.hwnd))
        return ClickActivates(Msg.hwnd, LRESULT(Info.wHitTestCode), Msg.message);
    return true;
}

void InputForgetsWindow(HWND Wnd)
{
    if (InTree(Wnd, GetCapture()))
        ReleaseCapture();
    {
        std::lock_guard<std::mutex> Guard(MouseState().Lock);
        TMouseState& S = MouseState();
        if (InTree(Wnd, S.Tracked))
            S.Tracked = nullptr;
        if (InTree(Wnd, S.Hovering))
            S.Hovering = nullptr;
        if (InTree(Wnd, S.Last.Wnd))
            S.Last = TClick{};
        if (InTree(Wnd, S.Under))
            S.Under = nullptr;
        if (InTree(Wnd, S.Pressed))
            S.Pressed = nullptr;
    }
    FocusForgetsWindow(Wnd);
    TouchForgetsWindow(Wnd);
}

} // namespace wincore

HWND SetCapture(HWND Wnd)
{
    if (!IsWindow(Wnd))
        return nullptr;
    HWND Old;
    {
        std::lock_guard<std::mutex> Guard(MouseState().Lock);
        Old = MouseState().Capture;
        MouseState().Capture = Wnd;
    }
    if (Old != Wnd)
        WindowBackend().CaptureChanged(Wnd);
    if (Old && Old != Wnd)
        SendMessage(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Wnd));
    return Old;
}

bool ReleaseCapture()
{
    HWND Old;
    {
        std::lock_guard<std::mutex> Guard(MouseState().Lock);
        Old = MouseState().Capture;
        MouseState().Capture = nullptr;
    }
    if (Old) {
        WindowBackend().CaptureChanged(nullptr);
        SendMessage(Old, WM_CAPTURECHANGED, 0, 0);
    }
    return true;
}

HWND GetCapture()
{
    std::lock_guard<std::mutex> Guard(MouseState().Lock);
    return MouseState().Capture;
}

UINT GetDoubleClickTime()
{
    std::lock_guard<std::mutex> Guard(MouseState().Lock);
    return MouseState().DoubleClickTime;
}

bool SetDoubleClickTime(UINT Milliseconds)
{
    std::lock_guard<std::mutex> Guard(MouseState().Lock);
    MouseState().DoubleClickTime = Milliseconds ? Milliseconds : 500;
    return true;
}

bool TrackMouseEvent(TTrackMouseEvent& Track)
{
    const DWORD Kinds = Track.dwFlags & (TME_LEAVE | TME_HOVER);
    if (!IsWindow(Track.hwndTrack) || !Kinds)
        return false;
    const bool NonClient = (Track.dwFlags & TME_NONCLIENT) != 0;
    const TPoint At = Cursor();
    bool Over;
    {
        std::lock_guard<std::mutex> Guard(MouseState().Lock);
        TMouseState& S = MouseState();
        if (Track.dwFlags & TME_CANCEL) {
            if ((Kinds & TME_LEAVE) && S.Tracked == Track.hwndTrack && S.TrackedNonClient == NonClient)
                S.Tracked = nullptr;
            if ((Kinds & TME_HOVER) && S.Hovering == Track.hwndTrack && S.HoveringNonClient == NonClient)
                S.Hovering = nullptr;
            return true;
        }
        Over = S.Under == Track.hwndTrack && S.UnderNonClient == NonClient;
        if (Over && (Kinds & TME_LEAVE)) {
            S.Tracked = Track.hwndTrack;
            S.TrackedNonClient = NonClient;
        }
        if (Over && (Kinds & TME_HOVER)) {
            S.Hovering = Track.hwndTrack;
            S.HoveringNonClient = NonClient;
            S.HoverTime = Track.dwHoverTime == HOVER_DEFAULT ? DefaultHoverTime : Track.dwHoverTime;
            RestartHoverLocked(S, At);
        }
    }
    if (!Over && (Kinds & TME_LEAVE))
        PostMessage(Track.hwndTrack, NonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    return true;
}

HWND WindowFromPoint(TPoint Screen)
{
    return HitTestAt(Screen).Wnd;
}

void FeedMouseMove(TPoint Screen, TPointerKind Kind)
{
    WindowBackend().MoveCursor(Screen);
    Route(0, false, Kind);
}

void FeedMouseButton(uint16_t Button, bool Down, TPointerKind Kind)
{
    if (ButtonFlag(Button))
        Route(Button, Down, Kind);
}

void FeedMouseWheel(int32_t Delta, bool Horizontal)
{
    TPoint Screen = Cursor();
    HWND Target = GetCapture();
    if (!Target)
        Target = HitTestAt(Screen).Wnd;
    if (!Target)
        return;
    WPARAM Held;
    {
        std::lock_guard<std::mutex> Guard(MouseState().Lock);
        Held = MouseState().Buttons;
    }
    Post(Target, Horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, Held | ModifierFlags() | (WPARAM(uint16_t(int16_t(Delta))) << 16),
         PackPoint(Screen.X, Screen.Y), Screen, 0);
}
