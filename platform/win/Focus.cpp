/*
 * Keeps one active window and one focus window for the whole program and sends the messages that
 * go with each change. SetFocus, SetActiveWindow and PassActivationOn all lead to Activate, which
 * updates the state, deactivates the old window and then tells the new one. The state has its own
 * non-recursive lock, which is let go before a message is sent, because a handler may call back
 * into these functions. For the same reason code after a message reads the state again rather than
 * relying on what it knew before.
 */
#include "platform/win/Focus.h"

#include "platform/win/InputFeed.h"
#include "platform/win/MouseInput.h"
#include "platform/win/WindowProxies.h"
#include "platform/win/WindowRecords.h"

using namespace wincore;

namespace {

// The program's activation, shared by its threads.
struct TActivation {
    std::mutex Lock;
    HWND Active = nullptr;
    HWND Focus = nullptr;
    bool AppActive = false;
};

TActivation& FocusState()
{
    static TActivation S;
    return S;
}

// Takes a member pointer, so that one locked swap serves both Active and Focus.
HWND Exchange(HWND TActivation::*Field, HWND Value)
{
    std::lock_guard<std::mutex> Guard(FocusState().Lock);
    HWND Old = FocusState().*Field;
    FocusState().*Field = Value;
    return Old;
}

HWND Read(HWND TActivation::*Field)
{
    std::lock_guard<std::mutex> Guard(FocusState().Lock);
    return FocusState().*Field;
}

// Returns a copy, so handlers may create or destroy windows while a caller walks the list.
std::vector<HWND> TopLevelWindows()
{
    std::lock_guard<std::recursive_mutex> Guard(Table().Lock);
    return Table().TopLevel;
}

void TellApp(bool Active)
{
    for (HWND W : TopLevelWindows())
        SendMessage(W, WM_ACTIVATEAPP, Active, 0);
}

// The state goes into the low word and the minimised mark into the high one: WA_ACTIVE for a
// minimised window gives 0x10001.
WPARAM ActivateWParam(WPARAM State, HWND Wnd)
{
    return State | (IsIconic(Wnd) ? WPARAM(1) << 16 : 0);
}

// The focus leaves a window that loses activation.
void DropFocusInside(HWND Root)
{
    HWND Focus = Read(&TActivation::Focus);
    if (Focus && InTree(Root, Focus)) {
        // Cleared before the message, so a handler that asks for the focus no longer finds this
        // window.
        Exchange(&TActivation::Focus, nullptr);
        SendMessage(Focus, WM_KILLFOCUS, 0, 0);
    }
}

// The focus goes last: a handler of the two messages before may have moved it out of the window,
// and then it is left alone.
void Deactivate(HWND Old, HWND New)
{
    if (!Old || !IsWindow(Old))
        return;
    SendMessage(Old, WM_NCACTIVATE, 0, 0);
    SendMessage(Old, WM_ACTIVATE, ActivateWParam(WA_INACTIVE, Old), reinterpret_cast<LPARAM>(New));
    DropFocusInside(Old);
}

bool Activatable(HWND Wnd, HWND Except)
{
    return Wnd && Wnd != Except && IsWindowVisible(Wnd) && IsWindowEnabled(Wnd) && !IsIconic(Wnd) &&
           !(GetWindowLongPtr(Wnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE) && !(GetWindowLongPtr(Wnd, GWL_STYLE) & WS_CHILD);
}

} // namespace

namespace wincore {

bool InTree(HWND Root, HWND Wnd)
{
    return Wnd && (Wnd == Root || IsChild(Root, Wnd));
}

void Activate(HWND Top, WPARAM How)
{
    HWND Old = Read(&TActivation::Active);
    bool AppWasActive;
    {
        std::lock_guard<std::mutex> Guard(FocusState().Lock);
        AppWasActive = FocusState().AppActive;
        // Nothing is sent for a window that is already active in an active program, which also
        // ends a recursion from its own handlers.
        if (Old == Top && AppWasActive)
            return;
        FocusState().Active = Top;
        FocusState().AppActive = true;
    }
    SetWindowPos(Top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (Old != Top)
        Deactivate(Old, Top);
    if (!AppWasActive)
        TellApp(true);
    SendMessage(Top, WM_NCACTIVATE, 1, 0);
    SendMessage(Top, WM_ACTIVATE, ActivateWParam(How, Top), reinterpret_cast<LPARAM>(Old == Top ? nullptr : Old));
}

void PassActivationOn(HWND From)
{
    if (Read(&TActivation::Active) != From)
        return;
    // The owner comes first, as when a dialog closes; otherwise the first suitable window in the
    // top-level list gets its turn.
    HWND Next = GetWindow(From, GW_OWNER);
    if (!Activatable(Next, From)) {
        Next = nullptr;
        for (HWND W : TopLevelWindows())
            if (Activatable(W, From)) {
                Next = W;
                break;
            }
    }
    if (Next) {
        // Activate also deactivates the window being left, so that is done by hand only when no
        // successor exists.
        Activate(Next, WA_ACTIVE);
        return;
    }
    Exchange(&TActivation::Active, nullptr);
    Deactivate(From, nullptr);
}

void FocusForgetsWindow(HWND Wnd)
{
    DropFocusInside(Wnd);
    std::lock_guard<std::mutex> Guard(FocusState().Lock);
    if (FocusState().Active == Wnd)
        FocusState().Active = nullptr;
}

} // namespace wincore

HWND SetFocus(HWND Wnd)
{
    if (!Wnd) {
        HWND Old = Exchange(&TActivation::Focus, nullptr);
        if (Old)
            SendMessage(Old, WM_KILLFOCUS, 0, 0);
        return Old;
    }
    if (!IsWindow(Wnd) || !IsWindowEnabled(Wnd))
        return nullptr;
    // Read before activation, whose handlers may move the focus; the caller gets the focus as it
    // was at the call.
    HWND Before = GetFocus();
    HWND Top = GetAncestorRoot(Wnd);
    if (Top != Read(&TActivation::Active) && Activatable(Top, nullptr)) {
        Activate(Top, WA_ACTIVE);
        // Handlers run by the activation may have destroyed the window.
        if (!IsWindow(Wnd))
            return nullptr;
    }
    HWND Old = Exchange(&TActivation::Focus, Wnd);
    // The window had the focus already or was given it during the activation, so its messages are
    // not sent twice.
    if (Old == Wnd)
        return Before;
    if (Old)
        SendMessage(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Wnd), 0);
    // The loser's WM_KILLFOCUS handler may have set the focus elsewhere; the window is told only
    // if it still has it.
    if (Read(&TActivation::Focus) == Wnd)
        SendMessage(Wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Old), 0);
    return Before;
}

HWND GetFocus()
{
    return Read(&TActivation::Focus);
}

HWND SetActiveWindow(HWND Wnd)
{
    HWND Old = Read(&TActivation::Active);
    if (Wnd && Activatable(GetAncestorRoot(Wnd), nullptr))
        Activate(GetAncestorRoot(Wnd), WA_ACTIVE);
    return Old;
}

HWND GetActiveWindow()
{
    return Read(&TActivation::Active);
}

HWND GetForegroundWindow()
{
    std::lock_guard<std::mutex> Guard(FocusState().Lock);
    return FocusState().AppActive ? FocusState().Active : nullptr;
}

bool SetForegroundWindow(HWND Wnd)
{
    if (IsProxyWindow(Wnd)) {
        bool WasVisible = false;
        return PresentProxy(Wnd, WasVisible);
    }
    SetActiveWindow(Wnd);
    // Success is read back from the state, since SetActiveWindow passes over a window that cannot
    // be activated.
    return GetForegroundWindow() == GetAncestorRoot(Wnd);
}

void FeedOtherProgramActivated()
{
    HWND Old;
    {
        // The state changes first, so the handlers called below already see the program as
        // inactive; a second report returns early.
        std::lock_guard<std::mutex> Guard(FocusState().Lock);
        if (!FocusState().AppActive)
            return;
        FocusState().AppActive = false;
        Old = FocusState().Active;
        FocusState().Active = nullptr;
    }
    ReleaseCapture();
    Deactivate(Old, nullptr);
    TellApp(false);
    // Deactivate cleared only a focus inside the active window; one in another window's tree is
    // taken away here.
    HWND Focus = Exchange(&TActivation::Focus, nullptr);
    if (Focus)
        SendMessage(Focus, WM_KILLFOCUS, 0, 0);
}
