#pragma once
// The thread the MIDI clock runs on while the song plays: worker floating-point state, the
// scheduler's "Pro Audio" task where the system grants it (else the "higher" priority alone),
// then the clock's body until it is terminated. Destruction terminates and waits for it.
#include <atomic>
#include <functional>
#include <thread>

#include "platform/win/WinTypes.h"

class TMIDIThread {
public:
    using TBody = std::function<void(const std::atomic<bool>& Terminated)>;
    explicit TMIDIThread(TBody Body);
    ~TMIDIThread();
    TMIDIThread(const TMIDIThread&) = delete;
    TMIDIThread& operator=(const TMIDIThread&) = delete;

    // Known once the thread has started its body.
    bool RealTime() const { return FRealTime.load(); }

private:
    void Execute();
    TBody FBody;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FRealTime{false};
    // Left on the thread itself before it ends: the registration names that thread.
    HANDLE AvrtHandle = nullptr;
    std::thread FThread;  // last: it starts once the rest is made
};
