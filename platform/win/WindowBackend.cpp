/*
 * Keeps the process's window backend and implements the headless one, which stands in for a
 * desktop with settable monitors, cursor, digitizer and scripted drags. Its clock is real or
 * virtual. The virtual one moves only through RunClockTo, reached from waits with a deadline,
 * AdvanceClock and drag steps, and timer-queue callbacks run on the way. FLock guards the settings
 * and is released before callbacks, notices and the drag peer run, since these may call back in.
 */
#include "platform/win/WindowBackend.h"

#include <utility>

#include "platform/win/RealClock.h"
#include "platform/win/SystemNotices.h"
#include "platform/win/TimerQueues.h"

namespace {

// Built on first use, so a headless backend serves until SetWindowBackend installs another.
std::unique_ptr<TWindowBackend>& Installed()
{
    static std::unique_ptr<TWindowBackend> Backend = std::make_unique<THeadlessBackend>();
    return Backend;
}

} // namespace

TWindowBackend& WindowBackend()
{
    return *Installed();
}

// Returns nullptr when the installed backend is of another kind.
THeadlessBackend* HeadlessBackend()
{
    return dynamic_cast<THeadlessBackend*>(Installed().get());
}

// The previous backend is destroyed here, so references and pointers obtained earlier must not be
// used afterwards.
void SetWindowBackend(std::unique_ptr<TWindowBackend> Backend)
{
    Installed() = std::move(Backend);
}

THeadlessBackend::THeadlessBackend(TClock Clock)
{
    // A null FRealClock is what marks the virtual clock in the methods below.
    if (Clock == RealClock)
        FRealClock = std::make_unique<TRealClock>();
}

THeadlessBackend::~THeadlessBackend() = default;

uint32_t THeadlessBackend::TickCount()
{
    if (FRealClock)
        return FRealClock->TickCount();
    std::lock_guard<std::mutex> Guard(FLock);
    return FClock;
}

// On the virtual clock a wait with a deadline does not block: time jumps there at once. Without
// one the thread sleeps until Wake and may also wake for no reason, so the caller has to check its
// condition again.
void THeadlessBackend::WaitForMessages(TMessageWait& Wait, std::unique_lock<std::mutex>& Held,
                                       std::optional<uint32_t> Deadline)
{
    if (FRealClock) {
        FRealClock->WaitForMessages(Wait, Held, Deadline);
        return;
    }
    if (!Deadline) {
        Wait.Signal.wait(Held);
        return;
    }
    uint32_t Now = TickCount();
    // The signed difference survives the wrap of the 32-bit count: deadline 5 at 0xFFFFFFFB is 10
    // ms ahead.
    if (int32_t(*Deadline - Now) > 0) {
        Held.unlock(); // timer-queue callbacks may post to this very thread
        RunClockTo(*Deadline);
        Held.lock();
    }
}

// Stops at each due time up to Target, so callbacks see the time they were due. With Target 100
// and a timer due at 30 with period 30, the clock goes 30, 60, 90, 100.
void THeadlessBackend::RunClockTo(uint32_t Target)
{
    for (;;) {
        uint32_t Now = TickCount();
        std::optional<uint32_t> Due = NextTimerQueueDue();
        if (!Due || int32_t(*Due - Target) > 0)
            break;
        // An overdue timer runs at the present time; the clock is not set back for it.
        if (int32_t(*Due - Now) > 0) {
            std::lock_guard<std::mutex> Guard(FLock);
            FClock = *Due;
        }
        RunDueTimerQueueCallbacks(TickCount());
    }
    std::lock_guard<std::mutex> Guard(FLock);
    // A callback may itself have moved the clock past Target, so it is only moved forward.
    if (int32_t(Target - FClock) > 0)
        FClock = Target;
}

void THeadlessBackend::Wake(TMessageWait& Wait)
{
    Wait.Signal.notify_all();
}

// A frequency of 0 stands for unknown and returns false.
bool THeadlessBackend::DisplayFrequency(uint32_t& Hertz)
{
    std::lock_guard<std::mutex> Guard(FLock);
    Hertz = FDisplayFrequency;
    return FDisplayFrequency != 0;
}

bool THeadlessBackend::CursorPos(TPoint& Position)
{
    std::lock_guard<std::mutex> Guard(FLock);
    Position = FCursor;
    return true;
}

void THeadlessBackend::AdvanceClock(uint32_t Milliseconds)
{
    RunClockTo(TickCount() + Milliseconds);
}

void THeadlessBackend::MoveCursor(TPoint Position)
{
    SetCursorPos(Position);
}

std::vector<TMonitorDesc> THeadlessBackend::Monitors()
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FMonitors;
}

uint32_t THeadlessBackend::DigitizerFlags()
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FDigitizer;
}

uint32_t THeadlessBackend::MaximumTouches()
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FMaxTouches;
}

bool THeadlessBackend::CursorShadow()
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FCursorShadow;
}

bool THeadlessBackend::Composited()
{
    std::lock_guard<std::mutex> Guard(FLock);
    return FComposited;
}

uint64_t THeadlessBackend::PerformanceCounter()
{
    if (FRealClock)
        return FRealClock->PerformanceCounter();
    // 10,000 counts per millisecond match the 10 MHz frequency: 250 ms give 2,500,000. Widening
    // first avoids overflow after about 429 seconds.
    return uint64_t(TickCount()) * 10000;
}

void THeadlessBackend::SetMonitors(std::vector<TMonitorDesc> Monitors)
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        // An empty list is refused and an unchanged one posts no notice.
        if (Monitors.empty() || Monitors == FMonitors)
            return;
        FMonitors = Monitors;
    }
    PostDisplayChange(Monitors.front().Area);
}

void THeadlessBackend::SetDigitizer(uint32_t Flags, uint32_t MaximumTouches)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FDigitizer = Flags;
    FMaxTouches = MaximumTouches;
}

void THeadlessBackend::SetCursorShadow(bool On)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FCursorShadow = On;
}

void THeadlessBackend::SetComposited(bool On)
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FComposited == On)
            return;
        FComposited = On;
    }
    PostToTopLevelWindows(WM_DWMCOMPOSITIONCHANGED, 0, 0);
}

void THeadlessBackend::SetDisplayFrequency(uint32_t Hertz)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FDisplayFrequency = Hertz;
}

void THeadlessBackend::SetCursorPos(TPoint Position)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FCursor = Position;
}

bool THeadlessBackend::NextDragStep(TDragStep& Step)
{
    {
        std::lock_guard<std::mutex> Guard(FLock);
        if (FDragSteps.empty())
            return false;
        Step = FDragSteps.front();
        FDragSteps.pop_front();
    }
    // Time passes before the cursor moves, so timers firing in between still see the old position.
    // Both calls take FLock, which is why the step is copied out first.
    AdvanceClock(Step.AfterMs);
    SetCursorPos(Step.At);
    return true;
}

DWORD THeadlessBackend::OutsideDropEffect(TPoint At, DWORD Keys, DWORD Allowed, bool Drop)
{
    TDragPeer Peer;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        // The peer is copied so that it runs unlocked and may even replace itself. Without a peer
        // the effect is 0, no drop.
        Peer = FDragPeer;
    }
    return Peer ? Peer(At, Keys, Allowed, Drop) : 0;
}

// Replaces whatever steps were left of an earlier script.
void THeadlessBackend::ScriptDrag(std::vector<TDragStep> Steps)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FDragSteps.assign(Steps.begin(), Steps.end());
}

void THeadlessBackend::SetDragPeer(TDragPeer Peer)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FDragPeer = std::move(Peer);
}

void THeadlessBackend::ShowCursor(HCURSOR Cursor, bool Showing)
{
    std::lock_guard<std::mutex> Guard(FLock);
    Showing = Showing && Cursor; // cursor 0 shows nothing, as on the desktop
    // Only a change of visibility is logged, so repeated shows leave one entry.
    if (Showing != FCursorShowing)
        FCursorLog.push_back({Showing ? TCursorEvent::Show : TCursorEvent::Hide, FCursor});
    FCursorShowing = Showing;
}

// Logs the placement only; FCursor is left to SetCursorPos.
void THeadlessBackend::CursorPlaced(TPoint At)
{
    std::lock_guard<std::mutex> Guard(FLock);
    FCursorLog.push_back({TCursorEvent::Place, At});
}

// Empties the log as it returns it, so an event is handed out once.
std::vector<THeadlessBackend::TCursorEvent> THeadlessBackend::TakeCursorLog()
{
    std::lock_guard<std::mutex> Guard(FLock);
    return std::exchange(FCursorLog, {});
}
