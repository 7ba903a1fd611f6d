#pragma once
// The monotonic clock of a backend for real runs: milliseconds and 100-nanosecond ticks, waits
// that sleep until a deadline, and the thread that runs the timer queues' callbacks at their
// time (started with the first reading, as timers are only made after asking the time).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/win/WindowBackend.h"

class TRealClock {
public:
    TRealClock() = default;
    ~TRealClock();
    TRealClock(const TRealClock&) = delete;
    TRealClock& operator=(const TRealClock&) = delete;

    // Ends the timer thread; the clock still reads, and no timer runs any more.
    void StopTimers();

    uint32_t TickCount();
    uint64_t PerformanceCounter();
    void WaitForMessages(TMessageWait& Wait, std::unique_lock<std::mutex>& Held, std::optional<uint32_t> Deadline);

private:
    void RunTimerQueues();

    std::mutex FLock;
    std::condition_variable FStop;
    bool FStopping = false;
    std::once_flag FStarted;
    std::thread FRunner;
};
