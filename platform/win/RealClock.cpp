/*
 * Reads the steady clock and, with the first TickCount, starts a thread that polls the timer
 * queues and runs their due callbacks until StopTimers joins it. FLock guards FStopping, and FStop
 * cuts the thread's sleep short. Millisecond ticks wrap at 32 bits, so times are compared by
 * signed difference.
 */
#include "platform/win/RealClock.h"

#include <algorithm>
#include <chrono>

#include "platform/win/TimerQueues.h"

TRealClock::~TRealClock() { StopTimers(); }

void TRealClock::StopTimers()
{
    // Uses up the once flag, so that a later TickCount cannot start a thread.
    std::call_once(FStarted, [] {});
    if (!FRunner.joinable())
        return;
    {
        std::lock_guard<std::mutex> Guard(FLock);
        FStopping = true;
    }
    FStop.notify_all();
    FRunner.join();
}

void TRealClock::RunTimerQueues()
{
    // New timers are seen within a few milliseconds, as the queues do not tell the clock of them.
    constexpr uint32_t Poll = 2;
    std::unique_lock<std::mutex> Held(FLock);
    while (!FStopping) {
        const uint32_t Now = TickCount();
        const std::optional<uint32_t> Due = NextTimerQueueDue();
        // Holds across the wrap: Due 5 and Now 0xFFFFFFFB differ by 10, so the timer is not due
        // yet.
        if (Due && int32_t(*Due - Now) <= 0) {
            // Callbacks run without FLock, so StopTimers can set FStopping while one is running.
            Held.unlock();
            RunDueTimerQueueCallbacks(Now);
            Held.lock();
            continue;
        }
        const uint32_t Sleep = Due ? std::min<uint32_t>(uint32_t(*Due - Now), Poll) : Poll;
        FStop.wait_for(Held, std::chrono::milliseconds(Sleep));
    }
}

uint32_t TRealClock::TickCount()
{
    std::call_once(FStarted, [this] { FRunner = std::thread([this] { RunTimerQueues(); }); });
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t TRealClock::PerformanceCounter()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100);
}

// Can return early on a spurious wake, so the caller has to check its condition again.
void TRealClock::WaitForMessages(TMessageWait& Wait, std::unique_lock<std::mutex>& Held,
                                 std::optional<uint32_t> Deadline)
{
    if (!Deadline) {
        Wait.Signal.wait(Held);
        return;
    }
    const int32_t Remaining = int32_t(*Deadline - TickCount());
    if (Remaining > 0)
        Wait.Signal.wait_for(Held, std::chrono::milliseconds(Remaining));
}
