#pragma once
// Wake-ups for the real-time paths, on the kernel's futex: releasing or signalling takes no
// lock and allocates nothing, and a release that finds no sleeper makes no system call.
#include <atomic>
#include <cstdint>

// A counting semaphore. Wait spins until no release has come for SpinMicroseconds before it
// sleeps, so a worker handed work again and again never pays the scheduler's wake-up. A release
// wakes at most one sleeper itself and each woken waiter passes the wake on while units are
// left, so the releasing thread pays for one wake-up however many it releases.
class TLightSemaphore {
public:
    explicit TLightSemaphore(int32_t SpinMicroseconds = 0) : FSpinMicroseconds(SpinMicroseconds) {}
    TLightSemaphore(const TLightSemaphore&) = delete;
    TLightSemaphore& operator=(const TLightSemaphore&) = delete;
    void Release(int32_t Count = 1);
    void Wait();
private:
    bool TryTake();
    void WakeSleepers(int32_t Most);
    std::atomic<int32_t> FCount{0};
    std::atomic<int32_t> FSleepers{0};
    std::atomic<uint32_t> FReleases{0};
    int32_t FSpinMicroseconds;
};

// An auto-reset event: one Wait returns per Set; a Set with nobody waiting stays signalled
// until the next Wait. Set touches the event only through one atomic exchange before the
// system call, so a waiter may free the event as soon as its Wait returns.
class TLightEvent {
public:
    TLightEvent() = default;
    TLightEvent(const TLightEvent&) = delete;
    TLightEvent& operator=(const TLightEvent&) = delete;
    void Set();
    void Wait();
    // False when TimeoutMs passed without a signal.
    bool WaitFor(uint32_t TimeoutMs);
    bool IsSet() const { return FState.load(std::memory_order_acquire) == Signalled; }
private:
    enum : int32_t { Clear = 0, Signalled = 1, ClearWithSleepers = 2 };
    bool TryConsume();
    std::atomic<int32_t> FState{Clear};
};
