/*
 * Turns WM_TIMER messages of a hidden window into calls of the OnTimer event. The setters store
 * their value and end in UpdateTimer, which alone starts or stops the window's timer.
 */
#include "platform/vcl/Timer.h"

namespace {
constexpr UINT_PTR TimerID = 1;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    FWindow = AllocateHWnd([this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Msg != WM_TIMER)
            return DefWindowProc(Wnd, Msg, WParam, LParam);
        if (FOnTimer) {
            TNotifyEvent Event = FOnTimer; // the handler may replace or free its own event
            Event(*this);
        }
        return 0;
    });
}

TTimer::~TTimer()
{
    FEnabled = false;
    UpdateTimer();
    DeallocateHWnd(FWindow);
}

void TTimer::UpdateTimer()
{
    // The old timer goes first, so a change starts a fresh period, and a zero interval or an empty
    // event leaves none running.
    KillTimer(FWindow, TimerID);
    if (FEnabled && FInterval != 0 && FOnTimer)
        SetTimer(FWindow, TimerID, FInterval);
}

void TTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(uint32_t Value)
{
    if (Value == FInterval)
        return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value)
{
    FOnTimer = std::move(Value);
    UpdateTimer();
}
