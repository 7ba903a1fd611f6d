#pragma once
// The base of the threads that render output buffers (the simple output's thread, the ASIO
// thread, the offline render): created suspended, it resets the floating-point state, takes the
// mixer priority and joins the "Pro Audio" scheduler task before its loop.
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/win/ThreadPriority.h"


class TMixerThread {
public:
    // Source: where the thread reads the priority it should run at (MixerThreadPriority).
    explicit TMixerThread(const std::atomic<TThreadPriority>& Source) : FPrioritySource(Source) {}
    virtual ~TMixerThread();
    TMixerThread(const TMixerThread&) = delete;
    TMixerThread& operator=(const TMixerThread&) = delete;

    void Resume();
    void Terminate() { FTerminated.store(true, std::memory_order_release); }
    bool Terminated() const { return FTerminated.load(std::memory_order_acquire); }
    void WaitFor();

    // Once per buffer, after leaving the mixer lock.
    void UpdatePriority();

    void* AvrtHandle = nullptr;
    TThreadPriority CurPriority = TThreadPriority::tpNormal;

    // Test builds run the loop inside Guard, so that the real-time trap watches it.
    using TThreadGuard = void (*)(void (*Run)(void* Arg), void* Arg);
    static TThreadGuard ThreadGuard;

protected:
    // Descendants call the base part first, then run their loop until terminated.
    virtual void Execute() = 0;
    // After Execute, outside the guard: what may allocate or wait (handing over to the GUI).
    virtual void ExecuteDone() {}
    void ExecuteBase();

private:
    const std::atomic<TThreadPriority>& FPrioritySource;
    std::atomic<bool> FTerminated{false};
    std::thread FThread;
};
