#pragma once
// Inside the window core: the thread queues and the window records that the message core, the
// window tree and the input routing share. Not for callers outside platform/win.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/win/Messages.h"
#include "platform/win/PixelRegion.h"
#include "platform/win/WindowBackend.h"
#include "platform/win/WindowTree.h"

namespace wincore {

struct TThreadQueue;

// The pixels of a top-level or popup window, premultiplied BGRA, top-down; its child windows
// are rectangles of it. Dirty is what changed since the last present.
struct TBackBuffer {
    std::vector<uint32_t> Pixels;
    int32_t Width = 0;
    int32_t Height = 0;
    TPixelRegion Dirty;
    bool Uploaded = false;     // the contents come from layered uploads, not from painting
    bool Attributes = false;   // SetLayeredWindowAttributes was called
    uint8_t Alpha = 255;       // constant alpha
    bool PerPixelAlpha = false;
};

struct TSentMessage {
    TMsg Msg;
    std::function<void()> Work; // runs instead of the window procedure when set
    std::shared_ptr<TThreadQueue> Sender;
    LRESULT Result = 0;
    bool Done = false; // guarded by the sender's queue lock
};

struct TTimer {
    HWND Wnd;
    UINT_PTR ID;
    UINT Elapse;
    uint32_t Due;
    TIMERPROC Proc;
};

using THookProc = std::function<LRESULT(int Code, WPARAM WParam, LPARAM LParam)>;

// One per thread that has windows or pumps messages; Wait.Lock guards the rest.
struct TThreadQueue {
    TMessageWait Wait;
    std::deque<TMsg> Posted;
    std::deque<std::shared_ptr<TSentMessage>> Sent;
    std::vector<TTimer> Timers;
    bool QuitPosted = false;
    int32_t QuitCode = 0;
    bool Alive = true;
    bool NewSinceWait = false; // something arrived since the last WaitMessage
    bool PaintsWaiting = false;   // a window of the thread may need WM_PAINT
    bool PresentsWaiting = false; // a back buffer of the thread has pixels to show
    // Owner thread only: hooks by kind, newest first; the extra information of the last
    // message taken.
    std::map<int, std::vector<std::pair<uintptr_t, THookProc>>> Hooks;
    LPARAM ExtraInfo = 0;
};

// Fields after Owner are guarded by the table lock.
struct TWindow {
    std::shared_ptr<const TWndProc> Proc; // replaced whole, so a running procedure stays alive
    std::shared_ptr<TThreadQueue> Queue;
    std::thread::id Owner;
    std::string ClassName;
    UINT ClassStyle = 0;
    uintptr_t ClassCursor = 0;
    std::u16string Text;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND Parent = nullptr;    // nullptr for top-level and message-only windows
    HWND OwnerWnd = nullptr;  // the owner of a top-level window
    bool MessageOnly = false;
    TRect Rect;               // the window: parent's client coordinates, screen for top-level
    TRect Client;             // the client area in the same coordinates
    std::vector<HWND> Children; // front first
    LONG_PTR UserData = 0;
    LONG_PTR Id = 0;
    std::vector<LONG_PTR> Extra; // the class's extra bytes, in pointer-sized slots
    bool Minimized = false;
    bool Maximized = false;
    TRect NormalRect;         // restored position while minimised or maximised
    bool Destroying = false;
    // Painting; regions in the window's own coordinates (its top-left corner at (0, 0)).
    TPixelRegion Update;
    bool EraseWaiting = false;
    bool InternalPaint = false;
    bool RedrawOff = false;       // WM_SETREDRAW FALSE holds painting and presenting
    bool Shaped = false;          // SetWindowRgn
    TPixelRegion Shape;
    TPixelRegion PassThrough;     // where the window answers HTTRANSPARENT, as it declared
    std::shared_ptr<TBackBuffer> Buffer; // top-level and popup windows
};

struct TWindowTable {
    static constexpr uintptr_t FirstHandle = 0x100;
    std::recursive_mutex Lock;
    std::unordered_map<HWND, std::shared_ptr<TWindow>> Windows;
    // The same records by handle number, for lookups on the input path; handles are never
    // given out twice.
    std::vector<std::shared_ptr<TWindow>> Slots;
    std::vector<HWND> TopLevel; // front first

    // With the lock held; nullptr for no window.
    const std::shared_ptr<TWindow>* Slot(HWND Wnd) const
    {
        uintptr_t Offset = reinterpret_cast<uintptr_t>(Wnd) - FirstHandle;
        return Offset % 4 == 0 && Offset / 4 < Slots.size() ? &Slots[Offset / 4] : nullptr;
    }
    TWindow* Record(HWND Wnd) const
    {
        const std::shared_ptr<TWindow>* S = Slot(Wnd);
        return S ? S->get() : nullptr;
    }
    void Forget(HWND Wnd)
    {
        Windows.erase(Wnd);
        if (const std::shared_ptr<TWindow>* S = Slot(Wnd))
            const_cast<std::shared_ptr<TWindow>*>(S)->reset();
    }
};

// Inline: every look at a window goes through it, on the paint and input paths many times a
// message.
inline TWindowTable& Table()
{
    static TWindowTable T;
    return T;
}
std::shared_ptr<TWindow> FindWindow(HWND Wnd);
const std::shared_ptr<TThreadQueue>& CurrentQueue();
// Adds a record with a fresh handle; the caller fills it in before anyone can find it.
HWND AddWindow(std::shared_ptr<TWindow> Window);
// Drops the record with its queued messages and timers; those waiting on it get 0.
void RemoveWindow(HWND Wnd);
// From a thread without windows: runs Work on the thread of Wnd as a sent message and waits
// until it was handled, or until Abandon is set and this thread's queue woken (WakeThreadQueue).
// False when Wnd is gone or the wait was abandoned; Work may then still run (or not), so it owns
// what it uses and tells itself whether it ran.
bool RunSentUnless(HWND Wnd, std::function<void()> Work, const std::atomic<bool>& Abandon);
void WakeThreadQueue(TThreadQueue& Queue);
constexpr int WH_CALLWNDPROC_KIND = 4;
// Calls the window's procedure on its owner thread; a sent message passes the thread's
// WH_CALLWNDPROC hooks first.
LRESULT CallProcedure(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Sent);
LRESULT CallProcedureOf(const TWindow& Window, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Sent);
LRESULT CallWith(const TWndProc& Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Sent);
// Where a message sent to a window goes: its procedure when the window is this thread's,
// else the window's record for its owner thread; neither for no window.
struct TSendTarget {
    std::shared_ptr<const TWndProc> Proc;
    std::shared_ptr<TWindow> Window;
};
TSendTarget SendTargetLocked(const TWindowTable& T, HWND Wnd);
LRESULT SendTo(const TSendTarget& Target, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// For a child window, its parent's answer to the message, found with one look at the table;
// nullopt for other windows. ClassCursor gets the window's class cursor.
std::optional<LRESULT> SendToParentOfChild(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam,
                                           uintptr_t* ClassCursor = nullptr);
// A window's outer and client rectangles on the screen with its style, read at once.
bool ScreenGeometry(HWND Wnd, TRect& Window, TRect& Client, DWORD& Style);
// The parent of a child window, nullptr for others.
HWND ParentOfChild(HWND Wnd);
// MK_SHIFT and MK_CONTROL as the keys stand.
WPARAM ModifierFlags();
// Called as the owner thread takes a message from its queue: input messages update the input
// state and pass the WH_MOUSE hooks. False when a hook took the message.
bool PassTakenMessage(TThreadQueue& Queue, TMsg& Msg);
// Calls the thread's hooks of Kind, newest first; true when one of them answers non-zero.
bool CallHooks(TThreadQueue& Queue, int Kind, int Code, WPARAM WParam, LPARAM LParam);

} // namespace wincore

namespace wincore {

// Activation by the core: a click (WA_CLICKACTIVE) or a show or move (WA_ACTIVE).
void Activate(HWND TopLevel, WPARAM How);
// A hidden, minimised or disabled top-level window passes activation on: to its owner, else
// the topmost visible window that can take it.
void PassActivationOn(HWND From);
// Before a window's WM_DESTROY: the focus, capture and mouse tracking let go of it and its
// children.
void InputForgetsWindow(HWND Wnd);
void FocusForgetsWindow(HWND Wnd);
void TouchForgetsWindow(HWND Wnd);
// Whether Wnd is Root or inside it.
bool InTree(HWND Root, HWND Wnd);
// Queues input for the window's thread with its time, cursor and extra information; First
// puts it ahead of everything queued.
bool PostInputMessage(const TMsg& Msg, bool First = false);
// The top-level window of Wnd, or Wnd itself; called with the table lock held.
HWND RootOfLocked(HWND Wnd);
// Painting's part of a position change, before WM_WINDOWPOSCHANGED; OldRect in the parent's
// client coordinates.
void RepaintAfterPositionChange(HWND Wnd, const TRect& OldRect, bool WasVisible, UINT Flags);
// A top-level window changed or appeared: its back buffer follows its size and the desktop
// gets its input shape.
void TopLevelChanged(HWND Wnd);
// Called by the message loop with no lock held: when Wanted, a WM_PAINT for a window of the
// thread that needs painting (parents first). Once no window of the thread needs painting,
// its top-level windows show what they painted.
bool TakePaintMessage(TThreadQueue& Queue, HWND Filter, bool Wanted, TMsg& Msg);
// The window's tracking size limits as its WM_GETMINMAXINFO answers them.
TMinMaxInfo TrackingLimits(HWND Wnd);
// The WM_SIZE kind of the window's state: restored, minimised or maximised.
WPARAM SizeKindOf(HWND Wnd);

} // namespace wincore
