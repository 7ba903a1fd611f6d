#pragma once
// Thread hooks: procedures that see the thread's mouse messages before they are taken from the
// queue (WH_MOUSE) and the messages sent to its windows before their procedures (WH_CALLWNDPROC).
#include <functional>

#include "platform/win/Messages.h"

constexpr int32_t WH_CALLWNDPROC = 4;
constexpr int32_t WH_MOUSE = 7;
constexpr int32_t HC_ACTION = 0;

using HHOOK = uintptr_t; // 0 is no hook
// A hook answering non-zero takes the message (WH_MOUSE: the message is dropped); answering 0
// passes it on to the next older hook, as CallNextHookEx would.
using THookProcedure = std::function<LRESULT(int32_t Code, WPARAM WParam, LPARAM LParam)>;

struct TCwpStruct {
    LPARAM lParam = 0;
    WPARAM wParam = 0;
    UINT message = 0;
    HWND hwnd = nullptr;
};

// WH_MOUSE: WParam is the message, LParam points to this.
struct TMouseHookStruct {
    TPoint pt; // screen coordinates
    HWND hwnd = nullptr;
    UINT wHitTestCode = 0;
    LPARAM dwExtraInfo = 0;
};

// Hooks of the calling thread only (ThreadId 0 or the caller's own); 0 for another kind.
HHOOK SetWindowsHookEx(int32_t Kind, THookProcedure Proc, void* Instance, DWORD ThreadId);
bool UnhookWindowsHookEx(HHOOK Hook);
LRESULT CallNextHookEx(HHOOK Hook, int32_t Code, WPARAM WParam, LPARAM LParam); // 0

// Blocks until a message arrives that the queue did not hold at the last wait.
bool WaitMessage();
// The extra information of the last message taken by this thread (pen and touch marks).
LPARAM GetMessageExtraInfo();
