/*
 * Carries ticks from the thread that produces them to the one that runs the events. FoldTick works
 * on the ticking side and DeliverTick on the receiving side, and Wait and IntOverflowCount are
 * what they share. Enabling a timer or changing its interval goes through Start and Stop, and Stop
 * keeps a strict order: end the callbacks, purge their messages, then clear the shared state. In
 * video mode the callback also sets its own next due time from the compositor's timing.
 */
#include "Units/gui/QuickTimers.h"

#include <algorithm>
#include <vector>

#include "Units/base/VistaUtil.h"
#include "Units/gui/PrivateWindowClass.h"
#include "platform/win/Input.h"
#include "platform/win/TimerQueues.h"

namespace {

const char* const TimerWindowClass = "TTimerWindow";
HWND TimerWindow = nullptr;

int64_t QPCFrequency()
{
    // Asked for once; 0 stands for no usable counter and makes Start fall back from video mode to
    // the ordinary callbacks.
    static const int64_t Frequency = [] {
        int64_t F = 0;
        return QueryPerformanceFrequency(F) ? F : 0;
    }();
    return Frequency;
}

} // namespace

void DestroyTimerWindow()
{
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    // The cleared handle lets a later start make a new one.
    if (TimerWindow)
        DestroyWindow(TimerWindow);
    TimerWindow = nullptr;
    UnregisterClass(TimerWindowClass);
}

LRESULT TQuickBaseTimer::TimerWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg != WM_QUICKTIMER)
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    // The message carries a bare pointer, so a tick must not outlive its timer; Stop's purge sees
    // to that.
    reinterpret_cast<TQuickBaseTimer*>(WParam)->DeliverTick(LParam);
    return 0;
}

void TQuickBaseTimer::FoldTick()
{
    if (Wait != 0) {
        ++IntOverflowCount;
        return;
    }
    // Takes the count and clears it in one step. If 3 ticks came while one was waiting, this
    // message carries 3 and Step_Frames gives 4 in its event.
    const int32_t Folded = IntOverflowCount.exchange(0);
    // Before posting: the receiver might handle the message at once, and setting Wait after its
    // reset would block all further ticks.
    Wait = 1;
    PostMessage(FWindow, WM_QUICKTIMER, WPARAM(this), LPARAM(Folded));
}

void TQuickBaseTimer::DeliverTick(LPARAM Folded)
{
    FOverflowCount = int32_t(Folded);
    if (OnTimer)
        OnTimer(*this);
    // Only now: ticks that come during a long event are folded into the next one.
    Wait = 0;
    FOverflowCount = 0;
}

void TQuickBaseTimer::PurgeMessages()
{
    // The window filter never takes WM_QUIT, so a pending quit stays behind the kept ticks.
    std::vector<TMsg> Kept;
    TMsg Msg;
    // The filter can select by message but not by timer, so the ticks of other timers are taken
    // out too.
    while (PeekMessage(Msg, FWindow, WM_QUICKTIMER, WM_QUICKTIMER, PM_REMOVE))
        if (Msg.wParam != WPARAM(this))
            Kept.push_back(Msg);
    // In a second loop, since a message posted back during the first would be found again without
    // end.
    for (const TMsg& K : Kept)
        PostMessage(K.hwnd, K.message, K.wParam, K.lParam);
}

void TQuickCustomTimer::CreateTimerWindow()
{
    if (TimerWindow)
        return;
    EnsureWindowClass(TimerWindowClass, TimerWindowProc);
    // A message-only window: never shown, it just receives. What is posted to it is handled by the
    // thread that created it.
    TimerWindow = CreateWindowEx(0, TimerWindowClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, 0, nullptr, nullptr);
}

TQuickCustomTimer::~TQuickCustomTimer()
{
    Stop();
    SetResolution(-1);
}

void TQuickCustomTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    if (Value) {
        Wait = 0;
        FEnabled = Start();
    } else {
        Stop();
        FEnabled = false;
    }
}

void TQuickCustomTimer::SetInterval(int32_t Value)
{
    if (Value == FInterval)
        return;
    // FEnabled keeps its value across the stop and so tells whether to start again.
    Stop();
    FInterval = Value;
    if (FEnabled)
        Start();
}

void TQuickCustomTimer::SetResolution(int32_t Value)
{
    if (Value == FResolution)
        return;
    FResolution = Value;
    // The system wants an end call with the same value for each begin, so the adjusted value is
    // kept: 0 asked for with a minimum of 1 begins and ends 1.
    if (InternalRes >= 0)
        timeEndPeriod(UINT(InternalRes));
    InternalRes = Value;
    if (Value < 0)
        return;
    // Without the device's limits the value is asked for as it is.
    TTimeCaps Caps;
    if (timeGetDevCaps(Caps))
        InternalRes = std::clamp(Value, int32_t(Caps.wPeriodMin), int32_t(Caps.wPeriodMax));
    timeBeginPeriod(UINT(InternalRes));
}

bool TQuickCustomTimer::Start()
{
    if (ComponentState() & csDesigning)
        return true;
    Stop();
    CreateTimerWindow();
    FWindow = TimerWindow;
    IntOverflowCount = 0;
    WAITORTIMERCALLBACK Callback = FNoOverflow ? TimerQueueCallback_NoOverflow : TimerQueueCallback;
    if (FMode == TQuickTimerMode::QT_Video && QPCFrequency() != 0 && GetFramesDuration(0) > 0) {
        // The interval in counter ticks: 20 ms at 10,000,000 a second are 200,000.
        QPCInterval = int64_t(FInterval) * QPCFrequency() / 1000;
        Callback = TimerQueueCallback_Video;
    }
    // The callback runs in the timer thread itself and has to be short; it posts and at most works
    // out a due time.
    return CreateTimerQueueTimer(FTimerID, nullptr, Callback, this, DWORD(FInterval), DWORD(FInterval),
                                 WT_EXECUTEINTIMERTHREAD);
}

void TQuickCustomTimer::Stop()
{
    if (!FTimerID)
        return;
    // INVALID_HANDLE_VALUE waits for a running callback, so a call from within the callback would
    // wait for itself. Once it returns nothing more is posted, and the purge finds all that is
    // left.
    DeleteTimerQueueTimer(nullptr, FTimerID, INVALID_HANDLE_VALUE);
    FTimerID = nullptr;
    PurgeMessages();
    // The purged message can no longer clear Wait, and a Wait left at 1 would make FoldTick count
    // for ever without posting.
    Wait = 0;
    IntOverflowCount = 0;
}

void TQuickCustomTimer::TimerQueueCallback(void* Timer, bool)
{
    auto& T = *static_cast<TQuickCustomTimer*>(Timer);
    PostMessage(T.FWindow, WM_QUICKTIMER, WPARAM(&T), 0);
}

void TQuickCustomTimer::TimerQueueCallback_NoOverflow(void* Timer, bool)
{
    static_cast<TQuickCustomTimer*>(Timer)->FoldTick();
}

void TQuickCustomTimer::TimerQueueCallback_Video(void* Timer, bool)
{
    auto& T = *static_cast<TQuickCustomTimer*>(Timer);
    T.FoldTick();
    const uint32_t Due = T.NextVideoDueTime();
    ChangeTimerQueueTimer(nullptr, T.FTimerID, Due, Due);
}

uint32_t TQuickCustomTimer::NextVideoDueTime() const
{
    int32_t Due = FInterval;
    TDwmTimingInfo Info;
    int64_t Now = 0;
    if (SafeDwmGetCompositionTimingInfo(nullptr, Info) >= 0 && QueryPerformanceCounter(Now) &&
        Info.RefreshPeriod != 0) {
        const int64_t Period = int64_t(Info.RefreshPeriod);
        int64_t ToBlank = int64_t(Info.VBlank) - Now;
        // Adds the whole number of refresh periods that comes nearest to the interval. With a
        // period of 166,667, an interval of 200,000 and 50,000 to the blank, (200,000 + 83,333 -
        // 50,000) / 166,667 = 1, so ToBlank is 216,667. At 10,000,000 a second that gives 21 + 2 =
        // 23 ms.
        ToBlank += (QPCInterval + (Period >> 1) - ToBlank) / Period * Period;
        const int32_t Ms = int32_t(ToBlank * 1000 / QPCFrequency()) + 2;
        Due = Ms > 1 ? Ms : 1;
    }
    // At most one and a half intervals, so odd timing data cannot stall the timer: 30 ms for an
    // interval of 20.
    return uint32_t(std::min(Due, (FInterval * 3) >> 1));
}

void TQuickTimerParasite::ConnectTo(TSharedAnimTimer& Clock)
{
    FInterval = Clock.Interval();
    Clock.SyncConnect({&TQuickTimerParasite::RelayParasiteTick, this});
}

void TQuickTimerParasite::DisconnectFrom(TSharedAnimTimer& Clock)
{
    Clock.SyncDisconnect_ByObj(this);
}

bool TQuickTimerParasite::ProcessWindowMessage(const TMsg& Msg)
{
    if (Msg.message != WM_QUICKTIMER)
        return false;
    DeliverTick(Msg.lParam);
    return true;
}

void TQuickTimerParasite::RelayParasiteTick(void* Parasite)
{
    static_cast<TQuickTimerParasite*>(Parasite)->FoldTick();
}
