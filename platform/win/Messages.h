#pragma once
// The window core's messages: windows with handles and window procedures, each owned by the
// thread that made it; messages posted from any thread into the owner's queue, or sent (the
// sender waits until the owner's procedure has answered); timers; and the message loop.
#include <functional>

#include "platform/win/WinTypes.h"

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
// A block of bytes for the window: LParam points to a COPYDATASTRUCT, valid during the call.
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_TIMER = 0x0113;
// The edit commands a window forwards to its focused text control.
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// The shortest timer interval; shorter ones are raised to it.
constexpr UINT USER_TIMER_MINIMUM = 10;

struct TMsg {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    TPoint pt = {};       // the cursor, for input messages
    LPARAM ExtraInfo = 0; // for input messages: GetMessageExtraInfo while it is handled
    WPARAM Keys = 0;      // for mouse input: the MK_ flags when it came
};

struct COPYDATASTRUCT {
    uintptr_t dwData = 0; // what the block is, by the receiver's convention
    DWORD cbData = 0;     // its length in bytes; readers never read past it
    void* lpData = nullptr;
};

using TWndProc = std::function<LRESULT(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)>;
using TIMERPROC = void (*)(HWND Wnd, UINT Msg, UINT_PTR IDEvent, DWORD Time);

// A hidden window that only receives messages, owned by the calling thread.
HWND AllocateHWnd(TWndProc Proc);
void DeallocateHWnd(HWND Wnd);
// Sends WM_DESTROY, then the handle is gone with its timers and queued messages. Only the
// owner thread may destroy a window.
bool DestroyWindow(HWND Wnd);
bool IsWindow(HWND Wnd);
LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Queues a message for the window's thread; Wnd nullptr posts to the calling thread itself.
// False when the window does not exist.
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// Calls the procedure directly on the owner thread; from another thread it waits until the
// owner handles it in its message loop (meanwhile handling messages sent to the waiting
// thread). 0 when the window does not exist or goes away first.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// Runs Work on the thread of Wnd, where a message sent to Wnd would run, and returns once it
// ran (at once on that thread itself); false when Wnd is gone. A desktop backend routes input
// there.
bool RunOnWindowThread(HWND Wnd, const std::function<void()>& Work);
void PostQuitMessage(int32_t ExitCode);
// The calling thread handles no more messages, as if it had ended: its windows go, and whoever
// waits on it, or sends to it later, is answered with 0.
void EndThreadMessages();

// WM_TIMER every Elapse milliseconds for (Wnd, IDEvent) while nothing else is queued; setting
// an existing timer restarts it. With a procedure, DispatchMessage calls it instead of the
// window's. Returns IDEvent, or 0 when the window does not exist.
UINT_PTR SetTimer(HWND Wnd, UINT_PTR IDEvent, UINT Elapse, TIMERPROC Proc = nullptr);
bool KillTimer(HWND Wnd, UINT_PTR IDEvent);

// Messages sent to this thread are handled first; then posted messages in order, then
// WM_QUIT, then due timers. Filter nullptr means every window; Min = Max = 0 every message.
bool PeekMessage(TMsg& Msg, HWND Filter, UINT Min, UINT Max, UINT RemoveMsg);
// Waits for a message; false when it is WM_QUIT.
bool GetMessage(TMsg& Msg, HWND Filter, UINT Min, UINT Max);
LRESULT DispatchMessage(const TMsg& Msg);

// A small number naming the calling thread, never 0.
DWORD GetCurrentThreadId();

// Milliseconds of the window system's clock (virtual in the headless backend).
DWORD GetTickCount();
bool GetCursorPos(TPoint& Point);
