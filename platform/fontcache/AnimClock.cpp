#include "platform/fontcache/AnimClock.h"

#include <algorithm>
#include <future>

namespace {

constexpr UINT WM_ANIMTICK = WM_USER + 1;  // to the GUI window: one frame
constexpr UINT WM_ANIMARM = WM_USER + 2;   // to the clock window: timer on or off, new interval
constexpr UINT WM_ANIMSTOP = WM_USER + 3;  // to the clock window: end the thread
constexpr UINT_PTR ClockTimer = 1;

std::mutex HandOutLock;
TAnimClock* SharedClock = nullptr;

} // namespace

TSharedAnimTimer* AcquireSharedAnimTimer()
{
    std::lock_guard<std::mutex> Guard(HandOutLock);
    if (SharedClock)
        ++SharedClock->Holds;
    else
        SharedClock = new TAnimClock;
    return SharedClock;
}

TAnimClock::TAnimClock()
{
    FLastTick = GetTickCount();
    FGuiWnd = AllocateHWnd([this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Msg != WM_ANIMTICK)
            return DefWindowProc(Wnd, Msg, WParam, LParam);
        GuiTick();
        return 0;
    });
    std::promise<void> Started;
    FThread = std::thread([this, &Started] {
        FClockWnd = AllocateHWnd([this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
            switch (Msg) {
            case WM_TIMER: ClockTick(); return 0;
            case WM_ANIMARM: Arm(); return 0;
            case WM_ANIMSTOP: PostQuitMessage(0); return 0;
            default: return DefWindowProc(Wnd, Msg, WParam, LParam);
            }
        });
        Started.set_value();
        ClockThread();
    });
    Started.get_future().wait();
}

TAnimClock::~TAnimClock()
{
    PostMessage(FClockWnd, WM_ANIMSTOP, 0, 0);
    FThread.join();
    DeallocateHWnd(FGuiWnd);
}

void TAnimClock::Release()
{
    std::lock_guard<std::mutex> Guard(HandOutLock);
    if (--Holds > 0)
        return;
    SharedClock = nullptr;
    delete this;
}

void TAnimClock::ClockThread()
{
    TMsg Msg;
    while (GetMessage(Msg, nullptr, 0, 0))
        DispatchMessage(Msg);
    DeallocateHWnd(FClockWnd);
}

// On the clock thread: the timer runs only while something is connected, so an idle clock
// costs nothing.
void TAnimClock::Arm()
{
    std::lock_guard<std::recursive_mutex> Guard(FLock);
    if (AnyConnectedLocked())
        SetTimer(FClockWnd, ClockTimer, UINT(FInterval.load()));
    else
        KillTimer(FClockWnd, ClockTimer);
}

void TAnimClock::ClockTick()
{
    Run(FSyncCallbacks);
    if (FTickWaiting.exchange(true))
        ++FOverflow;
    else
        PostMessage(FGuiWnd, WM_ANIMTICK, 0, 0);
}

void TAnimClock::GuiTick()
{
    const DWORD Now = GetTickCount();
    FStepMS = int32_t(Now - FLastTick);
    FLastTick = Now;
    FStepFrames = FOverflow.exchange(0) + 1;
    Run(FCallbacks);
    // Ticks that come while the callbacks run are frames missed.
    FTickWaiting = false;
}

bool TAnimClock::AnyConnectedLocked() const
{
    const auto Any = [](const std::vector<TEntry>& List) {
        return std::any_of(List.begin(), List.end(), [](const TEntry& E) { return E.Connected; });
    };
    return Any(FCallbacks) || Any(FSyncCallbacks);
}

// Callbacks connected meanwhile wait for the next tick; those disconnected are not called.
void TAnimClock::Run(std::vector<TEntry>& List)
{
    std::unique_lock<std::recursive_mutex> Guard(FLock);
    const size_t Count = List.size();
    for (size_t I = 0; I < Count; ++I) {
        if (!List[I].Connected)
            continue;
        const TObjProc Proc = List[I].Proc;
        if (&List == &FCallbacks) {
            Guard.unlock(); // GUI callbacks may run long; only Sync disconnects must wait for them
            Proc.Code(Proc.Object);
            Guard.lock();
        } else
            Proc.Code(Proc.Object);
    }
    std::erase_if(List, [](const TEntry& E) { return !E.Connected; });
}

int32_t TAnimClock::Add(std::vector<TEntry>& List, TObjProc Proc)
{
    if (!Proc.Code)
        return 0;
    {
        std::lock_guard<std::recursive_mutex> Guard(FLock);
        for (const TEntry& E : List)
            if (E.Connected && E.Proc == Proc)
                return 2;
        // An idle clock's first step counts from now, not from its last tick before it idled:
        // else the first frame of every animation after a pause would jump to its end.
        if (!AnyConnectedLocked())
            FLastTick = GetTickCount();
        List.push_back({Proc, true});
    }
    PostMessage(FClockWnd, WM_ANIMARM, 0, 0);
    return 1;
}

template <class TMatch>
bool TAnimClock::Remove(std::vector<TEntry>& List, TMatch Match)
{
    bool Found = false;
    {
        std::lock_guard<std::recursive_mutex> Guard(FLock);
        for (TEntry& E : List)
            if (E.Connected && Match(E.Proc)) {
                E.Connected = false;
                Found = true;
            }
    }
    if (Found)
        PostMessage(FClockWnd, WM_ANIMARM, 0, 0);
    return Found;
}

bool TAnimClock::Disconnect_ByObj(void* Object)
{
    return Remove(FCallbacks, [&](const TObjProc& P) { return P.Object == Object; });
}

int32_t TAnimClock::SyncConnect(TObjProc Proc)
{
    return Add(FSyncCallbacks, Proc);
}

bool TAnimClock::SyncDisconnect(TObjProc Proc)
{
    return Remove(FSyncCallbacks, [&](const TObjProc& P) { return P == Proc; });
}

bool TAnimClock::SyncDisconnect_ByObj(void* Object)
{
    return Remove(FSyncCallbacks, [&](const TObjProc& P) { return P.Object == Object; });
}

void TAnimClock::SetInterval(int32_t Milliseconds)
{
    FInterval = std::max<int32_t>(1, Milliseconds);
    PostMessage(FClockWnd, WM_ANIMARM, 0, 0);
}

void TAnimClock::Restart()
{
    FLastTick = GetTickCount();
    FOverflow = 0;
    PostMessage(FClockWnd, WM_ANIMARM, 0, 0);
}
